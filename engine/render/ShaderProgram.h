#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"

namespace engine {

// A linked vertex + fragment shader pair. Building throws std::runtime_error with the
// compiler's log, naming the shader, so a broken shader stops the game at start-up.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ShaderProgram(std::string_view name, std::string_view vertexSource,
                std::string_view fragmentSource);

  GLuint id() const { return program_.get(); }
  void Use() const;
  // -1 when the uniform does not exist (or was optimised away); setting it is then a no-op.
  GLint Uniform(const char* name) const;

  // Once every program is built: the compiler's built-in function library (a few MiB with the
  // software driver) is freed and its pages go back to the system. A later compile rebuilds
  // it, so calling this early only costs time.
  static void ReleaseCompiler();

 private:
  GlProgram program_;
};

}  // namespace engine
