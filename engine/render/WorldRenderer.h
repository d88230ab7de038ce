#pragma once

#include <array>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ScreenRect.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShadowMap.h"

namespace engine {

class Camera;
class Light;

// Where the frame is seen from, worked out once per frame for every pass.
struct ViewSetup {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  glm::vec3 right{1.0f, 0.0f, 0.0f};  // world directions of the screen's axes (for billboards)
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  glm::vec3 forward{0.0f, 0.0f, -1.0f};
  glm::ivec2 viewport{1};
};

ViewSetup MakeViewSetup(const Camera& camera, glm::ivec2 viewport);

// The 3D world: sky, the shadow map and every MeshRenderer, drawn instanced by
// shape so the number of draw calls does not grow with the number of blocks.
// A frame is prepared on the CPU first (Prepare), then drawn (DrawShadows, Draw): the shadow
// pass is handed to the driver early, so it is done by the time the world samples it.
class WorldRenderer {
 public:
  WorldRenderer();

  // Works out the view and the light and uploads the instances. Without a camera only the
  // default sky will be drawn.
  void Prepare(const std::vector<const MeshRenderer*>& meshes, const Camera* camera,
               const Light* light, glm::ivec2 viewport);
  // Redraws the shadow map when the light's view changed or a caster moved by more than a
  // texel since it was last drawn (only around the casters that moved, when the view holds);
  // leaves the framebuffer and viewport to the caller. Answers whether it drew.
  bool DrawShadows(RenderStats& stats);
  // Takes a shape in before it is first drawn (a shape that copies of a template bring), so
  // that the frame it first shows in makes nothing on the heap for it.
  void Learn(const Mesh& shape) {
    if (shape && !shape->triangles.empty()) SlotOf(shape);
  }
  // Draws into the bound framebuffer.
  void Draw(RenderStats& stats);
  // Draws, as lines of the bound width reaching `reach` pixels past their ends, every edge of
  // every shape where its faces meet at an angle or end: where the picture can show a jagged
  // edge. Leaves colour and depth to the caller (the edge smoothing marks its stencil).
  void DrawEdges(float reach, RenderStats& stats, ScreenRect& drawn) const;
  const ViewSetup& lastView() const { return view_; }
  // Fingerprint of everything the last Prepare will draw.
  uint64_t Fingerprint(uint64_t seed) const;
  bool hasCamera() const { return hasCamera_; }
  // Whether pixels no shadow can reach are shaded without the map's taps (where the target has
  // a stencil); off, every pixel pays for them, the slower way to the same picture.
  void set_shadowZones(bool on) { shadowZones_ = on; }
  // The square of the light's view the shadow map covers, in world units (for tests).
  glm::vec2 shadowExtent() const { return shadowExtent_; }

  // Texture units of the shadow map while the world is drawn; the UI keeps unit 0.
  static constexpr GLuint kShadowCompareUnit = 1;
  static constexpr GLuint kShadowDepthUnit = 2;
  static constexpr GLuint kCasterNearUnit = 3;
  // Blocks along each side of the map of how near the casters come to the light.
  static constexpr int kCasterBlocks = 128;

 private:
  struct Instance {
    glm::mat4 model;
    glm::vec4 normal[3];  // columns of the inverse transpose, for scaled and squashed shapes
    glm::vec4 color;
    glm::vec4 topColor;
    glm::vec4 flags;  // x: receives shadows
  };
  struct Range {
    GLint first = 0;      // first vertex of the shape in the mesh buffer
    GLsizei count = 0;    // vertices of the shape
    size_t start = 0;     // first instance of the shape in this frame's instance buffer
    size_t plain = 0;     // opaque, casting no shadow
    size_t casting = 0;   // opaque, casting a shadow
    size_t clear = 0;     // see-through, drawn blended after the opaque ones
    GLint edgeFirst = 0;  // first vertex of the shape's edges, as line pairs
    GLsizei edgeCount = 0;
  };
  struct MeshUniforms {
    GLint lightDir, lightColor, ambient, shadowStrength, shadowTexel, cameraPos, fogColor, fog,
        lightMatrix, viewProjection, exposure, shadowDepthRange, normalOffset, fadeOffset;
  };
  // A shadow caster as the map was last drawn with it.
  struct Caster {
    size_t slot;
    glm::mat4 model;
  };
  // A caster's box in the coordinates of the map as drawn (0 to 1): its outline and how near
  // the light it comes.
  struct CasterBounds {
    glm::vec2 lo, hi;
    float nearest;
  };

