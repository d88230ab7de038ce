#include "engine/render/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string_view>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/ScreenRect.h"
#include "engine/render/StencilBits.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

constexpr int kShadowResolution = 1024;
// From the light's clip space to the map's coordinates, 0 to 1 on every axis.
const glm::mat4 kToMapCoordinates =
    glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));
// How far a soft shadow edge reaches, as a share of the width of the square around the camera
// that casts shadows.
constexpr float kPenumbra = 1.1f / 1024.0f;

// A warm key light with soft shadows and a gentle fill from above, worked in linear light and
// exposed so that a face turned to the sky shows exactly its colour; then haze toward the
// horizon colour. A shadow fades with the gap between caster and receiver: the character's
// shadow on its block is crisp, a block's shadow on the ground far below only a hint; and it
// fades with its distance from the middle of the view.
// Interleaved gradient noise over one 8-bit step: added to the sky's slow gradient and the haze
// over the ground, it breaks the bands 8 bits would show, without a visible grain.
constexpr const char* kDither = R"(
float Dither() {
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  return (n - 0.5) / 255.0;
}
)";

constexpr const char* kShadowing = R"(
uniform vec2 uShadowRadius;  // the soft edge's reach, in map coordinates
uniform vec2 uFadeOffset;    // from the map's coordinates to those of the square shadows fade in
uniform float uShadowDepthRange;
uniform int uShadowTaps;
uniform highp sampler2DShadow uShadow;
uniform highp sampler2D uShadowDepth;  // the same map, read without comparison
uniform highp sampler2D uCasterNear;   // per block of the map: the nearest any caster comes

// Four taps on a rotated grid, each filtered over four texels as the hardware comparison does:
// sixteen depth tests that cover the soft edge evenly without a grain. They are only taken
// where a caster comes nearer the light than the point: everywhere else all sixteen would find
// it lit. The taps run in a loop whose length is a uniform, so that the software renderer
// leaves it after one round where a whole block of pixels needs none (it pays for every side
// of a branch, but stops a loop that no pixel is still in).
float ShadowVisibility(vec3 p) {
  bool inside = all(greaterThan(p, vec3(0.0))) && all(lessThan(p, vec3(1.0)));
  ivec2 blocks = textureSize(uCasterNear, 0);
  ivec2 block = clamp(ivec2(p.xy * vec2(blocks)), ivec2(0), blocks - 1);
  float nearest = texelFetch(uCasterNear, block, 0).r;
  int taps = inside && p.z - 0.0008 > nearest ? uShadowTaps : 0;
  float sum = 0.0;
  float blocker = 0.0;
  vec2 size = vec2(textureSize(uShadowDepth, 0));
  ivec2 top = textureSize(uShadowDepth, 0) - 1;
  vec2 tap = vec2(0.32, 0.95);
  for (int i = 0; i < taps; ++i) {
    vec2 at = p.xy + tap * uShadowRadius;
    tap = vec2(tap.y, -tap.x);
#ifdef GATHER
    // The four texels the filtered comparison would test, compared here and weighted the same
    // way; the nearest caster among all sixteen tells the gap.
    vec4 depths = textureGather(uShadowDepth, at);
    vec4 lit = step(vec4(p.z - 0.0008), depths);
    vec2 f = fract(at * size - 0.5);
    sum += mix(mix(lit.w, lit.z, f.x), mix(lit.x, lit.y, f.x), f.y);
    vec4 gaps = p.z - depths;
    blocker = max(blocker, max(max(gaps.x, gaps.y), max(gaps.z, gaps.w)));
#else
    sum += textureLod(uShadow, vec3(at, p.z - 0.0008), 0.0);
    ivec2 texel = clamp(ivec2(at * size), ivec2(0), top);
    blocker = max(blocker, p.z - texelFetch(uShadowDepth, texel, 0).r);
#endif
  }
  float gap = blocker * uShadowDepthRange;
  // Shadows fade out toward the edge of the lit square around the view, so the shadows of
  // blocks left far behind thin away instead of littering the floor up to a hard border.
  vec2 q = p.xy + uFadeOffset;
  float edge = min(min(q.x, 1.0 - q.x), min(q.y, 1.0 - q.y));
  float reach = (1.0 - 0.85 * smoothstep(2.0, 12.0, gap)) * smoothstep(0.0, 0.3, edge);
  return taps == 0 ? 1.0 : mix(1.0, sum * 0.25, reach);
}
)";

constexpr const char* kToScreen = R"(
uniform vec3 uFogColor;
uniform vec2 uFog;

// Back from linear light to the screen's gamma of 2.2: a polynomial in the square root instead
// of a power (far cheaper per pixel), exact at black and white and within half a step of 8 bits
// from a tenth of the range up, within one step below.
vec3 Encode(vec3 lin) {
  vec3 s = sqrt(clamp(lin, 0.0, 1.0));
  return s * (1.2774920 + s * (-0.7140355 + s * (0.7125571 - s * 0.2760137)));
}
)";

