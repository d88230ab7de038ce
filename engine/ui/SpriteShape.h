#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

// How a part joins the picture drawn before it.
enum class ShapeMode : uint8_t {
  Fill,   // adds its area to the picture, in its own shade
  Paint,  // shades the picture inside its area; adds no area
  Cut,    // takes its area away from the picture
};

struct ShapeStyle {
  ShapeMode mode = ShapeMode::Fill;
  // 1 is the image's tint itself; below 1 darker (0 black), above 1 toward white (2 white).
  float shade = 1.0f;
  float opacity = 1.0f;  // of a Fill's area, or of a Paint's shade
  float outline = 0.0f;  // above 0: only a band this wide inside the part's edge
};

enum class ShapeKind : uint8_t { Disc, Ring, Star, Polygon, RoundBox, Segment, Arc };

// One primitive of a sprite. Its numbers, by kind (angles in radians, from +x toward +y):
//   Disc      centre, radius
//   Ring      centre, radius of the band's middle, half its width
//   Star      centre, tip radius, inner corners' radius as a fraction of it, rounding; `count`
//   tips,
//             one pointing up
//   Polygon   `count` corners (convex, at most kMaxCorners), rounding
//   RoundBox  centre, half size, corner radius
//   Segment   two ends, half the stroke's width (round caps)
//   Arc       centre, radius, half the stroke's width, direction of its middle, half its angle
struct ShapePart {
  static constexpr int kMaxCorners = 6;

  ShapeKind kind = ShapeKind::Disc;
  ShapeStyle style;
  int count = 0;
  std::array<float, 2 * kMaxCorners> values{};
  float rounding = 0.0f;  // the part grows by this all round (a polygon keeps pointed corners)
};

// A picture the UI can show on an image, drawn from primitives in order on a square from -1
// to 1 (y up) that fits the image's shorter side. The renderer draws it from signed distances,
// so it stays crisp at every size and takes its colour from the image's tint. Content
// composes its own pictures and names them (UiSystem::RegisterSprite). The same rules drawn
// without smoothing answer At, for tests and for hit tests.
class SpriteShape {
 public:
  SpriteShape& Disc(glm::vec2 centre, float radius, ShapeStyle style = {});
  SpriteShape& Ring(glm::vec2 centre, float radius, float halfWidth, ShapeStyle style = {});
  SpriteShape& Star(glm::vec2 centre, int tips, float radius, float innerRatio, float rounding,
                    ShapeStyle style = {});
  // Corners in either winding; more than kMaxCorners are refused (the part is left out).
  SpriteShape& Polygon(std::initializer_list<glm::vec2> corners, float rounding = 0.0f,
                       ShapeStyle style = {});
  SpriteShape& Polygon(const std::vector<glm::vec2>& corners, float rounding = 0.0f,
                       ShapeStyle style = {});
  SpriteShape& RoundBox(glm::vec2 centre, glm::vec2 halfSize, float radius, ShapeStyle style = {});
  SpriteShape& Segment(glm::vec2 from, glm::vec2 to, float halfWidth, ShapeStyle style = {});
  SpriteShape& Arc(glm::vec2 centre, float radius, float halfWidth, float direction,
                   float halfAngle, ShapeStyle style = {});

  const std::vector<ShapePart>& parts() const { return parts_; }

  struct Sample {
    float coverage = 0.0f;  // 0 outside, 1 inside (times a Fill's opacity)
    float shade = 1.0f;
  };
  Sample At(glm::vec2 point) const;

 private:
  std::vector<ShapePart> parts_;
};

// Signed distance from `point` to the part's edge, negative inside (its outline band applied).
float PartDistance(const ShapePart& part, glm::vec2 point);

}  // namespace engine
