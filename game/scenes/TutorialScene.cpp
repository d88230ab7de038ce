// The scene "Tutorial": five jumps over a fixed course, with instructions, then on to the game.
#include "game/scenes/TutorialScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/core/ConstantVariable.h"
#include "game/core/GameSounds.h"
#include "game/data/SceneData.h"
#include "game/data/Texts.h"
#include "game/scenes/Resources.h"
#include "game/scenes/World.h"
#include "game/screens/UiBuild.h"
#include "game/tutorial/GestureHint.h"
#include "game/tutorial/PressTrigger.h"
#include "game/tutorial/TutorialBlockSpawner.h"
#include "game/tutorial/TutorialController.h"
#include "game/tutorial/TutorialPlayer.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Transform;
using ui::Place;

// Anchors are fractions of the parent with y pointing up, so an element hung from the top needs a
// negative y offset to come into view.
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kTopRight{1.0f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec4 kSkin{0.99f, 0.95f, 0.90f, 1.0f};
constexpr glm::vec4 kPanel{0.99f, 0.98f, 0.96f, 0.94f};
// Where the finger touches, from the canvas centre: down to the left, clear of the character
// (which stands right of the centre), of both blocks and of the panel.
constexpr glm::vec2 kTouchPoint{-380.0f, -300.0f};
// Applied to the whole hand about its fingertip: the finger, 56 by 164 as drawn, shows at about 45
// by 131.
constexpr float kHandScale = 0.8f;

// What BuildScreen makes and the later steps still have to wire: BuildPlayer takes the texts and
// panels, BuildTutorialScene the hint and the two buttons.
struct Screen {
  engine::Ref<engine::Text> scoreText;
  engine::Ref<GameObject> instructionPanel;
  engine::Ref<engine::Text> instruction;
  engine::Ref<GameObject> congratulations;
  engine::Ref<GameObject> continueBtn;
  engine::Ref<engine::Button> skip;
  engine::Ref<PressTrigger> skipPress;
  engine::Ref<GestureHint> hint;
  Transform* canvas = nullptr;
};

engine::Image& Shape(Scene& scene, const char* name, Transform& parent, glm::vec2 at,
                     glm::vec2 size, glm::vec4 color, float radius) {
  engine::Image& image =
      ui::Picture(scene, name, parent, {.offset = at, .size = size}, "", color, radius);
  // The drawing must not catch presses meant for what lies beneath it.
  image.raycastTarget = false;
  return image;
}

// A pointing hand, its fingertip at the origin: every part is drawn once a little larger in
// ink, then once in skin, so the parts merge into one outlined silhouette.
void DrawHand(Scene& scene, Transform& hand) {
  struct Part {
    const char* name;
    glm::vec2 at;
    glm::vec2 size;
  };
  const Part parts[] = {
      {"Finger", {0, -78}, {56, 164}},     {"Palm", {36, -206}, {160, 150}},
      {"Knuckle1", {56, -138}, {48, 84}},  {"Knuckle2", {100, -146}, {46, 76}},
      {"Knuckle3", {136, -160}, {40, 64}}, {"Thumb", {-50, -196}, {48, 112}},
      {"Wrist", {40, -292}, {132, 60}},
  };
  constexpr float kOutline = 7.0f;
  for (const Part& p : parts) {
    // All outlines come before any skin. Drawn part by part, the ink of a later part would cut
    // across the skin of an earlier one. The finger's outline is 56 + 14 = 70 wide with a corner
    // radius of 28 + 7 = 35, which keeps the rim 7 wide round the corners too.
    Shape(scene, "Outline", hand, p.at, p.size + 2.0f * kOutline, palette::kInk,
          p.size.x / 2.0f + kOutline);
  }
  for (const Part& p : parts) Shape(scene, p.name, hand, p.at, p.size, kSkin, p.size.x / 2.0f);
  Shape(scene, "Nail", hand, {0, -30}, {30, 38}, {0.96f, 0.84f, 0.80f, 1.0f}, 15);
  // Drawn last to cover the end of the wrist: the wrist's outline ends at -329, and the cuff spans
  // -306 to -354.
  Shape(scene, "Cuff", hand, {40, -330}, {176, 48}, palette::kAccent, 16);
}

// Builds the hint as a root with a "Visual" child that holds the ring and the hand. The touch
// point lies 960 - 300 = 660 above the bottom edge. The scaled hand hangs about 283 below it, to
// 377, and so clears the instruction panel, whose top is at 220 + 75 = 295.
engine::Ref<GestureHint> BuildHint(Scene& scene, Transform& canvas) {
  // Held at the portrait canvas's middle height above the bottom edge, not at the middle of the
  // window: on a shorter (landscape) window the middle comes down onto the instruction panel,
  // which would hide the hand's lower half.
  GameObject& root = ui::Element(scene, "GestureHint", canvas,
                                 {.anchor = kBottom, .offset = {0, 960}, .size = {0, 0}});
  auto& hint = root.AddComponent<GestureHint>();
  GameObject& visual = ui::Element(scene, "Visual", root.transform(), {.size = {0, 0}});
  // Made before the hand, so the finger is drawn over the ring.
  engine::Image& ring =
      ui::Picture(scene, "Ring", visual.transform(), {.offset = kTouchPoint, .size = {190, 190}},
                  "circle", palette::kChargeA);
  ring.raycastTarget = false;
  GameObject& hand =
      ui::Element(scene, "Hand", visual.transform(), {.offset = kTouchPoint, .size = {0, 0}});
  // The fingertip is the hand's origin, so scaling leaves it on the touch point.
  hand.transform().set_localScale({kHandScale, kHandScale, 1.0f});
  DrawHand(scene, hand.transform());
  hint.visual = visual;
  hint.hand = *hand.GetComponent<engine::RectTransform>();
  hint.ring = *ring.gameObject().GetComponent<engine::RectTransform>();
  hint.ringImage = ring;
  // The same point at which the ring and hand were placed; if the two differed, the hint's rest
  // position would not match the built layout.
  hint.restPosition = kTouchPoint;
  return hint;
}

// The text is a child of the panel, so hiding the panel hides the instruction with it. Neither
// takes presses, which leaves the area free for the jump gesture.
void BuildInstruction(Scene& scene, Transform& canvas, Screen& screen, const TextsIn& text) {
  engine::Image& panel =
      ui::Picture(scene, "InstructionPanel", canvas,
                  {.anchor = kBottom, .offset = {0, 220}, .size = {980, 150}}, "", kPanel, 52);
  panel.raycastTarget = false;
  engine::Text& instruction = ui::Label(scene, "Instruction", panel.transform(), ui::Stretch(),
                                        text("TutorialStart"), 40, palette::kInk);
  instruction.raycastTarget = false;
  instruction.bold = true;
  screen.instructionPanel = panel.gameObject();
  screen.instruction = instruction;
}

void BuildCongratulations(Scene& scene, Transform& canvas, Screen& screen, const TextsIn& text) {
  GameObject& dim =
      ui::Picture(scene, "CongratulationsScreen", canvas, ui::Stretch(), "", palette::kDim)
          .gameObject();
  engine::Image& card =
      ui::Picture(scene, "Card", dim.transform(), {.offset = {0, -200}, .size = {860, 760}}, "",
                  palette::kCard, 48);
  Transform& c = card.transform();
  ui::Picture(scene, "Star", c, {.offset = {0, 210}, .size = {210, 210}}, "star", palette::kGold)
      .raycastTarget = false;
  ui::Label(scene, "Title", c, {.offset = {0, 40}, .size = {780, 110}}, text("TutorialWellDone"),
            84, palette::kInk)
      .bold = true;
  ui::Label(scene, "Message", c, {.offset = {0, -70}, .size = {800, 80}}, text("TutorialReady"), 38,
            palette::kSoftInk);
  // Made without a handler, because the controller it calls does not exist yet; BuildTutorialScene
  // adds the listener.
  screen.continueBtn =
      ui::PushButton(scene, "ContinueBtn", c, {.offset = {0, -250}, .size = {480, 124}},
                     text("Continue"), palette::kAccent, {});
  // Switched off separately from the screen around it: showing the congratulations does not show
  // the button, which has to be activated as well.
  screen.continueBtn->SetActive(false);
  dim.SetActive(false);
  screen.congratulations = dim;
}

// Built before the character's controller: the skip control's press must run first.
Screen BuildScreen(Scene& scene, const TextsIn& text) {
  Screen screen;
  GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<engine::Canvas>().PlaceRoot();
  Transform& canvas = root.transform();
  screen.canvas = &canvas;

  // Made before the congratulations screen, whose full-size dim is therefore drawn over it.
  GameObject& skip = ui::PushButton(scene, "SkipBtn", canvas,
                                    {.anchor = kTopRight, .offset = {-150, -80}, .size = {220, 92}},
                                    text("TutorialSkip"), palette::kSoftInk, {});
  screen.skip = *skip.GetComponent<engine::Button>();
  // The control has two parts: this trigger tells the player about the press, and the button
  // beside it leads on to the game.
  screen.skipPress = skip.AddComponent<PressTrigger>();

  screen.hint = BuildHint(scene, canvas);
  BuildInstruction(scene, canvas, screen, text);
  BuildCongratulations(scene, canvas, screen, text);
  // Drawn over the congratulations screen: the last point lands on a score in plain view.
  ui::Label(scene, "Caption", canvas, {.anchor = kTop, .offset = {0, -80}, .size = {500, 56}},
            text("TutorialCaption"), 38, palette::kSoftInk)
      .raycastTarget = false;
  engine::Text& score = ui::Label(scene, "ScoreText", canvas,
                                  {.anchor = kTop, .offset = {0, -178}, .size = {560, 140}}, "00",
                                  118, palette::kInk);
  score.bold = true;
  screen.scoreText = score;
  return screen;
}

// Puts the tutorial's controller on the character and hands it the screen, sounds and body parts.
// The tutorial controller, spawner, camera and stand-back are left for BuildTutorialScene to set.
TutorialPlayer& BuildPlayer(const Character& character, const TutorialPlayerTuning& tuning,
                            const Screen& screen) {
  const GameSounds& sounds = CachedGameSounds();
  auto& player = character.root->AddComponent<TutorialPlayer>();
  Tune(player, tuning);
  player.InstructionPanel = screen.instructionPanel;
  player.ContinueBtn = screen.continueBtn;
  player.CongratulationsScreen = screen.congratulations;
  player.ScoreText = screen.scoreText;
  player.Instruction = screen.instruction;
  player.JumpaudioSource = *character.jumpAudio;
  player.longPressClip = sounds.press;
  player.jumpClip = sounds.jump;
  player.hitClip = sounds.landing;
  player.congratulationClip = sounds.congratulations;
  player.UpperPart = *character.upperPart;
  player.ScaleObj = *character.scaleObj;
  player.canvasM = *screen.canvas;
  return player;
}

TutorialController& BuildController(Scene& scene, const TextTable& texts) {
  auto& controller = scene.CreateObject("TutorialController").AddComponent<TutorialController>();
  // Unlike the labels, which are fetched once in the current language, these two messages are
  // stored in all languages. They are added in language order, so the position in each list is the
  // language number.
  for (int language = 0; language < TextTable::kLanguages; ++language) {
    controller.releaseFinger.push_back(texts.Get("TutorialReleaseFinger", language));
    controller.fingerEarly.push_back(texts.Get("TutorialFingerEarly", language));
  }
  return controller;
}

}  // namespace