// The light of a flat face is the same all over it, so the vertices work it out (and the
// pixels of a rounded wall blend it between its vertices): the part no shadow takes away, and
// the part a full shadow does. The pixels add the shadow's share and the haze.
constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aNormal0;
layout(location = 7) in vec4 aNormal1;
layout(location = 8) in vec4 aNormal2;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec4 aTopColor;
layout(location = 11) in vec4 aFlags;
// Both mesh programs must put a vertex at the same depth: the second draws where the first did.
invariant gl_Position;
uniform mat4 uViewProjection;
uniform mat4 uLightMatrix;  // to the shadow map's coordinates, 0 to 1
uniform float uNormalOffset;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uExposure;
uniform vec3 uCameraPos;
out vec3 vLit;
out vec3 vShadowed;
out vec3 vEye;
out vec3 vLight;
flat out float vAlpha;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 n = normalize(mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal);
  vec4 color = (n.y > 0.9 && aTopColor.a > 0.0) ? aTopColor : aColor;
  // In linear light, exposed so that a face turned to the sky shows exactly its colour. The
  // light wraps a little around edges, so faces turned away are soft, never black.
  vec3 base = pow(color.rgb, vec3(2.2)) * uExposure;
  float facing = clamp((dot(n, -uLightDir) + 0.2) / 1.2, 0.0, 1.0);
  float sky = 0.9 + 0.1 * n.y;
  vec3 direct = base * uLightColor * facing;
  bool receives = aFlags.x > 0.5;
  float shadowable = receives ? uShadowStrength : 0.0;
  vLit = base * uAmbient * sky + direct * (1.0 - shadowable);
  vShadowed = direct * shadowable;
  vEye = world.xyz - uCameraPos;
  // Beyond the map's far side for a shape that takes no shadow: its pixels take no taps.
  vLight = receives ? (uLightMatrix * vec4(world.xyz + n * uNormalOffset, 1.0)).xyz
                    : vec3(0.5, 0.5, 2.0);
  vAlpha = color.a;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragmentHead = R"(#version 300 es
precision highp float;
in vec3 vLit;
in vec3 vShadowed;
in vec3 vEye;
in vec3 vLight;
flat in float vAlpha;
out vec4 fragColor;
)";

constexpr const char* kMeshFragmentBody = R"(
void main() {
  vec3 color = Encode(vLit + vShadowed * ShadowVisibility(vLight));
  color = mix(color, uFogColor, smoothstep(uFog.x, uFog.y, length(vEye)));
  fragColor = vec4(color + Dither(), vAlpha);
}
)";

// The same light where no shadow can fall: what the full program gives a pixel that takes no
// taps, without paying for them.
constexpr const char* kMeshLitFragmentBody = R"(
void main() {
  vec3 color = Encode(vLit + vShadowed);
  color = mix(color, uFogColor, smoothstep(uFog.x, uFog.y, length(vEye)));
  fragColor = vec4(color + Dither(), vAlpha);
}
)";

// Shapes seen from a point of view, without colour: the shadow map's casters from the light, and
// the shapes' edges as lines from the camera, each end pushed out along its line by `uReach`
// pixels so that the lines cover the corners where they meet (0 for faces, whose attribute 1 is
// a normal, not a line's other end). One program for both keeps the driver's memory down.
constexpr const char* kOutlineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aOtherEnd;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
uniform vec2 uViewport;
uniform float uReach;
void main() {
  mat4 toClip = uViewProjection * mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 end = toClip * vec4(aPosition, 1.0);
  vec4 other = toClip * vec4(aOtherEnd, 1.0);
  if (end.w > 1e-4 && other.w > 1e-4) {
    vec2 along = (end.xy / end.w - other.xy / other.w) * uViewport;
    if (dot(along, along) > 1e-8) end.xy += normalize(along) * uReach * 2.0 / uViewport * end.w;
  }
  gl_Position = end;
}
)";

constexpr const char* kOutlineFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle over the whole screen, at the far plane: drawn after the solid meshes, it shades
// only what they left uncovered. The gradient follows the height of the view direction: the
// horizon and everything below it take the bottom colour, which is also the haze colour, so
// distant things melt into the sky without a seam; straight up is the top colour. The direction
// is linear across the screen, so the vertices work it out and the pixels only normalise it.
constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vDirection = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragmentHead = R"(#version 300 es
precision highp float;
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
)";

constexpr const char* kSkyFragmentBody = R"(
void main() {
  float t = smoothstep(0.0, 0.95, normalize(vDirection).y);
  fragColor = vec4(mix(uBottom, uTop, t) + Dither(), 1.0);
}
)";

// A fragment shader's declarations, the shared functions, then its main.
enum class Shading { kSky, kLit, kShadowed };
std::string Join(const char* head, const char* body, Shading shading) {
  return std::string(head) + kDither + (shading == Shading::kShadowed ? kShadowing : "") +
         (shading == Shading::kSky ? "" : kToScreen) + body;
}

// Where the context runs OpenGL ES 3.1 or later, the mesh shaders are built for it and gather
// the shadow map's texels four at a time; WebGL 2 keeps the 3.0 form.
std::string ForContext(std::string source) {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  const std::string_view version = "#version 300 es\n";
  if ((major > 3 || (major == 3 && minor >= 1)) && source.starts_with(version)) {
    source.replace(0, version.size(), "#version 310 es\n#define GATHER\n");
  }
  return source;
}

}  // namespace

ViewSetup MakeViewSetup(const Camera& camera, glm::ivec2 viewport) {
  ViewSetup v;
  const Transform& t = camera.transform();
  const glm::quat rotation = t.rotation();
  v.position = t.position();
  v.right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
  v.up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  v.forward = rotation * glm::vec3(0.0f, 0.0f, -1.0f);
  v.view = glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(glm::mat4(1.0f), -v.position);
  v.viewport = glm::max(viewport, glm::ivec2(1));
  const float aspect = static_cast<float>(v.viewport.x) / static_cast<float>(v.viewport.y);
  v.projection = glm::perspective(glm::radians(camera.FieldOfViewFor(aspect)), aspect,
                                  camera.nearClip, camera.farClip);
  return v;
}

