#include "engine/render/ShaderProgram.h"

#include <stdexcept>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  return std::string(log.data());
}

GLuint Compile(GLenum stage, std::string_view name, std::string_view source) {
  const GLuint shader = glCreateShader(stage);
  const GLchar* text = source.data();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error("shader \"" + std::string(name) + "\" (" +
                             (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             ") does not compile: " + log);
  }
  return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view name, std::string_view vertexSource,
                             std::string_view fragmentSource) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, name, vertexSource);
  GLuint fs = 0;
  try {
    fs = Compile(GL_FRAGMENT_SHADER, name, fragmentSource);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  GlProgram program(glCreateProgram());
  glAttachShader(program.get(), vs);
  glAttachShader(program.get(), fs);
  glLinkProgram(program.get());
  // An attached stage is only flagged for deletion and lives as long as the program does,
  // compiled form and all: detached, it really goes.
  glDetachShader(program.get(), vs);
  glDetachShader(program.get(), fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    throw std::runtime_error("shader \"" + std::string(name) +
                             "\" does not link: " + InfoLog(program.get(), true));
  }
  program_ = std::move(program);
}

void ShaderProgram::ReleaseCompiler() {
  glReleaseShaderCompiler();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void ShaderProgram::Use() const {
  glUseProgram(program_.get());
}

GLint ShaderProgram::Uniform(const char* name) const {
  return glGetUniformLocation(program_.get(), name);
}

}  // namespace engine
