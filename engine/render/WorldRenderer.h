#pragma once

#include <array>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderStats.h"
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
class WorldRenderer {
 public:
  WorldRenderer();

  // Draws into the bound framebuffer. Without a camera only the default sky is drawn.
  void Draw(const std::vector<const MeshRenderer*>& meshes, const Camera* camera,
            const Light* light, glm::ivec2 viewport, RenderStats& stats);
  const ViewSetup& lastView() const { return view_; }

 private:
  struct Instance {
    glm::mat4 model;
    glm::vec4 normal[3];  // columns of the inverse transpose, for scaled and squashed shapes
    glm::vec4 color;
    glm::vec4 topColor;
    glm::vec4 flags;  // x: receives shadows
  };
  struct Range {
    GLint first = 0;     // first vertex of the shape in the mesh buffer
    GLsizei count = 0;   // vertices of the shape
    size_t start = 0;    // first instance of the shape in this frame's instance buffer
    size_t plain = 0;    // opaque, casting no shadow
    size_t casting = 0;  // opaque, casting a shadow
    size_t clear = 0;    // see-through, drawn blended after the opaque ones
  };

  // The slot of a shape in the mesh buffer, given one (and the buffer sent again) when the
  // shape is first seen.
  size_t SlotOf(const Mesh& shape);
  void Gather(const std::vector<const MeshRenderer*>& meshes);
  void BindInstances(size_t start) const;
  void DrawShadows(RenderStats& stats) const;
  void DrawSky(const Camera* camera, RenderStats& stats) const;
  void DrawMeshes(bool seeThrough, RenderStats& stats) const;
  void SetLighting(const ShaderProgram& program, const Camera& camera) const;

  ShaderProgram sky_;
  ShaderProgram mesh_;
  ShaderProgram depth_;
  ShadowMap shadowMap_;
  GlVertexArray vertexArray_;
  GlBuffer meshBuffer_;
  GlBuffer instanceBuffer_;
  size_t instanceCapacity_ = 0;
  // Per shape slot. The shapes are kept so that a slot's key is never the address of another.
  std::vector<Mesh> shapes_;
  std::unordered_map<const MeshShape*, size_t> slots_;
  std::vector<MeshVertex> vertices_;  // of every slot, as sent to the mesh buffer
  bool verticesChanged_ = false;
  std::vector<Range> ranges_;
  std::vector<std::array<std::vector<Instance>, 3>> sorted_;
  std::vector<Instance> upload_;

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