WorldRenderer::WorldRenderer()
    : sky_("sky", kSkyVertex, Join(kSkyFragmentHead, kSkyFragmentBody, Shading::kSky)),
      mesh_("mesh", ForContext(kMeshVertex),
            ForContext(Join(kMeshFragmentHead, kMeshFragmentBody, Shading::kShadowed))),
      meshLit_("mesh in light", ForContext(kMeshVertex),
               ForContext(Join(kMeshFragmentHead, kMeshLitFragmentBody, Shading::kLit))),
      outline_("outline", kOutlineVertex, kOutlineFragment),
      shadowMap_(kShadowResolution),
      vertexArray_(MakeVertexArray()),
      meshBuffer_(MakeBuffer()),
      instanceBuffer_(MakeBuffer()),
      zoneArray_(MakeVertexArray()),
      zoneBuffer_(MakeBuffer()) {
  glBindVertexArray(vertexArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, meshBuffer_.get());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  for (GLuint a = 2; a <= 11; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  upload_.reserve(256);
  shadowCasters_.reserve(256);
  zoneVertices_.reserve(36 * 64);
  glBindVertexArray(zoneArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, zoneBuffer_.get());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
  glBindVertexArray(0);

  mesh_.Use();
  glUniform1i(mesh_.Uniform("uShadow"), kShadowCompareUnit);
  glUniform1i(mesh_.Uniform("uShadowDepth"), kShadowDepthUnit);
  glUniform1i(mesh_.Uniform("uCasterNear"), kCasterNearUnit);
  glUniform1i(mesh_.Uniform("uShadowTaps"), 4);
  for (const ShaderProgram* m : {&mesh_, &meshLit_}) {
    meshUniforms_[m == &meshLit_] = {
        m->Uniform("uLightDir"),       m->Uniform("uLightColor"),   m->Uniform("uAmbient"),
        m->Uniform("uShadowStrength"), m->Uniform("uShadowRadius"), m->Uniform("uCameraPos"),
        m->Uniform("uFogColor"),       m->Uniform("uFog"),          m->Uniform("uLightMatrix"),
        m->Uniform("uViewProjection"), m->Uniform("uExposure"),     m->Uniform("uShadowDepthRange"),
        m->Uniform("uNormalOffset"),   m->Uniform("uFadeOffset")};
  }
  // Nothing is near the light until the map is first drawn.
  casterNear_ = MakeTexture();
  casterNearTexels_.assign(static_cast<size_t>(kCasterBlocks) * kCasterBlocks, 1.0f);
  glBindTexture(GL_TEXTURE_2D, casterNear_.get());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, kCasterBlocks, kCasterBlocks, 0, GL_RED, GL_FLOAT,
               casterNearTexels_.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  skyTop_ = sky_.Uniform("uTop");
  skyBottom_ = sky_.Uniform("uBottom");
  skyInverse_ = sky_.Uniform("uInverseViewProjection");
  outlineViewProjection_ = outline_.Uniform("uViewProjection");
  outlineViewport_ = outline_.Uniform("uViewport");
  outlineReach_ = outline_.Uniform("uReach");
}

size_t WorldRenderer::SlotOf(const Mesh& shape) {
  if (auto it = slots_.find(shape.get()); it != slots_.end()) return it->second;
  const size_t slot = shapes_.size();
  shapes_.push_back(shape);
  slots_.emplace(shape.get(), slot);
  Range range;
  range.first = static_cast<GLint>(vertices_.size());
  range.count = static_cast<GLsizei>(shape->triangles.size());
  ranges_.push_back(range);
  glm::vec3 half(0.0f);
  for (const MeshVertex& v : shape->triangles) half = glm::max(half, glm::abs(v.position));
  halfSizes_.push_back(half);
  // A flat rectangle: no height, and its triangles, all facing one way, fill its box.
  float area = 0.0f, side = 0.0f;
  bool flat = half.y < 1e-6f;
  for (size_t i = 0; flat && i + 2 < shape->triangles.size(); i += 3) {
    const glm::vec3 a = shape->triangles[i].position, b = shape->triangles[i + 1].position,
                    c = shape->triangles[i + 2].position;
    const float turn = glm::cross(b - a, c - a).y;
    flat = (side == 0.0f || turn * side > 0.0f) && turn != 0.0f;
    side = turn > 0.0f ? 1.0f : -1.0f;
    area += std::abs(turn) * 0.5f;
  }
  flat = flat && side != 0.0f && std::abs(area - 4.0f * half.x * half.z) < 1e-4f * area;
  flatSides_.push_back(flat ? static_cast<int>(side) : 0);
  solidOrder_.insert(flat ? solidOrder_.end()
                          : std::find_if(solidOrder_.begin(), solidOrder_.end(),
                                         [this](size_t k) { return flatSides_[k] != 0; }),
                     slot);
  // Room for a course's worth of instances of the shape, so later frames never allocate.
  sorted_.emplace_back();
  for (auto& group : sorted_.back()) group.reserve(32);
  vertices_.insert(vertices_.end(), shape->triangles.begin(), shape->triangles.end());
  // The edges follow as line ends, each carrying the line's other end where a face carries its
  // normal: the edge program stretches every line past its ends, so corners are marked too.
  const std::vector<glm::vec3>& edges = shape->edges;
  ranges_.back().edgeFirst = static_cast<GLint>(vertices_.size());
  ranges_.back().edgeCount = static_cast<GLsizei>(edges.size());
  for (size_t i = 0; i + 1 < edges.size(); i += 2) {
    vertices_.push_back({edges[i], edges[i + 1]});
    vertices_.push_back({edges[i + 1], edges[i]});
  }
  verticesChanged_ = true;
  return slot;
}

void WorldRenderer::Gather(const std::vector<const MeshRenderer*>& meshes) {
  for (auto& kind : sorted_) {
    for (auto& group : kind) group.clear();
  }
  for (const MeshRenderer* m : meshes) {
    if (!m->mesh || m->mesh->triangles.empty()) continue;
    const glm::mat4 model = m->transform().localToWorldMatrix();
    const glm::mat3 linear(model);
    // A shape scaled down to nothing (a pickup shrinking away) has no faces to draw.
    if (std::abs(glm::determinant(linear)) < 1e-12f) continue;
    const glm::mat3 normal = glm::inverseTranspose(linear);
    Instance instance{
        model,
        {glm::vec4(normal[0], 0.0f), glm::vec4(normal[1], 0.0f), glm::vec4(normal[2], 0.0f)},
        m->color,
        m->topColor,
        glm::vec4(m->receiveShadows ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f)};
    const int group = m->color.w < 0.999f ? 2 : (m->castShadows ? 1 : 0);
    sorted_[SlotOf(m->mesh)][group].push_back(instance);
  }
  if (verticesChanged_) {
    // New shapes show up in the first frames only; the buffer is sent again whole then.
    glBindBuffer(GL_ARRAY_BUFFER, meshBuffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(MeshVertex)),
                 vertices_.data(), GL_STATIC_DRAW);
    verticesChanged_ = false;
  }
  upload_.clear();
  for (size_t k = 0; k < ranges_.size(); ++k) {
    Range& r = ranges_[k];
    r.start = upload_.size();
    r.plain = sorted_[k][0].size();
    r.casting = sorted_[k][1].size();
    r.clear = sorted_[k][2].size();
    for (const auto& group : sorted_[k]) upload_.insert(upload_.end(), group.begin(), group.end());
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
  const size_t bytes = upload_.size() * sizeof(Instance);
  if (upload_.size() > instanceCapacity_) {
    instanceCapacity_ = upload_.size() * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)),
                 nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0)
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());
}

