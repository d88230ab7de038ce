#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/EdgeSmoothing.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/ScreenRect.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

namespace {

const std::vector<const ParticleSystem*> kNoParticles;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

void Renderer::Collect(const Engine& engine, FrameContents& out) {
  out.camera = nullptr;
  out.light = nullptr;
  out.meshes.clear();
  out.particles.clear();
  for (const Component* c : engine.components()) {
    if (!c || !c->isActiveAndEnabled() || c->gameObject().destroyPending()) continue;
    if (const auto* mesh = dynamic_cast<const MeshRenderer*>(c)) {
      out.meshes.push_back(mesh);
    } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(c)) {
      if (particles->isPlaying()) out.particles.push_back(particles);
    } else if (const auto* camera = dynamic_cast<const Camera*>(c)) {
      if (!out.camera) out.camera = camera;
    } else if (const auto* light = dynamic_cast<const Light*>(c)) {
      if (!out.light) out.light = light;
    }
  }
}

void Renderer::ReadResolved(RgbaImage& image) const {
  // A multisampled picture cannot be read as it is: it is resolved into a plain one of the
  // window's own format first.
  GLint alpha = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK,
                                        GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
  GlRenderbuffer color = MakeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, color.get());
  glRenderbufferStorage(GL_RENDERBUFFER, alpha > 0 ? GL_RGBA8 : GL_RGB8, image.width, image.height);
  GlFramebuffer resolved = MakeFramebuffer();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.get());
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            color.get());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, image.width, image.height, 0, 0, image.width, image.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, resolved.get());
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Renderer::Renderer()
    : world_(std::make_unique<WorldRenderer>()),
      particles_(std::make_unique<ParticleRenderer>()),
      ui_(std::make_unique<UiRenderer>()),
      smoothing_(std::make_unique<EdgeSmoothing>()) {
  GLint depthBits = 0, stencilBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  screenHasDepth_ = depthBits > 0 && stencilBits > 0;
  // Room for a busy course's shapes and effects, so that a new high of them in play (the
  // blocks' picks are random) makes nothing on the heap.
  contents_.meshes.reserve(256);
  contents_.particles.reserve(16);
  // Every program the frame needs is built by now.
  ShaderProgram::ReleaseCompiler();
}

Renderer::~Renderer() = default;

bool Renderer::set_edgeMarks(bool on) {
  smoothing_->set_marksEdges(on);
  return smoothing_->marksEdges();
}

void Renderer::set_shadowZones(bool on) {
  world_->set_shadowZones(on);
}

void Renderer::set_worldScale(float scale) {
  worldScale_ = std::isfinite(scale) ? std::clamp(scale, 0.05f, 1.0f) : 1.0f;
}

glm::ivec2 Renderer::worldSize() const {
  if (worldScale_ >= 1.0f) return viewport_;
  const glm::vec2 size = glm::round(glm::vec2(viewport_) * worldScale_);
  return glm::max(glm::ivec2(size), glm::ivec2(1));
}

void Renderer::ScaledPicture::Resize(glm::ivec2 wanted) {
  if (wanted == size) return;
  size = wanted;
  color = MakeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, color.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  stencil = MakeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, stencil.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
  framebuffer = MakeFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            stencil.get());
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) throw std::runtime_error("the scaled world's framebuffer is incomplete");
}

Renderer::ThreadClocks Renderer::ThreadClocks::Now() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return {
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
      static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9};
}

void Renderer::EndPass(RenderStats::Pass pass) {
  const ThreadClocks now = ThreadClocks::Now();
  stats_.passMainSeconds[pass] = now.wall - passBegan_.wall;
  stats_.passWaitSeconds[pass] =
      std::max(0.0, (now.wall - passBegan_.wall) - (now.cpu - passBegan_.cpu));
  passBegan_ = now;
  if (!passTiming_) return;
  glFinish();
  const double cpu = ProcessCpuSeconds();
  stats_.passSeconds[pass] = cpu - passStart_;
  passStart_ = cpu;
  passBegan_ = ThreadClocks::Now();  // the wait for the GPU belongs to no pass
}

