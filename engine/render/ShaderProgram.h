#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"

namespace engine {

// A linked vertex + fragment shader pair. Building throws std::runtime_error with the
// compiler's log, naming the shader, so a broken shader stops the game at start-up.
// Where a folder for linked programs is set and the driver offers program binaries, a program
// once linked is kept there and loaded from it on the next launch instead of being compiled;
// a binary the driver refuses (a new driver, a damaged file) is compiled anew and replaced.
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

  // Where linked programs are kept from launch to launch; empty (the default) keeps none.
  static void set_binaryFolder(std::filesystem::path folder);
  // How the last program built came to be: loaded from a kept binary, or compiled.
  static bool lastLoadedFromBinary();

 private:
  bool LoadBinary(const std::filesystem::path& file);
  void SaveBinary(const std::filesystem::path& file) const;

  GlProgram program_;
};

}  // namespace engine