void WorldRenderer::FitLight(const Light& light) {
  // Every caster's box, seen from the light: shadows fall nowhere outside their outline.
  const glm::mat4 rotation = LightRotation(lightDirection_);
  glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-lo);
  for (size_t k = 0; k < ranges_.size(); ++k) {
    const Range& r = ranges_[k];
    const glm::vec3 half = halfSizes_[k];
    for (size_t i = r.start + r.plain; i < r.start + r.plain + r.casting; ++i) {
      const glm::mat4 toLight = rotation * upload_[i].model;
      const glm::vec3 centre(toLight[3]);
      // Half the box's extent along the light's x and y: the sum of its turned half axes.
      const glm::vec2 reach = glm::abs(glm::vec2(toLight[0]) * half.x) +
                              glm::abs(glm::vec2(toLight[1]) * half.y) +
                              glm::abs(glm::vec2(toLight[2]) * half.z);
      lo = glm::min(lo, glm::vec2(centre) - reach);
      hi = glm::max(hi, glm::vec2(centre) + reach);
    }
  }
  const glm::vec3 focus = view_.position + view_.forward * light.shadowDistance * 0.6f;
  const LightView lightView =
      FitLightView(lightDirection_, focus, light.shadowDistance, shadowMap_.resolution(), lo, hi);
  lightMatrix_ = lightView.viewProjection;
  shadowDepthRange_ = lightView.depthRange;
  shadowExtent_ = lightView.extent;
}

template <class F>
void WorldRenderer::ForEachCaster(F&& f) const {
  for (size_t k = 0; k < ranges_.size(); ++k) {
    const Range& r = ranges_[k];
    for (size_t i = r.start + r.plain; i < r.start + r.plain + r.casting; ++i)
      f(k, upload_[i].model);
  }
}

WorldRenderer::CasterBounds WorldRenderer::BoundsInMap(size_t slot, const glm::mat4& model) const {
  const glm::vec3 half = halfSizes_[slot];
  const glm::mat4 toMap = shadowLookup_ * model;
  const glm::vec3 centre(toMap[3]);
  // Half the box's extent along each of the map's axes: the sum of its turned half axes.
  const glm::vec3 reach = glm::abs(glm::vec3(toMap[0]) * half.x) +
                          glm::abs(glm::vec3(toMap[1]) * half.y) +
                          glm::abs(glm::vec3(toMap[2]) * half.z);
  return {glm::vec2(centre - reach), glm::vec2(centre + reach), centre.z - reach.z};
}

WorldRenderer::ShadowUpdate WorldRenderer::ShadowMapStale() {
  const glm::mat4 desired = kToMapCoordinates * lightMatrix_;
  ShadowUpdate whole;
  whole.whole = true;
  if (!shadowDrawn_) return whole;
  // The same light, the same texel size: the view this frame would fit is the one drawn, moved
  // by whole texels along the map (it is snapped to them). Its fading square moves with it.
  for (int c = 0; c < 3; ++c) {
    const glm::vec3 a(desired[c]), b(shadowLookup_[c]);
    if (glm::length(a - b) > 1e-4f * glm::length(b)) return whole;
  }
  const glm::vec3 shift(desired[3] - shadowLookup_[3]);
  if (std::abs(shift.z) > 0.02f) return whole;
  const float texelWorld =
      std::max(shadowExtent_.x, shadowExtent_.y) / static_cast<float>(shadowMap_.resolution());
  const glm::vec2 margin = ShadowMargin();
  // Where the square of this frame's view lies in the map as drawn.
  const glm::vec2 squareLo = -glm::vec2(shift), squareHi = squareLo + 1.0f;
  ShadowUpdate update;
  size_t n = 0;
  ForEachCaster([&](size_t slot, const glm::mat4& model) {
    if (update.whole) return;
    if (n >= shadowCasters_.size() || shadowCasters_[n].slot != slot) {
      update.whole = true;
      return;
    }
    Caster& drawn = shadowCasters_[n++];
    // Whatever of the caster's reach falls in this frame's square must be in the map.
    const CasterBounds b = BoundsInMap(slot, model);
    const glm::vec2 lo = glm::max(b.lo - margin, squareLo);
    const glm::vec2 hi = glm::min(b.hi + margin, squareHi);
    if (lo.x < hi.x && lo.y < hi.y && (lo.x < 0.0f || lo.y < 0.0f || hi.x > 1.0f || hi.y > 1.0f)) {
      update.whole = true;
      return;
    }
    // How far any point of the caster's box moved since the map showed it; one that moved by
    // more than a texel is drawn again over where it was and where it is.
    const glm::vec3 half = halfSizes_[slot];
    const glm::mat4 d = model - drawn.model;
    const float moved = glm::length(glm::vec3(d[3])) + glm::length(glm::vec3(d[0])) * half.x +
                        glm::length(glm::vec3(d[1])) * half.y +
                        glm::length(glm::vec3(d[2])) * half.z;
    if (moved <= texelWorld) return;
    const CasterBounds was = BoundsInMap(slot, drawn.model);
    update.lo = glm::min(update.lo, glm::min(was.lo, b.lo) - margin);
    update.hi = glm::max(update.hi, glm::max(was.hi, b.hi) + margin);
    drawn.model = model;
  });
  if (update.whole || n != shadowCasters_.size()) return whole;
  fadeOffset_ = glm::vec2(shift);
  return update;
}

