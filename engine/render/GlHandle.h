/*
 * Wraps each kind of GL object name in an owning type that deletes the name when the owner goes
 * away. The delete function is a template argument, so a texture handle and a buffer handle are
 * different types and cannot be swapped by mistake. The Make functions generate a name and pass it
 * straight to a handle; an id of 0 means that nothing is owned.
 */
#pragma once

#include <utility>

#include <GLES3/gl3.h>

namespace engine {

// Owns one OpenGL object name. Move-only, so each piece of GPU memory has exactly one owner;
// it must be destroyed while its context is still current.
template <void (*Delete)(GLuint)>
class GlHandle {
 public:
  GlHandle() = default;
  // Takes over `id`, which must have no other owner or it would be deleted twice.
  explicit GlHandle(GLuint id) : id_(id) {}
  GlHandle(GlHandle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GlHandle& operator=(GlHandle&& other) noexcept {
    // Without this check a self-move would delete the object and leave the handle at 0.
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  GlHandle(const GlHandle&) = delete;
  GlHandle& operator=(const GlHandle&) = delete;
  ~GlHandle() { reset(); }

  GLuint get() const { return id_; }
  void reset() {
    if (id_ != 0) Delete(id_);
    // Zeroing the id makes a second reset, or the destructor after it, do nothing.
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

namespace gl_detail {
// These wrappers give the delete calls, most of which take a count and an array, the one signature
// GlHandle accepts.
inline void DeleteBuffer(GLuint id) {
  glDeleteBuffers(1, &id);
}
inline void DeleteVertexArray(GLuint id) {
  glDeleteVertexArrays(1, &id);
}
inline void DeleteTexture(GLuint id) {
  glDeleteTextures(1, &id);
}
inline void DeleteFramebuffer(GLuint id) {
  glDeleteFramebuffers(1, &id);
}
inline void DeleteProgram(GLuint id) {
  glDeleteProgram(id);
}
inline void DeleteRenderbuffer(GLuint id) {
  glDeleteRenderbuffers(1, &id);
}
inline void DeleteSampler(GLuint id) {
  glDeleteSamplers(1, &id);
}
}  // namespace gl_detail

using GlBuffer = GlHandle<&gl_detail::DeleteBuffer>;
using GlVertexArray = GlHandle<&gl_detail::DeleteVertexArray>;
using GlTexture = GlHandle<&gl_detail::DeleteTexture>;
using GlFramebuffer = GlHandle<&gl_detail::DeleteFramebuffer>;
using GlProgram = GlHandle<&gl_detail::DeleteProgram>;
using GlSampler = GlHandle<&gl_detail::DeleteSampler>;
using GlRenderbuffer = GlHandle<&gl_detail::DeleteRenderbuffer>;

inline GlBuffer MakeBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return GlBuffer(id);
}
inline GlVertexArray MakeVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return GlVertexArray(id);
}
// Only the name exists so far: the texture gets its type when first bound, and its storage after
// that.
inline GlTexture MakeTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return GlTexture(id);
}
inline GlRenderbuffer MakeRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return GlRenderbuffer(id);
}
inline GlSampler MakeSampler() {
  GLuint id = 0;
  glGenSamplers(1, &id);
  return GlSampler(id);
}
inline GlFramebuffer MakeFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return GlFramebuffer(id);
}

}  // namespace engine
