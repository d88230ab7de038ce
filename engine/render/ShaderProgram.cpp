/*
 * Builds linked programs from vertex and fragment sources, going round the compiler when it can.
 * The constructor asks BinaryFile for a path; an empty path means nothing is kept, otherwise
 * LoadBinary tries the file first. If that fails, both stages are compiled and linked, and
 * SaveBinary stores the result for the next launch. The folder and the loaded-or-compiled flag are
 * shared by all programs without a lock, so the folder has to be set before the first program is
 * built.
 */
#include "engine/render/ShaderProgram.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {

// GL counts the terminating zero in the length and reports 0 when there is no log. The buffer
// therefore holds at least one zeroed byte, and an absent log comes back as an empty string.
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

// Returns a shader object that the caller has to delete; on failure it is deleted here before the
// throw. The length is passed along because a string_view need not end in a zero.
GLuint Compile(GLenum stage, std::string_view name, std::string_view source) {
  const GLuint shader = glCreateShader(stage);
  const GLchar* text = source.data();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log belongs to the shader object, so it is read before the delete.
    const std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error("shader \"" + std::string(name) + "\" (" +
                             (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             ") does not compile: " + log);
  }
  return shader;
}

std::filesystem::path gBinaryFolder;
bool gLastLoaded = false;
// "TSPB", then the driver's binary format and the binary.
constexpr char kMagic[4] = {'T', 'S', 'P', 'B'};

// FNV-1a, which can be chained: passing an earlier result as `h` continues it, so Fnv("b",
// Fnv("a")) equals Fnv("ab"). The cast keeps bytes above 0x7F from being sign-extended into the
// upper half of the hash.
uint64_t Fnv(std::string_view text, uint64_t h = 14695981039346656037ull) {
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// glGetString gives null on an error; that becomes an empty view, which leaves the hash as it was.
std::string_view GlString(GLenum which) {
  const auto* s = reinterpret_cast<const char*>(glGetString(which));
  return s ? std::string_view(s) : std::string_view();
}

bool DriverOffersBinaries() {
#if defined(__EMSCRIPTEN__)
  return false;  // WebGL has no program binaries
#else
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
#endif
}

// One file per program, named after it and after everything its binary depends on: both
// sources and the driver that linked it.
std::filesystem::path BinaryFile(std::string_view name, std::string_view vertexSource,
                                 std::string_view fragmentSource) {
  if (gBinaryFolder.empty() || !DriverOffersBinaries()) return {};
  uint64_t h = Fnv(vertexSource);
  // The newline keeps the border between the sources in the hash: "ab" with "c" is hashed as
  // "ab\nc", "a" with "bc" as "a\nbc".
  h = Fnv(fragmentSource, Fnv("\n", h));
  h = Fnv(GlString(GL_RENDERER), h);
  h = Fnv(GlString(GL_VERSION), h);
  std::string file;
  // A name such as "ui/blur" becomes "ui-blur", so it cannot add a folder to the path. Names that
  // fold together are still told apart by the hash when their sources differ.
  for (const char c : name) file.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '-');
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return gBinaryFolder / (file + "-" + hex + ".bin");
}

}  // namespace

void ShaderProgram::set_binaryFolder(std::filesystem::path folder) {
  gBinaryFolder = std::move(folder);
}

bool ShaderProgram::lastLoadedFromBinary() {
  return gLastLoaded;
}

// Reads what SaveBinary writes: four magic bytes, the format as a 32-bit number in the machine's
// byte order, then the binary up to the end of the file. Any failure returns false with program_
// untouched, and the constructor goes on to compile.
bool ShaderProgram::LoadBinary(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char magic[4] = {};
  uint32_t format = 0;
  in.read(magic, sizeof magic);
  in.read(reinterpret_cast<char*>(&format), sizeof format);
  if (!in || std::memcmp(magic, kMagic, sizeof magic) != 0) return false;
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) return false;
  GlProgram program(glCreateProgram());
  glProgramBinary(program.get(), format, data.data(), static_cast<GLsizei>(data.size()));
  GLint ok = GL_FALSE;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  // A driver that refuses the binary says so here, and may leave an error behind.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (ok != GL_TRUE) return false;
  program_ = std::move(program);
  return true;
}

// Saving is optional: each failure just returns, since the program is already linked and usable.
void ShaderProgram::SaveBinary(const std::filesystem::path& file) const {
  GLint length = 0;
  glGetProgramiv(program_.get(), GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> data(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program_.get(), length, &written, &format, data.data());
  if (written <= 0) return;
  // Written whole under another name first: a launch cut short never leaves half a file.
  std::error_code ec;
  // An error here is not checked, because opening the file below then fails and the stream test
  // catches it.
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path partial = file.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    const auto stored = static_cast<uint32_t>(format);
    out.write(kMagic, sizeof kMagic);
    out.write(reinterpret_cast<const char*>(&stored), sizeof stored);
    out.write(data.data(), written);
    if (!out) {
      // Closed before the removal, as Windows does not delete a file that is still open.
      out.close();
      std::filesystem::remove(partial, ec);
      return;
    }
  }
  // The block has closed the stream by now. The rename replaces an older file of the same name,
  // such as one the driver refused.
  std::filesystem::rename(partial, file, ec);
  if (ec) std::filesystem::remove(partial, ec);
}

ShaderProgram::ShaderProgram(std::string_view name, std::string_view vertexSource,
                             std::string_view fragmentSource) {
  const std::filesystem::path binary = BinaryFile(name, vertexSource, fragmentSource);
  // Set before any compiling, so the flag reads false even when the build below throws.
  gLastLoaded = !binary.empty() && LoadBinary(binary);
  if (gLastLoaded) return;
  const GLuint vs = Compile(GL_VERTEX_SHADER, name, vertexSource);
  GLuint fs = 0;
  // `vs` is a bare GL name without an owner, so it has to be deleted by hand if the second stage
  // throws.
  try {
    fs = Compile(GL_FRAGMENT_SHADER, name, fragmentSource);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  GlProgram program(glCreateProgram());
  glAttachShader(program.get(), vs);
  glAttachShader(program.get(), fs);
  // The hint only affects a later link, so it has to come before glLinkProgram.
  if (!binary.empty())
    glProgramParameteri(program.get(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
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
  // SaveBinary reads program_, so the move comes first.
  program_ = std::move(program);
  if (!binary.empty()) SaveBinary(binary);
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

// Asks the driver by name on each call. The location belongs to this linked program and means
// nothing for another one.
GLint ShaderProgram::Uniform(const char* name) const {
  return glGetUniformLocation(program_.get(), name);
}

}  // namespace engine