glm::vec2 WorldRenderer::ShadowMargin() const {
  // The soft edge's reach and the texels a filtered tap reads around its point.
  return penumbra_ / glm::max(shadowExtent_, glm::vec2(1e-6f)) +
         2.0f / static_cast<float>(shadowMap_.resolution());
}

void WorldRenderer::MarkCasterNear() {
  // Each caster's box marks the blocks its soft shadow can reach with how near it comes to the
  // light; a block no caster reaches stays at the map's far end.
  const int n = kCasterBlocks;
  std::fill(casterNearTexels_.begin(), casterNearTexels_.end(), 1.0f);
  const glm::vec2 margin = ShadowMargin();
  ForEachCaster([&](size_t slot, const glm::mat4& model) {
    const CasterBounds b = BoundsInMap(slot, model);
    const glm::ivec2 lo = glm::max(glm::ivec2(glm::floor((b.lo - margin) * float(n))), 0);
    const glm::ivec2 hi = glm::min(glm::ivec2(glm::floor((b.hi + margin) * float(n))), n - 1);
    // A step of the map's 16-bit depth short, against rounding.
    const float nearest = b.nearest - 2.0f / 65535.0f;
    for (int y = lo.y; y <= hi.y; ++y) {
      for (int x = lo.x; x <= hi.x; ++x) {
        float& t = casterNearTexels_[static_cast<size_t>(y) * n + x];
        t = std::min(t, nearest);
      }
    }
  });
  glBindTexture(GL_TEXTURE_2D, casterNear_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, n, n, GL_RED, GL_FLOAT, casterNearTexels_.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void WorldRenderer::BindInstances(size_t start) const {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
  const GLsizei stride = sizeof(Instance);
  const size_t base = start * sizeof(Instance);
  for (GLuint i = 0; i < 10; ++i) {
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + i * sizeof(glm::vec4)));
  }
}