void Renderer::DrawFrame(Engine& engine) {
  const auto begin = std::chrono::steady_clock::now();
  stats_ = {};
  if (engine.scenesBuilt() != shapesLearntFor_) {
    // The shapes copies of the templates bring in play are taken in with the scene, whose
    // frame allocates anyway.
    shapesLearntFor_ = engine.scenesBuilt();
    const Scene& templates = engine.activeScene().templates();
    for (const Scene* store : {&templates, &engine.resources()}) {
      for (const auto& object : store->objects()) {
        object->ForEachComponent<MeshRenderer>(
            [this](const MeshRenderer& m) { world_->Learn(m.mesh); });
      }
    }
  }
  Collect(engine, contents_);
  const glm::ivec2 world = worldSize();
  world_->Prepare(contents_.meshes, contents_.camera, contents_.light, world);
  if (passTiming_) {
    glFinish();
    passStart_ = ProcessCpuSeconds();
  }
  passBegan_ = ThreadClocks::Now();
  // The shadow pass goes to the driver first; the rest of the CPU work overlaps it.
  world_->DrawShadows(stats_);
  EndPass(RenderStats::kShadowPass);
  particles_->Prepare(world_->hasCamera() ? contents_.particles : kNoParticles, world_->lastView());
  ui_->Prepare(engine, viewport_);
  uint64_t picture = HashBytes(&viewport_, sizeof(viewport_), 14695981039346656037ull);
  picture = HashBytes(&world, sizeof(world), picture);
  picture = ui_->Fingerprint(particles_->Fingerprint(world_->Fingerprint(picture)));
  stats_.pictureChanged = picture != lastPicture_;
  lastPicture_ = picture;
  if (drawOnlyChanges_ && !stats_.pictureChanged) {
    stats_.drawn = false;
    return;
  }
  // The world is drawn straight onto the screen when it has the screen's size and the screen
  // keeps a depth and a stencil; otherwise into a picture of its own, stretched onto it after.
  const bool scaled = world != viewport_ || !screenHasDepth_;
  if (scaled) scaled_.Resize(world);
  glBindFramebuffer(GL_FRAMEBUFFER, scaled ? scaled_.framebuffer.get() : 0);
  world_->Draw(stats_);
  EndPass(RenderStats::kWorldPass);
  particles_->Draw(world_->lastView(), stats_);
  EndPass(RenderStats::kParticlePass);
  // The first frame goes out with its edges as the world drew them: each program is turned
  // into machine code at its first draw, and the launch shows sooner when the smoothing's are
  // built a frame later. The next frame is drawn whatever it shows.
  const bool smooth = framesDrawn_++ > 0;
  if (!smooth) lastPicture_ = 0;
  ScreenRect marked;
  if (smooth && smoothing_->BeginMarks()) {
    // The particles mark their whole quads: they are small and their edges move.
    world_->DrawEdges(EdgeSmoothing::kMarkWidth * 0.5f, stats_, marked);
    particles_->Draw(world_->lastView(), stats_);
    particles_->AddBounds(world_->lastView(), marked);
  }
  if (smooth) smoothing_->Resolve(world, marked.Pixels(world, EdgeSmoothing::kReach), stats_);
  if (scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.framebuffer.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, world.x, world.y, 0, 0, viewport_.x, viewport_.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats_.drawCalls;
  }
  EndPass(RenderStats::kSmoothingPass);
  ui_->Draw(viewport_, stats_);
  EndPass(RenderStats::kInterfacePass);
  stats_.mainThreadSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

RgbaImage Renderer::ReadPixels() const {
  RgbaImage image;
  image.width = viewport_.x;
  image.height = viewport_.y;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  if (sampleBuffers > 0) {
    ReadResolved(image);
  } else {
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  }
  // GL rows run from the bottom; pictures run from the top.
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < image.height / 2; ++y) {
    uint8_t* a = image.pixels.data() + row * y;
    uint8_t* b = image.pixels.data() + row * (image.height - 1 - y);
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

}  // namespace engine
