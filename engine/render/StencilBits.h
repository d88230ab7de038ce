#pragma once

#include <GLES3/gl3.h>

namespace engine {

// The world's stencil serves two passes of one frame: while the world is drawn, the low bits
// count how many shadow zones hold each surface; after it, the top bit marks the pixels near
// its edges for smoothing. The world clears all of it as it begins, so the marks need no
// clearing of their own.
constexpr GLuint kShadowZoneBits = 0x7f;
constexpr GLuint kEdgeMarkBit = 0x80;

}  // namespace engine