bool WorldRenderer::DrawShadows(RenderStats& stats) {
  if (!hasCamera_ || !hasLight_) {
    shadowLookup_ = kToMapCoordinates * lightMatrix_;
    fadeOffset_ = glm::vec2(0.0f);
    shadowDrawn_ = false;
    return false;
  }
  const ShadowUpdate update = ShadowMapStale();
  glm::ivec4 region(0, 0, shadowMap_.resolution(), shadowMap_.resolution());
  if (update.whole) {
    shadowClip_ = lightMatrix_;
    shadowLookup_ = kToMapCoordinates * lightMatrix_;
    fadeOffset_ = glm::vec2(0.0f);
    shadowDrawn_ = true;
    shadowCasters_.clear();
    ForEachCaster([&](size_t slot, const glm::mat4& model) {
      shadowCasters_.push_back({slot, model});
    });
  } else {
    // Only where the casters that moved were and are: the rest of the map still holds.
    const glm::ivec2 lo = glm::max(
        glm::ivec2(glm::floor(update.lo * static_cast<float>(shadowMap_.resolution()))), 0);
    const glm::ivec2 hi =
        glm::min(glm::ivec2(glm::ceil(update.hi * static_cast<float>(shadowMap_.resolution()))),
                 shadowMap_.resolution());
    if (lo.x >= hi.x || lo.y >= hi.y) return false;
    region = glm::ivec4(lo, hi - lo);
  }
  MarkCasterNear();
  shadowMap_.BeginPass(region);
  outline_.Use();
  glUniformMatrix4fv(outlineViewProjection_, 1, GL_FALSE, glm::value_ptr(shadowClip_));
  glUniform2f(outlineViewport_, 1.0f, 1.0f);
  glUniform1f(outlineReach_, 0.0f);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  // Slope-scaled offset keeps lit faces from shadowing themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vertexArray_.get());
  for (const Range& r : ranges_) {
    if (r.casting == 0) continue;
    BindInstances(r.start + r.plain);
    glDrawArraysInstanced(GL_TRIANGLES, r.first, r.count, static_cast<GLsizei>(r.casting));
    ++stats.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  ++stats.shadowPasses;
  stats.shadowShare = static_cast<double>(region.z) * region.w /
                      (static_cast<double>(shadowMap_.resolution()) * shadowMap_.resolution());
  return true;
}

bool WorldRenderer::ViewFilledByAFlatShape() const {
  // The sky shows only where no solid shape is. A flat rectangle that every corner of the view
  // meets, inside it, in front of the eye and before the far plane, meets every sight line
  // between them too: what the view sees of a plane is the convex shape its corners make.
  const glm::mat4 inverse = glm::inverse(view_.projection * view_.view);
  glm::vec3 nears[4], fars[4];
  for (int c = 0; c < 4; ++c) {
    const glm::vec2 corner(c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f);
    const glm::vec4 n = inverse * glm::vec4(corner, -1.0f, 1.0f);
    const glm::vec4 f = inverse * glm::vec4(corner, 1.0f, 1.0f);
    nears[c] = glm::vec3(n) / n.w;
    fars[c] = glm::vec3(f) / f.w;
  }
  for (size_t k = 0; k < ranges_.size(); ++k) {
    if (flatSides_[k] == 0) continue;
    const Range& r = ranges_[k];
    const glm::vec3 half = halfSizes_[k];
    for (size_t i = r.start; i < r.start + r.plain + r.casting; ++i) {
      const glm::mat4& model = upload_[i].model;
      if (glm::determinant(glm::mat3(model)) <= 0.0f) continue;
      const glm::mat4 toLocal = glm::inverse(model);
      // Its faces must look toward the eye: the back of a face is not drawn.
      const glm::vec3 eye(toLocal * glm::vec4(view_.position, 1.0f));
      if (eye.y * static_cast<float>(flatSides_[k]) <= 0.0f) continue;
      bool filled = true;
      for (int c = 0; c < 4 && filled; ++c) {
        const glm::vec3 a(toLocal * glm::vec4(nears[c], 1.0f));
        const glm::vec3 b(toLocal * glm::vec4(fars[c], 1.0f));
        const float t = a.y / (a.y - b.y);
        const glm::vec3 hit = a + (b - a) * t;
        filled = a.y != b.y && t > 1e-4f && t < 0.99f && std::abs(hit.x) < half.x * 0.999f &&
                 std::abs(hit.z) < half.z * 0.999f;
      }
      if (filled) return true;
    }
  }
  return false;
}

void WorldRenderer::DrawSky(RenderStats& stats) const {
  const glm::mat4 inverse = glm::inverse(view_.projection * view_.view);
  glDepthMask(GL_FALSE);
  sky_.Use();
  glUniform3fv(skyTop_, 1, glm::value_ptr(skyTopColor_));
  glUniform3fv(skyBottom_, 1, glm::value_ptr(skyBottomColor_));
  glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, glm::value_ptr(inverse));
  glBindVertexArray(vertexArray_.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  stats.skyDrawn = true;
}

void WorldRenderer::DrawEdges(float reach, RenderStats& stats, ScreenRect& drawn) const {
  if (!hasCamera_) return;
  for (const Range& r : ranges_) {
    for (size_t i = r.start; i < r.start + r.plain + r.casting + r.clear; ++i) {
      const glm::mat4 toClip = view_.projection * view_.view * upload_[i].model;
      for (GLint v = r.edgeFirst; v + 1 < r.edgeFirst + r.edgeCount; v += 2) {
        drawn.AddSegment(toClip * glm::vec4(vertices_[v].position, 1.0f),
                         toClip * glm::vec4(vertices_[v + 1].position, 1.0f));
      }
    }
  }
  outline_.Use();
  const glm::mat4 viewProjection = view_.projection * view_.view;
  glUniformMatrix4fv(outlineViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform2f(outlineViewport_, static_cast<float>(view_.viewport.x),
              static_cast<float>(view_.viewport.y));
  glUniform1f(outlineReach_, reach);
  glBindVertexArray(vertexArray_.get());
  for (const Range& r : ranges_) {
    const size_t count = r.plain + r.casting + r.clear;
    if (count == 0 || r.edgeCount == 0) continue;
    BindInstances(r.start);
    glDrawArraysInstanced(GL_LINES, r.edgeFirst, r.edgeCount, static_cast<GLsizei>(count));
    ++stats.drawCalls;
  }
}

void WorldRenderer::SetLighting(bool shadowed) const {
  (shadowed ? mesh_ : meshLit_).Use();
  const MeshUniforms& u = meshUniforms_[shadowed ? 0 : 1];
  glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDirection_));
  glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor_));
  glUniform3fv(u.ambient, 1, glm::value_ptr(ambient_));
  glUniform1f(u.shadowStrength, shadowStrength_);
  const glm::vec2 radius = penumbra_ / glm::max(shadowExtent_, glm::vec2(1e-6f));
  glUniform2fv(u.shadowTexel, 1, glm::value_ptr(radius));
  glUniform3fv(u.cameraPos, 1, glm::value_ptr(view_.position));
  glUniform3fv(u.fogColor, 1, glm::value_ptr(skyBottomColor_));
  glUniform2fv(u.fog, 1, glm::value_ptr(fog_));
  glUniformMatrix4fv(u.lightMatrix, 1, GL_FALSE, glm::value_ptr(shadowLookup_));
  glUniform2fv(u.fadeOffset, 1, glm::value_ptr(fadeOffset_));
  const glm::mat4 viewProjection = view_.projection * view_.view;
  glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1f(u.exposure, exposure_);
  glUniform1f(u.shadowDepthRange, shadowDepthRange_);
  glUniform1f(u.normalOffset, normalOffset_);
  shadowMap_.Bind(kShadowCompareUnit, kShadowDepthUnit);
  glActiveTexture(GL_TEXTURE0 + kCasterNearUnit);
  glBindTexture(GL_TEXTURE_2D, casterNear_.get());
  glBindSampler(kCasterNearUnit, 0);
  glActiveTexture(GL_TEXTURE0);
}

void WorldRenderer::DrawMeshes(bool seeThrough, RenderStats& stats) const {
  glBindVertexArray(vertexArray_.get());
  // The see-through shapes blend in the order they came; the order of solid ones changes
  // nothing but what gets shaded.
  for (size_t k = 0; k < ranges_.size(); ++k) {
    const Range& r = ranges_[seeThrough ? k : solidOrder_[k]];
    const size_t start = seeThrough ? r.start + r.plain + r.casting : r.start;
    const size_t count = seeThrough ? r.clear : r.plain + r.casting;
    if (count == 0) continue;
    BindInstances(start);
    glDrawArraysInstanced(GL_TRIANGLES, r.first, r.count, static_cast<GLsizei>(count));
    ++stats.drawCalls;
  }
}

