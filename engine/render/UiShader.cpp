/*
 * Packs sprite parts into table rows and holds the two shaders that draw the UI's quads. The
 * vertex shader places a quad on the canvas and passes its parameters on; the fragment shader
 * picks a rounded rectangle, an atlas glyph or a sprite from the first of them. For a sprite it
 * goes through the rows in order: a part of mode 0 adds coverage and sets the shade, mode 1
 * changes only the shade, and other modes cut coverage away, so the order of parts matters.
 * EncodePart and the shader's Texel reads must agree on the layout.
 */
#include "engine/render/UiShader.h"

namespace engine {

// The shader's table holds this many vectors.
static_assert(kShapeTableRows * kShapeTexels == 1000);

// Fills the five vectors the shader finds at row * 5 + k, so row 3 occupies entries 15 to 19.
// Whole numbers travel as floats, and the shader adds 0.5 before truncating the kind, mode and
// corner count back to integers. Changing the number of vectors means changing kShapeTexels, the
// factor 5 in Texel and the table's length together.
std::array<glm::vec4, kShapeTexels> EncodePart(const ShapePart& part) {
  const auto& v = part.values;
  // The second vector shapes the part's distance. The count is the number of tips for kind 2 and
  // of corners for kind 3, whose six possible corners use up all twelve values. Rounding is
  // subtracted from the distance, which moves the edge outward. An outline above zero then keeps
  // only a band inside that edge: with 0.2, the distance is 0 at the edge, -0.1 at a depth of 0.1
  // and 0 again at a depth of 0.2.
  return {glm::vec4(static_cast<float>(part.kind), static_cast<float>(part.style.mode),
                    part.style.shade, part.style.opacity),
          glm::vec4(part.style.outline, static_cast<float>(part.count), part.rounding, 0.0f),
          glm::vec4(v[0], v[1], v[2], v[3]), glm::vec4(v[4], v[5], v[6], v[7]),
          glm::vec4(v[8], v[9], v[10], v[11])};
}

// Maps canvas units, with the origin at the bottom left, to clip space: on a 1280 by 720 canvas,
// the point (960, 180) lands at (0.5, -0.5). The division needs a canvas size above zero, which
// UiRenderer::Prepare checks before it gathers quads. vLocal is interpolated to tell each pixel
// where it lies in the shape, while vHalf and vParams are flat so that the shape number and part
// count arrive unchanged.
const char* const kUiVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aParams;
uniform vec2 uCanvasSize;
out vec2 vLocal;
flat out vec2 vHalf;
out vec4 vColor;
flat out vec2 vParams;
void main() {
  vLocal = aLocal;
  vHalf = aHalf;
  vColor = aColor;
  vParams = aParams;
  gl_Position = vec4(aPosition / uCanvasSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A sprite is drawn part by part from the shape table (see EncodePart); each part's signed
// distance, smoothed over a pixel, gives its coverage. The result is (shade, coverage) at a
// point p of the square from -1 to 1, y up: shade 1 is the tint itself, below 1 darker, above
// 1 toward white. The distances are those of SpriteShape's own, which tests sample.
const char* const kUiFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vLocal;
flat in vec2 vHalf;
in vec4 vColor;
flat in vec2 vParams;
uniform sampler2D uAtlas;
layout(std140) uniform Shapes {
  vec4 uShapeTable[1000];
};
out vec4 fragColor;

const float PI = 3.14159265;

float Cover(float d) {
  float w = max(fwidth(d), 1e-5);
  return clamp(0.5 - d / w, 0.0, 1.0);
}
float Box(vec2 p, vec2 b) {
  vec2 q = abs(p) - b;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}
float RoundBox(vec2 p, vec2 b, float r) { return Box(p, b - r) - r; }
float Segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
// Distance outside the line a-b of a counter-clockwise polygon, negative inside.
float Edge(vec2 p, vec2 a, vec2 b) {
  vec2 n = normalize(vec2(b.y - a.y, a.x - b.x));
  return dot(p - a, n);
}
float Polygon(vec2 p, vec4 a, vec4 b, vec4 c, int count) {
  vec2 corners[6] = vec2[6](a.xy, a.zw, b.xy, b.zw, c.xy, c.zw);
  float d = -1e9;
  for (int i = 0; i < count; ++i) d = max(d, Edge(p, corners[i], corners[(i + 1) % count]));
  return d;
}
// Folded into one half tip (the tip up), then the distance to the edge toward the inner corner.
float Star(vec2 p, float tips, float r, float inner) {
  float halfTip = PI / tips;
  float f = mod(atan(p.x, p.y) + halfTip, 2.0 * halfTip) - halfTip;
  float l = length(p);
  vec2 q = vec2(l * sin(abs(f)), l * cos(f));
  vec2 tip = vec2(0.0, r);
  vec2 e = inner * r * vec2(sin(halfTip), cos(halfTip)) - tip;
  vec2 t = q - tip;
  float h = clamp(dot(t, e) / dot(e, e), 0.0, 1.0);
  return length(t - e * h) * (t.y * e.x - t.x * e.y < 0.0 ? -1.0 : 1.0);
}
float Arc(vec2 p, vec2 c, float r, float w, float direction, float halfAngle) {
  vec2 q = p - c;
  float band = abs(length(q) - r) - w;
  float off = mod(atan(q.y, q.x) - direction + PI, 2.0 * PI) - PI;
  return max(band, (abs(off) - halfAngle) * length(q));
}
vec4 Texel(int row, int k) { return uShapeTable[row * 5 + k]; }
// Reads only the texels the part's kind uses.
float PartDistance(int kind, vec2 p, int row, vec4 form) {
  vec4 a = Texel(row, 2);
  float d;
  if (kind == 0) d = length(p - a.xy) - a.z;
  else if (kind == 1) d = abs(length(p - a.xy) - a.z) - a.w;
  else if (kind == 2) d = Star(p - a.xy, form.y, a.z, a.w);
  else if (kind == 3) d = Polygon(p, a, Texel(row, 3), Texel(row, 4), int(form.y + 0.5));
  else if (kind == 4) d = RoundBox(p - a.xy, a.zw, Texel(row, 3).x);
  else if (kind == 5) d = Segment(p, a.xy, a.zw) - Texel(row, 3).x;
  else {
    vec4 b = Texel(row, 3);
    d = Arc(p, a.xy, a.z, a.w, b.x, b.y);
  }
  d -= form.z;
  float band = form.x * 0.5;
  return band > 0.0 ? abs(d + band) - band : d;
}
vec2 Sprite(int first, int count, vec2 p) {
  float shade = 1.0;
  float cover = 0.0;
  for (int i = 0; i < count; ++i) {
    int row = first + i;
    vec4 head = Texel(row, 0);
    float k = Cover(PartDistance(int(head.x + 0.5), p, row, Texel(row, 1)));
    int mode = int(head.y + 0.5);
    if (mode == 0) {
      shade = mix(shade, head.z, k);
      cover = max(cover, k * head.w);
    } else if (mode == 1) {
      shade = mix(shade, head.z, k * head.w);
    } else {
      cover *= 1.0 - k;
    }
  }
  return vec2(shade, cover);
}

void main() {
  int shape = int(vParams.x + 0.5);
  vec4 color = vColor;
  if (shape == 0) {
    color.a *= Cover(RoundBox(vLocal, vHalf, min(vParams.y, min(vHalf.x, vHalf.y))));
  } else if (shape == 1) {
    color.a *= texture(uAtlas, vLocal).r;
  } else {
    vec2 p = vLocal / max(min(vHalf.x, vHalf.y), 1e-4);
    vec2 s = Sprite(shape - 2, int(vParams.y + 0.5), p);
    color.rgb = s.x <= 1.0 ? color.rgb * s.x : mix(color.rgb, vec3(1.0), s.x - 1.0);
    color.a *= s.y;
  }
  if (color.a <= 0.002) discard;
  fragColor = color;
}
)";

}  // namespace engine