// The order matters: the character stands on the course's first block, the camera is placed from
// the character and the spawner's direction, and the player needs the finished screen. The block
// templates must not be empty, as the first block is a copy of the first one.
void BuildTutorialScene(Scene& scene, const GameSceneData& data, const TextTable& texts) {
  const TutorialTuning& tuning = data.tutorial;
  LoadLandingResources(scene.engine(), data, tuning.player.jumpDuration);
  const Course course = BuildCourse(scene, data.blockTemplates);
  // BuildCourse leaves the spawner object without a behaviour, so the tutorial can attach its own
  // here.
  auto& spawner = course.spawner->AddComponent<TutorialBlockSpawner>();
  Tune(spawner, tuning.spawner);
  spawner.blockTemplates = course.templates;
  spawner.CurrentBlock = *course.firstBlock;

  // The character's height comes from the block's top: on a block 0.8 high its middle is at 0.8 +
  // 0.5 = 1.3.
  const Character character = BuildCharacter(scene, *course.firstBlock);
  GameObject& camera =
      BuildCamera(scene, data.camera, character.root->transform(), spawner.blockDir);
  BuildLight(scene, data.light);
  BuildGround(scene);

  const Screen screen = BuildScreen(scene, {texts, ConstantVariable::getLanguage});
  TutorialController& controller = BuildController(scene, texts);
  TutorialPlayer& player = BuildPlayer(character, tuning.player, screen);
  player.tutorialController = controller;
  player.blockSpawnerTuto = spawner;
  player.mainCam = *camera.GetComponent<engine::Camera>();
  // The same offset BuildCamera used to place the camera, worked out from its rotation and
  // distance, so the player can keep the opening framing.
  player.cameraStandBack = CameraStandBack(camera, data.camera.distance);
  screen.hint->player = player;

  // The handlers hold references they can test, not plain pointers, so a press or click that comes
  // after the target is gone does nothing.
  const engine::Ref<TutorialPlayer> playerRef(player);
  const engine::Ref<TutorialController> controllerRef(controller);
  screen.skipPress->onPress = [playerRef] {
    if (playerRef) playerRef->EnterSkip();
  };
  // Skipping and finishing share this handler, so both leave the tutorial the same way.
  const auto toGame = [controllerRef] {
    if (controllerRef) controllerRef->clickToContinue();
  };
  screen.skip->AddListener(toGame);
  screen.continueBtn->GetComponent<engine::Button>()->AddListener(toGame);
}

}  // namespace tessaro