bool WorldRenderer::BuildShadowZones() {
  zoneVertices_.clear();
  // The first frame is shaded by the program with the taps alone: on a new driver cache each
  // program is turned into machine code at its first draw, and the cheaper one can wait a frame.
  if (!shadowZones_ || !shadowDrawn_ || framesDrawn_++ == 0) return false;
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  if (stencilBits <= 0) return false;
  mapToWorld_ = glm::inverse(shadowLookup_);
  // Shadows fall no lower than the lowest receiver reaches.
  float floor = std::numeric_limits<float>::infinity();
  for (size_t k = 0; k < ranges_.size(); ++k) {
    const Range& r = ranges_[k];
    const glm::vec3 half = halfSizes_[k];
    for (size_t i = r.start; i < r.start + r.plain + r.casting + r.clear; ++i) {
      if (upload_[i].flags.x < 0.5f) continue;
      const glm::mat4& m = upload_[i].model;
      const float reach =
          std::abs(m[0][1]) * half.x + std::abs(m[1][1]) * half.y + std::abs(m[2][1]) * half.z;
      floor = std::min(floor, m[3][1] - reach);
    }
  }
  floor -= normalOffset_ * 2.0f;
  // The points that may take the shadow map's taps: those that, pushed off their surface, fall
  // in some caster's reach (as the blocks of the nearest casters mark it, one block more) and
  // behind that caster from the light. A caster may have drifted by a texel since the map was
  // drawn, and the receiver's point lies a normal offset off the pixel's.
  const float res = static_cast<float>(shadowMap_.resolution());
  const glm::vec2 extent = glm::max(shadowExtent_, glm::vec2(1e-6f));
  const float texelWorld = std::max(extent.x, extent.y) / res;
  const glm::vec2 marginXy = ShadowMargin() + 1.0f / static_cast<float>(kCasterBlocks) +
                             (normalOffset_ + texelWorld) / extent + 2.0f / res;
  const float marginZ =
      (normalOffset_ + texelWorld) / std::max(shadowDepthRange_, 1e-6f) + 4.0f / 65535.0f;
  const glm::vec3 eye = glm::vec3(shadowLookup_ * glm::vec4(view_.position, 1.0f));
  const glm::mat4 toClip = view_.projection * view_.view * mapToWorld_;
  ScreenRect zoneRect;
  bool inside = false;
  ForEachCaster([&](size_t slot, const glm::mat4& model) {
    const CasterBounds b = BoundsInMap(slot, model);
    const glm::vec2 lo = glm::max(b.lo - marginXy, glm::vec2(0.0f));
    const glm::vec2 hi = glm::min(b.hi + marginXy, glm::vec2(1.0f));
    const float zLo = std::max(b.nearest - marginZ, 0.0f);
    if (lo.x >= hi.x || lo.y >= hi.y || zLo >= 1.0f) return;
    // Down the light to the floor, at the deepest of the zone's four corners.
    float zHi = 1.0f;
    const float fall = mapToWorld_[2][1];
    if (fall < -1e-6f) {
      zHi = zLo;
      for (const glm::vec2 c : {lo, hi, glm::vec2(lo.x, hi.y), glm::vec2(hi.x, lo.y)}) {
        const float y0 = mapToWorld_[0][1] * c.x + mapToWorld_[1][1] * c.y + mapToWorld_[3][1];
        zHi = std::max(zHi, (floor - y0) / fall);
      }
      zHi = std::min(zHi, 1.0f);
    }
    const glm::vec3 a(lo, zLo), z(hi, zHi);
    const glm::vec3 corner[8] = {{a.x, a.y, a.z}, {z.x, a.y, a.z}, {a.x, z.y, a.z},
                                 {z.x, z.y, a.z}, {a.x, a.y, z.z}, {z.x, a.y, z.z},
                                 {a.x, z.y, z.z}, {z.x, z.y, z.z}};
    // Every face wound the same way seen from outside: the stencil counts entries and exits.
    static constexpr int kFaces[36] = {0, 3, 1, 0, 2, 3, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                       2, 7, 3, 2, 6, 7, 0, 6, 2, 0, 4, 6, 1, 3, 7, 1, 7, 5};
    for (const int c : kFaces) zoneVertices_.push_back(corner[c]);
    for (const glm::vec3& c : corner) zoneRect.Add(toClip * glm::vec4(c, 1.0f));
    // A camera inside a zone would count no entry into it.
    const glm::vec3 pad(0.01f);
    if (glm::all(glm::greaterThan(eye, a - pad)) && glm::all(glm::lessThan(eye, z + pad)))
      inside = true;
  });
  // The second drawing of the meshes is kept to the zones' rectangle on screen: outside it the
  // stencil holds nothing, and the driver need not look at the rest of the screen.
  zoneScissor_ = zoneRect.Pixels(view_.viewport);
  return !inside;
}

void WorldRenderer::MarkShadowZones(RenderStats& stats) {
  glEnable(GL_STENCIL_TEST);
  glStencilMask(kShadowZoneBits);
  glStencilFunc(GL_ALWAYS, 0, kShadowZoneBits);
  if (zoneVertices_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, zoneBuffer_.get());
  const size_t bytes = zoneVertices_.size() * sizeof(glm::vec3);
  if (zoneVertices_.size() > zoneCapacity_) {
    zoneCapacity_ = zoneVertices_.size() * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zoneCapacity_ * sizeof(glm::vec3)),
                 nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), zoneVertices_.data());
  outline_.Use();
  const glm::mat4 toClip = view_.projection * view_.view * mapToWorld_;
  glUniformMatrix4fv(outlineViewProjection_, 1, GL_FALSE, glm::value_ptr(toClip));
  glUniform2f(outlineViewport_, 1.0f, 1.0f);
  glUniform1f(outlineReach_, 0.0f);
  // The zones are drawn as they are: the program's model is the identity and no line is pushed.
  glVertexAttrib3f(1, 0.0f, 0.0f, 0.0f);
  for (GLuint c = 0; c < 4; ++c) {
    glm::vec4 column(0.0f);
    column[static_cast<int>(c)] = 1.0f;
    glVertexAttrib4fv(2 + c, glm::value_ptr(column));
  }
  // Faces in front of the nearest surface count up as the sight line enters a zone and down
  // as it leaves one: what stays is how many zones hold the surface's point.
  glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
  glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  glBindVertexArray(zoneArray_.get());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(zoneVertices_.size()));
  ++stats.drawCalls;
  glBindVertexArray(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilMask(0x00);
}

