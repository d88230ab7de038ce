#pragma once

#include <cstdint>
#include <vector>

#include <GLES3/gl3.h>

namespace engine {

// Uploads a batch of quads (four vertices each) into the bound vertex array's streamed vertex
// buffer. The room for quads doubles whenever a batch outgrows it; the index buffer bound to
// the vertex array then gets two triangles per quad of the new room.
template <class Vertex>
void StreamQuads(GLuint vertexBuffer, size_t& quadCapacity, const std::vector<Vertex>& vertices) {
  const size_t quads = vertices.size() / 4;
  if (quads > quadCapacity) {
    quadCapacity = quads * 2;
    std::vector<uint32_t> index;
    index.reserve(quadCapacity * 6);
    for (uint32_t q = 0; q < quadCapacity; ++q) {
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) index.push_back(q * 4 + k);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index.size() * sizeof(uint32_t)),
                 index.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCapacity * 4 * sizeof(Vertex)),
                 nullptr, GL_STREAM_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                  vertices.data());
}

// Draws the quads last streamed: two triangles each, with the bound vertex array's indices.
inline void DrawStreamedQuads(size_t vertexCount) {
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertexCount / 4 * 6), GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine
