#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/tutorial/TutorialBlockSpawner.h"
#include "game/tutorial/TutorialController.h"
#include "game/tutorial/TutorialPlayer.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {

// The real scene "Tutorial" with the game fixture's fixed frame time, seed, data folder and
// scripted pointer.
class TutorialFixture : public GameFixture {
 protected:
  void LoadTutorial(const std::function<void()>& beforeFirstFrame = {}) {
    engine_->LoadScene(kTutorialScene);
    if (beforeFirstFrame) beforeFirstFrame();
    Frames(1);
  }

  TutorialPlayer& tutor() const { return *engine_->FindObjectOfType<TutorialPlayer>(); }
  TutorialBlockSpawner& course() const {
    return *engine_->FindObjectOfType<TutorialBlockSpawner>();
  }
  TutorialController& controller() const {
    return *engine_->FindObjectOfType<TutorialController>();
  }
  engine::GameObject& lastPlaced() const {
    const engine::Transform& chain = course().transform();
    return chain.GetChild(chain.childCount() - 1)->gameObject();
  }
  engine::GameObject& named(const std::string& name) const {
    for (engine::Component* c : engine_->components()) {
      if (c && c->gameObject().name() == name) return c->gameObject();
    }
    throw std::invalid_argument("no object named " + name);
  }
  std::string instruction() const { return tutor().Instruction->text; }
  bool instructionShown() const { return tutor().InstructionPanel->activeSelf(); }
  bool charging() const { return tutor().transform().Find("Effect")->gameObject().activeSelf(); }
  std::string scoreText() const { return tutor().ScoreText->text; }
  float squash() const { return tutor().ScaleObj->localScale().y; }
  bool finished() const { return tutor().CongratulationsScreen->activeSelf(); }

  // Frames of holding after which the charge has just reached the full charge.
  int FullChargeFrames() const {
    return static_cast<int>(std::ceil(tutor().chargerMax / (kDt * tutor().increaseDevider))) + 1;
  }

  glm::vec2 CentreOf(engine::GameObject& ui) const {
    glm::vec2 min, max;
    ui.GetComponent<engine::RectTransform>()->GetWorldCorners(min, max);
    return (min + max) * 0.5f;
  }

  // Waits for input to be taken, and for the waiting block to slide in, then makes a full jump
  // and waits until the character is down on a block.
  void FullJump() {
    ASSERT_TRUE(Until([&] { return tutor().canJump; }));
    Seconds(0.6f);
    HoldFrames(FullChargeFrames());
    ASSERT_TRUE(Until([&] { return tutor().canJump || finished(); }, 3.0f));
  }

  std::vector<std::string> LogLinesWith(const std::string& text) const {
    std::ifstream log(dir_.path() / "tessaro.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
      if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  std::vector<std::string> ClipsPlayed() const {
    std::vector<std::string> clips;
    for (const auto& e : engine_->audio().silent()->events()) {
      if (e.play) clips.push_back(e.clip);
    }
    return clips;
  }
};

}  // namespace tessaro::test