void WorldRenderer::Prepare(const std::vector<const MeshRenderer*>& meshes, const Camera* camera,
                            const Light* light, glm::ivec2 viewport) {
  static const Camera defaults;  // a component with every setting at its default
  const Camera& c = camera ? *camera : defaults;
  hasCamera_ = camera != nullptr;
  hasLight_ = hasCamera_ && light != nullptr;
  skyTopColor_ = glm::vec3(c.skyTop);
  skyBottomColor_ = glm::vec3(c.skyBottom);
  fog_ = glm::vec2(c.fogStart, std::max(c.fogEnd, c.fogStart + 0.01f));
  if (!camera) {
    // Seen from the origin, level, as a camera with every setting at its default would.
    view_ = ViewSetup{};
    view_.viewport = glm::max(viewport, glm::ivec2(1));
    view_.projection = glm::perspective(
        glm::radians(defaults.fieldOfView),
        static_cast<float>(view_.viewport.x) / static_cast<float>(view_.viewport.y),
        defaults.nearClip, defaults.farClip);
    return;
  }
  view_ = MakeViewSetup(*camera, viewport);
  Gather(meshes);
  skyHidden_ = ViewFilledByAFlatShape();

  if (light) {
    lightDirection_ = glm::normalize(light->transform().rotation() * glm::vec3(0.0f, 0.0f, -1.0f));
    lightColor_ = light->color * light->intensity;
    ambient_ = light->ambient;
    shadowStrength_ = light->shadowStrength;
    FitLight(*light);
  } else {
    lightDirection_ = glm::vec3(0.0f, -1.0f, 0.0f);
    lightColor_ = glm::vec3(0.0f);
    ambient_ = glm::vec3(1.0f);
    shadowStrength_ = 0.0f;
    // Everything lies beyond the far plane of this light: nothing is in shadow.
    lightMatrix_ = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 10.0f));
    shadowExtent_ = glm::vec2(1.0f);
  }
  const glm::vec3 luma(0.2126f, 0.7152f, 0.0722f);
  const float skyFacing =
      glm::dot(ambient_, luma) +
      glm::dot(lightColor_, luma) * (std::max(-lightDirection_.y, 0.0f) + 0.2f) / 1.2f;
  exposure_ = skyFacing > 1e-4f ? 1.0f / skyFacing : 1.0f;
  // Receivers are looked up a texel and a half off their surface, against acne.
  const float texelWorld =
      std::max(shadowExtent_.x, shadowExtent_.y) / static_cast<float>(shadowMap_.resolution());
  normalOffset_ = texelWorld * 1.5f;
  penumbra_ = kPenumbra * 2.0f * (light ? light->shadowDistance : 1.0f);
}

void WorldRenderer::Draw(RenderStats& stats) {
  glViewport(0, 0, view_.viewport.x, view_.viewport.y);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glClearStencil(0);
  glClearDepthf(1.0f);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (!hasCamera_) {
    glDisable(GL_DEPTH_TEST);
    DrawSky(stats);
    return;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  if (BuildShadowZones()) {
    // The solid meshes without the map's taps first; then, where their nearest surface lies in
    // reach of some caster's shadow, once more with them (the same depth, by the same vertices).
    SetLighting(false);
    DrawMeshes(false, stats);
    glEnable(GL_SCISSOR_TEST);
    glScissor(zoneScissor_.x, zoneScissor_.y, zoneScissor_.z, zoneScissor_.w);
    MarkShadowZones(stats);
    glStencilFunc(GL_NOTEQUAL, 0, kShadowZoneBits);
    glDepthMask(GL_FALSE);
    SetLighting(true);
    DrawMeshes(false, stats);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glDisable(GL_STENCIL_TEST);
  } else {
    SetLighting(true);
    DrawMeshes(false, stats);
  }
  glDisable(GL_CULL_FACE);
  // The sky fills what the solid meshes left; see-through ones blend over both, each pixel once,
  // so they take the taps wherever they are.
  // In play a ground hides the sky until the course runs past the ground's edge, perhaps ten
  // minutes in, and llvmpipe would turn the sky's program into machine code in that frame, in
  // the middle of a jump. The second frame draws it once behind the ground instead, which the
  // depth test turns away everywhere (the first frame is kept short for the launch).
  const bool readySky = !skyReady_ && skyHidden_ && ++framesBeforeSky_ > 1;
  if (!skyHidden_ || readySky) {
    DrawSky(stats);
    stats.skyDrawn = !skyHidden_;
    stats.skyReadied = readySky;
    skyReady_ = true;
  }
  SetLighting(true);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawMeshes(true, stats);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  ShadowMap::Unbind(kShadowCompareUnit, kShadowDepthUnit);
  glActiveTexture(GL_TEXTURE0 + kCasterNearUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

uint64_t WorldRenderer::Fingerprint(uint64_t seed) const {
  uint64_t h = HashBytes(&view_.view, sizeof(view_.view), seed);
  h = HashBytes(&view_.projection, sizeof(view_.projection), h);
  h = HashBytes(&shadowLookup_, sizeof(shadowLookup_), h);
  h = HashBytes(&fadeOffset_, sizeof(fadeOffset_), h);
  h = HashBytes(&skyTopColor_, sizeof(skyTopColor_), h);
  h = HashBytes(&skyBottomColor_, sizeof(skyBottomColor_), h);
  for (const Range& r : ranges_) h = HashBytes(&r, sizeof(r), h);
  return HashBytes(upload_.data(), upload_.size() * sizeof(Instance), h);
}

}  // namespace engine