  // The slot of a shape in the mesh buffer, given one (and the buffer sent again) when the
  // shape is first seen.
  size_t SlotOf(const Mesh& shape);
  void Gather(const std::vector<const MeshRenderer*>& meshes);
  void FitLight(const Light& light);
  // Whether the map as last drawn no longer shows the casters as they are: all of it when the
  // light's view changed, a caster came or went or reaches beyond the map; around the casters
  // that moved by more than a texel otherwise.
  // What of the map must be drawn again: all of it, or the part from `lo` to `hi` (in the
  // map's coordinates; none when empty).
  struct ShadowUpdate {
    bool whole = false;
    glm::vec2 lo{1.0f}, hi{0.0f};
  };
  ShadowUpdate ShadowMapStale();
  glm::vec2 ShadowMargin() const;
  template <class F>
  void ForEachCaster(F&& f) const;
  CasterBounds BoundsInMap(size_t slot, const glm::mat4& model) const;
  void MarkCasterNear();
  void BindInstances(size_t start) const;
  void DrawSky(RenderStats& stats) const;
  bool ViewFilledByAFlatShape() const;
  void DrawMeshes(bool seeThrough, RenderStats& stats) const;
  // Uses the program with the map's taps (`shadowed`) or the one without, and sets its light.
  void SetLighting(bool shadowed) const;
  // The zones where some caster's shadow can fall (under each caster's box, down the light to
  // the lowest receiver), as triangles in the map's coordinates; answers false when the frame
  // is shaded with the map's taps everywhere (no stencil, no map, or a camera inside a zone).
  bool BuildShadowZones();
  // Leaves in the bound framebuffer's stencil, not zero, where the nearest surface drawn lies
  // in a zone; the stencil test stays on.
  void MarkShadowZones(RenderStats& stats);

  ShaderProgram sky_;
  ShaderProgram mesh_;
  ShaderProgram meshLit_;  // the same light where no shadow can fall, without the map's taps
  ShaderProgram outline_;  // the shadow map's depth and the edges' marks
  MeshUniforms meshUniforms_[2]{};  // of mesh_ and meshLit_
  GLint skyTop_ = -1, skyBottom_ = -1, skyInverse_ = -1;
  GLint outlineViewProjection_ = -1, outlineViewport_ = -1, outlineReach_ = -1;
  ShadowMap shadowMap_;
  GlVertexArray vertexArray_;
  GlBuffer meshBuffer_;
  GlBuffer instanceBuffer_;
  // The zones where shadows can fall, as triangles in the map's coordinates.
  GlVertexArray zoneArray_;
  GlBuffer zoneBuffer_;
  size_t zoneCapacity_ = 0;
  std::vector<glm::vec3> zoneVertices_;
  glm::mat4 mapToWorld_{1.0f};
  glm::ivec4 zoneScissor_{0};  // the zones' rectangle on screen: x, y, width, height
  bool shadowZones_ = true;
  uint64_t framesDrawn_ = 0;  // with a shadow map, since the renderer was made
  size_t instanceCapacity_ = 0;
  // Per shape slot. The shapes are kept so that a slot's key is never the address of another.
  std::vector<Mesh> shapes_;
  std::unordered_map<const MeshShape*, size_t> slots_;
  std::vector<MeshVertex> vertices_;  // of every slot, as sent to the mesh buffer
  bool verticesChanged_ = false;
  std::vector<Range> ranges_;
  std::vector<glm::vec3> halfSizes_;  // of each slot's bounding box
  // Of each slot: 1 or -1 for a flat rectangle facing up or down its own y axis, 0 for any
  // other shape. One that fills the whole view hides the sky.
  std::vector<int> flatSides_;
  // The slots in the order the solid meshes are drawn: flat rectangles (a ground) last. What
  // stands on them hides much of them, and the depth test turns those pixels away before they
  // are shaded, where drawn first they would be shaded and then covered.
  std::vector<size_t> solidOrder_;
  bool skyHidden_ = false;
  // Frames drawn with a camera until the sky's program is ready (see Draw).
  int framesBeforeSky_ = 0;
  bool skyReady_ = false;
  std::vector<std::array<std::vector<Instance>, 3>> sorted_;
  std::vector<Instance> upload_;
  // What the shadow map was last drawn from, to tell whether it must be drawn again.
  std::vector<Caster> shadowCasters_;
  bool shadowDrawn_ = false;
  // From the world to the map's coordinates (0 to 1) as it was last drawn; the view of the
  // light this frame would fit (lightMatrix_) may have moved on from it by whole texels.
  glm::mat4 shadowLookup_{1.0f};
  glm::mat4 shadowClip_{1.0f};  // the same view, to the light's clip space
  glm::vec2 fadeOffset_{0.0f};
  // How near the casters come to the light, per block of the map: the pixels that no caster
  // can shadow skip the map's taps.
  GlTexture casterNear_;
  std::vector<float> casterNearTexels_;

  bool hasCamera_ = false;
  bool hasLight_ = false;
  glm::vec3 skyTopColor_{0.0f};
  glm::vec3 skyBottomColor_{0.0f};
  glm::vec2 fog_{0.0f};
  float normalOffset_ = 0.0f;
  float penumbra_ = 0.0f;  // world units a soft shadow edge reaches
  glm::vec2 shadowExtent_{0.0f};
  ViewSetup view_;
  glm::mat4 lightMatrix_{1.0f};
  glm::vec3 lightDirection_{0.0f, -1.0f, 0.0f};
  glm::vec3 lightColor_{1.0f};
  glm::vec3 ambient_{0.5f};
  float shadowStrength_ = 0.0f;
  float shadowDepthRange_ = 1.0f;
  float exposure_ = 1.0f;
};

}  // namespace engine
