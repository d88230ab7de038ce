/*
 * Checks the engine's UI by building small object trees in a test world and comparing corners, hit
 * lists, click counts and positions with numbers worked out by hand. The expected values rest on a
 * canvas of 1080 x 1920 units with its origin at the lower left, so its centre is (540, 960).
 * Pointer input and row layout take effect when the engine ticks, so those tests queue input or
 * set up objects first, tick, and then look. Corners, raycasts and direct button clicks are read
 * without a tick. The larger tables build a fresh world for each case, so one case's changes can't
 * reach the next.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/UiTestWorld.h"

namespace engine {
namespace {

using testing::RectPlace;
using testing::UiTestWorld;

// Keeps the order of the input, so comparing the result also checks which object lies on top. Null
// entries are not allowed, as each pointer is dereferenced.
std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
  std::vector<std::string> names;
  for (const GameObject* o : objects) names.push_back(o->name());
  return names;
}

// Compares within a thousandth of a unit, since positions pass through float maths. A failure is
// reported at the lines in here, so table tests set a SCOPED_TRACE to show which case it came
// from.
void ExpectVec(glm::vec2 actual, glm::vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// One child placement. min and max are offsets from the parent's pivot point after scaling, while
// rectSize is the child's own size before scaling: under the doubled parent a 50 x 50 child covers
// 100 x 100, from 700 to 800.
struct CornerCase {
  const char* name;
  float parentScale;  // the parent sits at the canvas centre, 400 x 400, pivot at its lower left
  RectPlace child;
  glm::vec2 min, max;
  glm::vec2 rectSize;
};

// The pivot point lies at the anchor plus the position, and the rectangle is laid around it by
// pivot times size. For the pivot outside the rectangle: anchor x 400, pivot 2, width 50, so the
// left edge is 400 - 2 * 50 = 300. With spread anchors, size is added to the anchor span: 400 - 40
// = 360 wide, centred at 200, which leaves margins of 20.
TEST(RectTransformTest, AnchorsAndPivotGiveWorldCorners) {
  const std::vector<CornerCase> cases = {
      {"centred", 1.0f, {.position = {0, 0}}, {150, 150}, {250, 250}, {100, 100}},
      {"top-left corner",
       1.0f,
       {.anchorMin = {0, 1},
        .anchorMax = {0, 1},
        .pivot = {0, 1},
        .size = {120, 50},
        .position = {10, -20}},
       {10, 330},
       {130, 380},
       {120, 50}},
      {"stretched with margins",
       1.0f,
       {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-40, -20}},
       {20, 10},
       {380, 390},
       {360, 380}},
      {"bottom-right, pivot outside",
       1.0f,
       {.anchorMin = {1, 0},
        .anchorMax = {1, 0},
        .pivot = {2, 0},
        .size = {50, 50},
        .position = {0, 5}},
       {300, 5},
       {350, 55},
       {50, 50}},
      {"top-right under a doubled parent",
       2.0f,
       {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .size = {50, 50}},
       {700, 700},
       {800, 800},
       {50, 50}},
  };
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestWorld w;
    RectTransform& parent = w.AddRect("Parent", *w.canvas, {.pivot = {0, 0}, .size = {400, 400}});
    // The parent's pivot is its lower left corner, so scaling grows it up and to the right and
    // leaves the origin used below in place.
    parent.transform().set_localScale(glm::vec3(c.parentScale));
    RectTransform& child = w.AddRect("Child", parent.gameObject(), c.child);

    glm::vec2 min, max;
    child.GetWorldCorners(min, max);
    const glm::vec2 origin(540, 960);  // the parent's pivot point in canvas units
    ExpectVec(min, origin + c.min);
    ExpectVec(max, origin + c.max);
    ExpectVec(child.rectSize(), c.rectSize);
    ExpectVec(child.anchoredPosition(), c.child.position);
    // The lower left corner counts as inside; a point one unit to the right of the upper right
    // corner does not.
    EXPECT_TRUE(child.ContainsWorldPoint(origin + c.min));
    EXPECT_FALSE(child.ContainsWorldPoint(origin + c.max + glm::vec2(1, 0)));
  }
}

TEST(RectTransformTest, TransformMovesTheElementAndItsAnchoredPosition) {
  UiTestWorld w;
  RectTransform& rect = w.AddRect("Label", *w.canvas, {.position = {10, 20}});
  // The anchor is the canvas centre, so (540, 960) + (10, 20) gives (550, 980). Moving the
  // transform to (600, 1000) must then read back as an offset of (60, 40) from the same anchor.
  ExpectVec(glm::vec2(rect.transform().position()), {550, 980});
  rect.transform().set_position({600, 1000, 0});
  ExpectVec(rect.anchoredPosition(), {60, 40});
}

// Canvas
// ├ Panel  full-screen image
// ├ Label  a text that nothing listens to, left of centre
// ├ Outer  canvas group, stretched
// │ └ Inner  canvas group, stretched
// │   └ Deep  image at the centre
// ├ Hidden  inactive
// │ └ UnderHidden  image right of centre
// └ Decor  image right of centre that takes no hits
struct HitWorld : UiTestWorld {
  // Creation order matters: siblings added later lie on top, so Deep, inside Outer, comes before
  // Panel in the hit lists. Label spans x 140 to 340. UnderHidden and Decor share the spot at x
  // 840, which lets one point test both the inactive parent and the image that takes no hits.
  HitWorld() {
    AddImage("Panel", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}});
    label = &AddRect("Label", *canvas, {.size = {200, 100}, .position = {-300, 0}})
                 .gameObject()
                 .AddComponent<Text>();
    const RectPlace stretched{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}};
    GameObject& outerObject = AddRect("Outer", *canvas, stretched).gameObject();
    outer = &outerObject.AddComponent<CanvasGroup>();
    GameObject& innerObject = AddRect("Inner", outerObject, stretched).gameObject();
    inner = &innerObject.AddComponent<CanvasGroup>();
    deep = &AddImage("Deep", innerObject, {.position = {0, 0}});
    hidden = &AddRect("Hidden", *canvas, stretched).gameObject();
    AddImage("UnderHidden", *hidden, {.position = {300, 0}});
    hidden->SetActive(false);
    AddImage("Decor", {.position = {300, 0}}).GetComponent<Image>()->raycastTarget = false;
  }
  // Handles for the cases' setup functions, set by the constructor. They don't own what they point
  // to and are of use only while this world lives.
  Text* label;
  CanvasGroup* outer;
  CanvasGroup* inner;
  GameObject* deep;
  GameObject* hidden;
};

// setup changes a freshly built HitWorld before the raycast at point, which is in canvas units.
struct HitCase {
  const char* name;
  std::function<void(HitWorld&)> setup;
  glm::vec2 point;
  std::vector<std::string> expected;  // topmost first
};

TEST(UiSystemTest, RaycastAllFindsWhatTakesHitsTopmostFirst) {
  // The points match the 300 unit offsets in HitWorld: 540 - 300 = 240 for Label and 540 + 300 =
  // 840 for UnderHidden and Decor.
  const glm::vec2 centre(540, 960), left(240, 960), right(840, 960);
  const auto none = [](HitWorld&) {};
  const std::vector<HitCase> cases = {
      {"nested element over the panel", none, centre, {"Deep", "Panel"}},
      {"corner of an element counts", none, {490, 910}, {"Deep", "Panel"}},
      {"a text that does nothing still takes hits", none, left, {"Label", "Panel"}},
      {"text without raycast target",
       [](HitWorld& w) { w.label->raycastTarget = false; },
       left,
       {"Panel"}},
      {"inactive parent and non-target image", none, right, {"Panel"}},
      {"activated parent",
       [](HitWorld& w) { w.hidden->SetActive(true); },
       right,
       {"UnderHidden", "Panel"}},
      {"inactive element", [](HitWorld& w) { w.deep->SetActive(false); }, centre, {"Panel"}},
      {"disabled image",
       [](HitWorld& w) { w.deep->GetComponent<Image>()->set_enabled(false); },
       centre,
       {"Panel"}},
      {"outer group stops hits",
       [](HitWorld& w) { w.outer->blocksRaycasts = false; },
       centre,
       {"Panel"}},
      {"inner group stops hits",
       [](HitWorld& w) { w.inner->blocksRaycasts = false; },
       centre,
       {"Panel"}},
      {"a blocking inner group cannot undo the outer one",
       [](HitWorld& w) {
         // One enabled group that lets hits through is enough to take Deep out of the list,
         // whatever a group further down says.
         w.outer->blocksRaycasts = false;
         w.inner->blocksRaycasts = true;
       },
       centre,
       {"Panel"}},
      {"a disabled group has no say",
       [](HitWorld& w) {
         // The flag alone would hide Deep from hits, as in the inner group case above; switching
         // the component off makes the flag count for nothing.
         w.inner->blocksRaycasts = false;
         w.inner->set_enabled(false);
       },
       centre,
       {"Deep", "Panel"}},
      {"an invisible group still takes hits",
       [](HitWorld& w) { w.outer->alpha = 0.0f; },
       centre,
       {"Deep", "Panel"}},
      {"outside the canvas", none, {-5, 960}, {}},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    HitWorld w;
    c.setup(w);
    EXPECT_EQ(Names(w.engine.ui().RaycastAll(c.point)), c.expected);
  }
}

// The overlay is created in the active scene and then made persistent. Both images cover the
// canvas centre, so the order of the two names shows which canvas lies on top.
TEST(UiSystemTest, PersistentCanvasLiesOverTheActiveScene) {
  UiTestWorld w;
  w.AddImage("SceneImage", {});
  GameObject& overlay = w.scene().CreateObject("Overlay");
  overlay.AddComponent<Canvas>();
  w.AddImage("OverlayImage", overlay, {});
  w.engine.DontDestroyOnLoad(overlay);
  EXPECT_EQ(Names(w.engine.ui().RaycastAll({540, 960})),
            (std::vector<std::string>{"OverlayImage", "SceneImage"}));
}

// The label spans 440 to 640 across and 910 to 1010 up. So (540, 1100) is 90 units above it, and
// (630, 1005) is just inside its upper right corner.
TEST(UiSystemTest, PointerOverUiFollowsThePointer) {
  UiTestWorld w;
  w.AddRect("Label", *w.canvas, {.size = {200, 100}}).gameObject().AddComponent<Text>();
  Input& input = w.engine.input();
  for (auto [point, over] : {std::pair{glm::vec2(540, 960), true},
                             {glm::vec2(540, 1100), false},
                             {glm::vec2(630, 1005), true}}) {
    input.QueuePointerMove(point);
    // A queued move is taken in by the tick, so the query must come after it.
    w.engine.Tick(1.0f / 60);
    EXPECT_EQ(w.engine.ui().IsPointerOverUI(), over) << point.x << "," << point.y;
  }
}

// Canvas
// ├ Menu  canvas group, stretched
// │ └ Play  button with an image, 300 x 120 at the centre
// │   └ Caption  text, 200 x 60 inside it
// └ Cover  image over the button, inactive unless a case shows it
struct ButtonWorld : UiTestWorld {
  // Play spans x 390 to 690 and Caption x 440 to 640, so there is a strip of button on both sides
  // of the text. Cover is added after Menu and therefore lies over the button once it is active.
  ButtonWorld() {
    GameObject& menuObject =
        AddRect("Menu", *canvas, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}})
            .gameObject();
    menu = &menuObject.AddComponent<CanvasGroup>();
    GameObject& play = AddImage("Play", menuObject, {.size = {300, 120}});
    button = &play.AddComponent<Button>();
    // The listener holds this world's address. Copying or moving a ButtonWorld would leave the
    // button counting into the old object, so the tests build it in place.
    button->AddListener([this] { ++clicks; });
    AddRect("Caption", play, {.size = {200, 60}}).gameObject().AddComponent<Text>();
    cover = &AddImage("Cover", {.size = {400, 400}});
    cover->SetActive(false);
  }
  CanvasGroup* menu;
  Button* button;
  GameObject* cover;
  int clicks = 0;
};

// down and up are pointer positions in canvas units, and clicks is the count expected after both.
// With sameFrame set, the press and the release reach the engine in a single tick.
struct ClickCase {
  const char* name;
  std::function<void(ButtonWorld&)> setup;
  glm::vec2 down, up;
  bool sameFrame;
  int clicks;
};

TEST(UiSystemTest, ButtonClicksWhenThePointerGoesDownAndUpOverIt) {
  // x 670 is past the caption's right edge at 640 but within the button's at 690. Pressing on one
  // and releasing on the other must still count as a click on the same button, although the
  // topmost element differs.
  const glm::vec2 caption(540, 960), body(670, 960), away(100, 100);
  const auto none = [](ButtonWorld&) {};
  const std::vector<ClickCase> cases = {
      {"tap on the caption", none, caption, caption, true, 1},
      {"press and release over frames", none, caption, caption, false, 1},
      {"down on the caption, up on the body", none, caption, body, false, 1},
      {"up elsewhere", none, caption, away, false, 0},
      {"down elsewhere", none, away, caption, false, 0},
      {"not interactable", [](ButtonWorld& w) { w.button->interactable = false; }, caption, caption,
       true, 0},
      {"group not interactable", [](ButtonWorld& w) { w.menu->interactable = false; }, caption,
       caption, true, 0},
      {"button switched off", [](ButtonWorld& w) { w.button->set_enabled(false); }, caption,
       caption, true, 0},
      {"covered by a panel", [](ButtonWorld& w) { w.cover->SetActive(true); }, caption, caption,
       true, 0},
      {"covered by a panel that lets hits through",
       [](ButtonWorld& w) {
         // The cover is active and on top here, but its own group lets hits pass, so the press
         // reaches the button beneath.
         w.cover->SetActive(true);
         w.cover->AddComponent<CanvasGroup>().blocksRaycasts = false;
       },
       caption, caption, true, 1},
      {"menu stops hits", [](ButtonWorld& w) { w.menu->blocksRaycasts = false; }, caption, caption,
       true, 0},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonWorld w;
    c.setup(w);
    Input& input = w.engine.input();
    input.QueuePointerDown(c.down);
    // When skipped, down and up are both waiting in the queue for the next tick. Otherwise the
    // pointer stays down for two frames before the release is queued.
    if (!c.sameFrame) {
      w.engine.Tick(1.0f / 60);
      w.engine.Tick(1.0f / 60);
    }
    input.QueuePointerUp(c.up);
    w.engine.Tick(1.0f / 60);
    // Runs one frame past the release, so a click that was repeated in the next frame would show
    // up in the count.
    w.engine.Tick(1.0f / 60);
    EXPECT_EQ(w.clicks, c.clicks);
  }
}

// The first listener empties the list and adds a new one while the click is being delivered. That
// click must still reach "second" and must not reach "added"; the next click runs "added" alone.
TEST(UiSystemTest, ListenersChangedDuringAClickApplyFromTheNextClick) {
  ButtonWorld w;
  w.button->RemoveAllListeners();
  std::vector<std::string> calls;
  w.button->AddListener([&] {
    calls.push_back("first");
    w.button->RemoveAllListeners();
    w.button->AddListener([&] { calls.push_back("added"); });
  });
  w.button->AddListener([&] { calls.push_back("second"); });
  w.button->Click();
  w.button->Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
}

// The listener counts into this world, so a copy that kept it would raise clicks to 1 on its own
// Click. The original must keep its listener after being copied.
TEST(UiSystemTest, CopiedButtonStartsWithoutListeners) {
  ButtonWorld w;
  GameObject& copy = w.engine.Instantiate(w.button->gameObject(), &w.canvas->transform());
  copy.GetComponent<Button>()->Click();
  EXPECT_EQ(w.clicks, 0);
  w.button->Click();
  EXPECT_EQ(w.clicks, 1);
}

// Alpha is the product over the object and its ancestors: 0.5 * 0.4 = 0.2 for Deep. A group counts
// for its own object too, so Inner also gives 0.2, and with no group in the chain the result is 1.
// Switching Inner off leaves Outer's 0.5.
TEST(CanvasGroupTest, EffectiveAlphaMultipliesEnabledGroupsUpTheChain) {
  HitWorld w;
  w.outer->alpha = 0.5f;
  w.inner->alpha = 0.4f;
  EXPECT_FLOAT_EQ(EffectiveAlpha(*w.deep), 0.2f);
  EXPECT_FLOAT_EQ(EffectiveAlpha(w.inner->gameObject()), 0.2f);
  EXPECT_FLOAT_EQ(EffectiveAlpha(*w.canvas), 1.0f);
  w.inner->set_enabled(false);
  EXPECT_FLOAT_EQ(EffectiveAlpha(*w.deep), 0.5f);
}

struct RowCase {
  const char* name;
  bool centred;
  glm::vec2 a, b, d;  // expected local positions of the active children
};

// The row's local x runs from -300 to 300, and the padding leaves -280 to 300, centred at 10. A, B
// and D with two gaps take 100 + 200 + 50 + 20 = 370, so centred they start at 10 - 185 = -175,
// which puts A's middle at -125. B starts at -65, its pivot's x. From the upper left they start at
// -280 instead, with their tops at 90.
TEST(HorizontalLayoutGroupTest, PlacesActiveChildrenInARow) {
  // A 600 x 200 row, padding 20 left and 10 top, spacing 10; children A 100x50, B 200x80 with
  // its pivot at its lower left, C inactive, D 50x50.
  const std::vector<RowCase> cases = {
      {"centred", true, {-125, -5}, {-65, -45}, {170, -5}},
      {"from the upper left", false, {-230, 65}, {-170, 10}, {65, 65}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestWorld w;
    GameObject& row = w.AddRect("Row", *w.canvas, {.size = {600, 200}}).gameObject();
    auto& group = row.AddComponent<HorizontalLayoutGroup>();
    group.spacing = 10;
    // In order: left, right, top, bottom.
    group.padding = {20, 0, 10, 0};
    group.childAlignmentCenter = c.centred;
    RectTransform& a = w.AddRect("A", row, {.size = {100, 50}});
    RectTransform& b = w.AddRect("B", row, {.pivot = {0, 0}, .size = {200, 80}});
    RectTransform& hidden = w.AddRect("C", row, {.size = {100, 100}, .position = {7, 7}});
    hidden.gameObject().SetActive(false);
    RectTransform& d = w.AddRect("D", row, {.size = {50, 50}});
    // The tick runs the layout; the positions are read only after it.
    w.engine.Tick(1.0f / 60);
    ExpectVec(glm::vec2(a.transform().localPosition()), c.a);
    ExpectVec(glm::vec2(b.transform().localPosition()), c.b);
    ExpectVec(glm::vec2(d.transform().localPosition()), c.d);
    // C keeps the position it was given and takes up no space: D follows B after a single gap.
    ExpectVec(hidden.anchoredPosition(), {7, 7});
  }
}

// Two children of width 100, centred with no gap, fill -100 to 100, so A's middle is at -50. Once
// the group is off, a further tick must leave both A and the moved B alone.
TEST(HorizontalLayoutGroupTest, DisabledGroupLeavesChildrenWhereTheyAre) {
  UiTestWorld w;
  GameObject& row = w.AddRect("Row", *w.canvas, {.size = {600, 200}}).gameObject();
  auto& group = row.AddComponent<HorizontalLayoutGroup>();
  RectTransform& a = w.AddRect("A", row, {.size = {100, 50}});
  RectTransform& b = w.AddRect("B", row, {.size = {100, 50}});
  w.engine.Tick(1.0f / 60);
  ExpectVec(a.anchoredPosition(), {-50, 0});
  group.set_enabled(false);
  b.set_anchoredPosition({0, 300});
  w.engine.Tick(1.0f / 60);
  ExpectVec(a.anchoredPosition(), {-50, 0});
  ExpectVec(b.anchoredPosition(), {0, 300});
}

// Nothing is placed again after the resize: the corners follow from the anchors and the new
// canvas. Top hangs 50 below the upper edge, 3120 - 50 = 3070, and its right edge is 720 + 50 =
// 770. Bottom has a width of 0 beyond its anchors, so it spans the full 1440.
TEST(UiSystemTest, ScreenResizeKeepsElementsAtTheirAnchors) {
  UiTestWorld w;
  RectTransform& top = w.AddRect(
      "Top", *w.canvas,
      {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -50}});
  RectTransform& bottom = w.AddRect("Bottom", *w.canvas,
                                    {.anchorMin = {0, 0},
                                     .anchorMax = {1, 0},
                                     .pivot = {0.5f, 0},
                                     .size = {0, 100},
                                     .position = {0, 30}});
  w.engine.ui().set_screenSize(720, 1560);  // a larger, taller window: canvas 1440 x 3120
  ExpectVec(w.engine.ui().canvasSize(), {1440, 3120});
  // The canvas object's position is the middle of the canvas, so it moves with a resize.
  ExpectVec(glm::vec2(w.canvas->transform().position()), {720, 1560});
  glm::vec2 min, max;
  top.GetWorldCorners(min, max);
  ExpectVec(max, {770, 3070});
  bottom.GetWorldCorners(min, max);
  ExpectVec(min, {0, 30});
  ExpectVec(max, {1440, 130});
  w.engine.ui().set_screenSize(0, 0);  // a minimised window changes nothing
  ExpectVec(w.engine.ui().canvasSize(), {1440, 3120});
}

// Pixels count down from the top of the screen and canvas units count up from the bottom, so y is
// flipped. On 360 x 900 a pixel is 3 units, which takes (360, 0) to (1080, 2700), the upper right
// corner.
TEST(UiSystemTest, ScreenPixelsMapToCanvasUnits) {
  UiTestWorld w;
  struct Case {
    glm::ivec2 screen;
    glm::vec2 pixel, canvas;
  };
  for (const Case& c :
       {Case{{540, 960}, {0, 0}, {0, 1920}}, Case{{540, 960}, {270, 480}, {540, 960}},
        Case{{540, 960}, {540, 960}, {1080, 0}}, Case{{1080, 2400}, {108, 2400}, {216, 0}},
        Case{{1280, 720}, {640, 360}, {1280, 720}}, Case{{360, 900}, {360, 0}, {1080, 2700}}}) {
    w.engine.ui().set_screenSize(c.screen.x, c.screen.y);
    ExpectVec(w.engine.ui().ScreenToCanvas(c.pixel), c.canvas);
  }
}

// Fullscreen and back (F11, Alt+Enter): the window's size goes to the display's and returns,
// and every element is back where it was, not left where the wide screen put it.
TEST(UiSystemTest, FullscreenAndBackRestoresTheLayout) {
  UiTestWorld w;
  RectTransform& corner = w.AddRect("Corner", *w.canvas,
                                    {.anchorMin = {1, 1},
                                     .anchorMax = {1, 1},
                                     .pivot = {1, 1},
                                     .size = {200, 80},
                                     .position = {-60, -80}});
  // At the start the upper right corner is at (1080 - 60, 1920 - 80) = (1020, 1840).
  glm::vec2 min0, max0;
  corner.GetWorldCorners(min0, max0);
  const glm::vec2 canvas0 = w.engine.ui().canvasSize();
  w.engine.ui().set_screenSize(1920, 1080);
  glm::vec2 min, max;
  corner.GetWorldCorners(min, max);
  ExpectVec(max, {3840 - 60, 2160 - 80});  // still at the top-right, the same size
  ExpectVec(max - min, {200, 80});
  // This size gives the 1080 x 1920 canvas the world started with, so the corners can be compared
  // with the saved ones directly.
  w.engine.ui().set_screenSize(540, 960);
  ExpectVec(w.engine.ui().canvasSize(), canvas0);
  corner.GetWorldCorners(min, max);
  ExpectVec(min, min0);
  ExpectVec(max, max0);
}

// A canvas unit is half a point wherever the layout fits: a landscape window shows a wider
// canvas with the same-sized buttons, and only a window too small for the layout's smallest
// area (1080 x 1440) shrinks it, evenly.
TEST(UiSystemTest, TheInterfaceKeepsItsSizeInPointsOnEveryWindowShape) {
  struct Case {
    glm::ivec2 screen;
    glm::vec2 canvas;
  };
  // Two units per pixel fit when that gives at least 1080 x 1440. Otherwise the scale rises until
  // the short side fits: 450 wide needs 1080 / 450 = 2.4, so the height becomes 1050 * 2.4 = 2520.
  // For 1200 x 675 the height decides: 1440 / 675 is about 2.133, and the width becomes 2560.
  for (const Case& c : {Case{{540, 960}, {1080, 1920}}, Case{{1280, 720}, {2560, 1440}},
                        Case{{1680, 720}, {3360, 1440}}, Case{{450, 1050}, {1080, 2520}},
                        Case{{360, 900}, {1080, 2700}}, Case{{1200, 675}, {2560, 1440}},
                        Case{{1920, 1080}, {3840, 2160}}}) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
    const glm::vec2 size = Canvas::SizeFor(Canvas::kDefaultReferenceResolution, c.screen);
    EXPECT_NEAR(size.x, c.canvas.x, 0.5f);
    EXPECT_NEAR(size.y, c.canvas.y, 0.5f);
    // Square units: the same scale both ways.
    EXPECT_NEAR(size.x / c.screen.x, size.y / c.screen.y, 1e-4f);
  }
}

}  // namespace
}  // namespace engine
