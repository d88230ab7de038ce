#include "engine/render/UiShader.h"

namespace engine {

// The shader numbers sprites from 2 in SpriteShape's order.
static_assert(QuadShape(SpriteShape::Star) == UiShape(2));
static_assert(QuadShape(SpriteShape::Smile) == UiShape(12));
static_assert(QuadShape(SpriteShape::Circle) == UiShape(13));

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

// Each sprite answers (shade, coverage) at a point p of a square from -1 to 1, y up.
// Shade 1 is the tint itself, below 1 darker, above 1 toward white.
const char* const kUiFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vLocal;
flat in vec2 vHalf;
in vec4 vColor;
flat in vec2 vParams;
uniform sampler2D uAtlas;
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
// Distance to the edge of the convex polygon a-b-c (counter-clockwise), negative inside.
float Edge(vec2 p, vec2 a, vec2 b) {
  vec2 n = normalize(vec2(b.y - a.y, a.x - b.x));
  return dot(p - a, n);
}
float Triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
  return max(max(Edge(p, a, b), Edge(p, b, c)), Edge(p, c, a));
}
float Star(vec2 p, float r, float inner) {
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float StarShape(vec2 p) { return Star(p - vec2(0.0, -0.06), 0.9, 0.48) - 0.06; }

vec2 StarSprite(vec2 p) {
  float d = StarShape(p);
  // Each arm is folded along its ridge: one half catches the light.
  float a = atan(p.y + 0.06, p.x) - PI * 0.5;
  float offset = mod(a + PI / 5.0, 2.0 * PI / 5.0) - PI / 5.0;
  return vec2(offset < 0.0 ? 0.9 : 1.08, Cover(d));
}
vec2 StarEmptySprite(vec2 p) {
  float d = StarShape(p);
  float ring = Cover(abs(d + 0.07) - 0.07);
  return vec2(1.0, max(ring, Cover(d) * 0.22));
}
vec2 CoinSprite(vec2 p) {
  float r = length(p);
  float shade = 1.0;
  if (r > 0.76) shade = 0.84;
  if (abs(r - 0.56) < 0.05) shade = 0.86;
  float glint = Cover(abs(length(p - vec2(0.1, -0.1)) - 0.62) - 0.05) *
                step(0.0, p.y - p.x * 0.3 - 0.3);
  return vec2(mix(shade, 1.5, glint * 0.8), Cover(r - 0.95));
}
vec2 DiamondSprite(vec2 p) {
  vec2 tl = vec2(-0.52, 0.6), tr = vec2(0.52, 0.6), gl = vec2(-0.95, 0.22), gr = vec2(0.95, 0.22);
  vec2 bottom = vec2(0.0, -0.86);
  float d = max(max(max(p.y - 0.6, Edge(p, tl, gl)), max(Edge(p, gr, tr), Edge(p, gl, bottom))),
                Edge(p, bottom, gr));
  float shade;
  if (p.y > 0.22) {
    shade = abs(p.x) < 0.3 + (0.6 - p.y) * 0.35 ? 1.3 : 1.05;
  } else {
    shade = p.x < p.y * 0.25 ? 0.78 : 0.95;
  }
  return vec2(shade, Cover(d));
}
float Speaker(vec2 p) {
  float body = RoundBox(p - vec2(-0.6, 0.0), vec2(0.18, 0.24), 0.05);
  float cone = max(max(Edge(p, vec2(-0.46, -0.24), vec2(-0.06, -0.62)), -p.x - 0.46),
                   max(p.x + 0.06, Edge(p, vec2(-0.06, 0.62), vec2(-0.46, 0.24))));
  return min(body, cone);
}
vec2 SoundOnSprite(vec2 p) {
  float d = Speaker(p);
  vec2 q = p - vec2(-0.1, 0.0);
  float angle = abs(atan(q.y, q.x));
  float arcs = min(abs(length(q) - 0.45), abs(length(q) - 0.78)) - 0.07;
  arcs = max(arcs, (angle - 0.85) * length(q));
  return vec2(1.0, Cover(min(d, arcs)));
}
vec2 SoundOffSprite(vec2 p) {
  float d = Speaker(p);
  vec2 c = vec2(0.52, 0.0);
  float cross = min(Segment(p, c + vec2(-0.26, -0.26), c + vec2(0.26, 0.26)),
                    Segment(p, c + vec2(-0.26, 0.26), c + vec2(0.26, -0.26))) - 0.08;
  return vec2(1.0, Cover(min(d, cross)));
}
vec2 SettingsSprite(vec2 p) {
  float a = atan(p.y, p.x);
  float teeth = clamp(cos(a * 8.0) * 2.2, -1.0, 1.0);
  float d = length(p) - (0.72 + 0.14 * teeth);
  d = max(d, 0.3 - length(p));
  return vec2(1.0, Cover(d * 0.8));
}
vec2 LeaderboardSprite(vec2 p) {
  float d = RoundBox(p - vec2(-0.6, -0.35), vec2(0.2, 0.4), 0.06);
  d = min(d, RoundBox(p - vec2(0.0, -0.1), vec2(0.2, 0.65), 0.06));
  d = min(d, RoundBox(p - vec2(0.6, -0.5), vec2(0.2, 0.25), 0.06));
  return vec2(1.0, Cover(d));
}
vec2 BackSprite(vec2 p) {
  float d = min(Segment(p, vec2(0.05, 0.55), vec2(-0.5, 0.0)),
                Segment(p, vec2(-0.5, 0.0), vec2(0.05, -0.55)));
  d = min(d, Segment(p, vec2(-0.45, 0.0), vec2(0.6, 0.0)));
  return vec2(1.0, Cover(d - 0.11));
}
vec2 PlaySprite(vec2 p) {
  float d = Triangle(p, vec2(-0.4, -0.62), vec2(0.68, 0.0), vec2(-0.4, 0.62)) - 0.1;
  return vec2(1.0, Cover(d));
}
vec2 SmileSprite(vec2 p) {
  float face = length(p) - 0.95;
  float eyes = min(length(p - vec2(-0.32, 0.25)), length(p - vec2(0.32, 0.25))) - 0.12;
  float mouth = abs(length(p - vec2(0.0, 0.12)) - 0.52) - 0.07;
  mouth = max(mouth, p.y + 0.1);
  float feature = Cover(min(eyes, mouth));
  return vec2(mix(1.0, 0.3, feature), Cover(face));
}

vec2 Sprite(int shape, vec2 p) {
  if (shape == 2) return StarSprite(p);
  if (shape == 3) return StarEmptySprite(p);
  if (shape == 4) return CoinSprite(p);
  if (shape == 5) return DiamondSprite(p);
  if (shape == 6) return SoundOnSprite(p);
  if (shape == 7) return SoundOffSprite(p);
  if (shape == 8) return SettingsSprite(p);
  if (shape == 9) return LeaderboardSprite(p);
  if (shape == 10) return BackSprite(p);
  if (shape == 11) return PlaySprite(p);
  if (shape == 12) return SmileSprite(p);
  return vec2(1.0, Cover(length(p) - 0.95));
}

void main() {
  int shape = int(vParams.x + 0.5);
  vec4 color = vColor;
  if (shape == 0) {
    color.a *= Cover(RoundBox(vLocal, vHalf, min(vParams.y, min(vHalf.x, vHalf.y))));
  } else if (shape == 1) {
    color.a *= texture(uAtlas, vLocal).r;
  } else {
    vec2 s = Sprite(shape, vLocal / max(min(vHalf.x, vHalf.y), 1e-4));
    color.rgb = s.x <= 1.0 ? color.rgb * s.x : mix(color.rgb, vec3(1.0), s.x - 1.0);
    color.a *= s.y;
  }
  if (color.a <= 0.002) discard;
  fragColor = color;
}
)";

}  // namespace engine
