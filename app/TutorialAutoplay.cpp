/*
 * Plays the tutorial through the scripted pointer as a small state machine, moved on by one Step a
 * frame. Watch first reads what the game did and updates the phase, then the phase's own method
 * acts on it. A jump goes from Looking through Holding, Released and InFlight, then back to
 * Looking or on to Done; the early release returns from Released straight to Looking.
 */
#include "app/TutorialAutoplay.h"

#include "engine/core/Engine.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/tutorial/PressTrigger.h"
#include "game/tutorial/TutorialBlockSpawner.h"
#include "game/tutorial/TutorialController.h"
#include "game/tutorial/TutorialPlayer.h"

namespace tessaro::app {

namespace {
constexpr double kLookSeconds = 1.0 / 3.0;  // a look before each press, and before a tap
constexpr float kEarlyShare = 0.3f;  // the early release lets go at this share of the full charge
// Ends a hold even if the full-charge message never shows.
constexpr float kHoldLimitSeconds = 10.0f;

// An index past the end, or a negative one made huge by the cast, falls back to the first text; an
// empty list throws.
const std::string& InLanguage(const std::vector<std::string>& texts) {
  const size_t index = static_cast<size_t>(ConstantVariable::getLanguage);
  return texts.at(index < texts.size() ? index : 0);
}
}  // namespace

bool TutorialAutoplay::Step() {
  if (!player_) {
    player_ = engine_.FindObjectOfType<TutorialPlayer>();
    if (!player_) return false;
    // A tutorial scene has just come up (again, when replayed from the settings).
    stats_.outcome = TutorialStats::Outcome::Playing;
    // earlyDone_ and the counts are kept: a replayed tutorial gets no second early release once
    // one is done.
    phase_ = Phase::Looking;
    look_.Reset();
  }
  TutorialPlayer* player = player_.get();
  Watch(*player);
  switch (phase_) {
    case Phase::Looking:
      Look(*player);
      break;
    case Phase::Holding:
      Hold(*player);
      break;
    case Phase::Done:
      Finish(*player);
      break;
    case Phase::Released:
    case Phase::InFlight:
      break;
  }
  return true;
}

bool TutorialAutoplay::Tap(engine::GameObject* control) {
  if (!control || !control->activeInHierarchy()) return false;
  pointer_.Tap(*control);
  return true;
}

// Compares the chain's last block with where the previous call saw it, so it needs one call a
// frame: x at 2.0, 1.5, 1.5 is settled on the third. The chain must have a child.
bool TutorialAutoplay::NextBlockSettled(TutorialPlayer& player) {
  const engine::Transform& chain = player.blockSpawnerTuto->transform();
  const glm::vec3 next = chain.GetChild(chain.childCount() - 1)->position();
  const bool settled = next.x == lastNextBlockX_ && next.z == lastNextBlockZ_;
  lastNextBlockX_ = next.x;
  lastNextBlockZ_ = next.z;
  return settled;
}

void TutorialAutoplay::Look(TutorialPlayer& player) {
  if (!player.canJump) {
    look_.Reset();
    return;
  }
  if (!NextBlockSettled(player)) {
    look_.Reset();
    engine_.KeepMoving();  // settled or not, the next frame tells
    return;
  }
  if (!look_.begun()) look_.Begin(engine_, kLookSeconds);
  if (look_.Pending(engine_)) return;
  look_.Reset();
  if (skip_) {
    auto* skip = engine_.FindObjectOfType<PressTrigger>();
    if (skip && Tap(&skip->gameObject())) {
      stats_.outcome = TutorialStats::Outcome::Skipped;
      phase_ = Phase::Done;
    }
    return;
  }
  // With no free point the look starts over, as it was reset above.
  const auto free = pointer_.FindFreePoint();
  if (!free) return;
  early_ = !earlyDone_;
  blockBeforeJump_ = player.blockSpawnerTuto->CurrentBlock;
  pointer_.Press(*free);
  heldSeconds_ = 0.0f;
  phase_ = Phase::Holding;
}

void TutorialAutoplay::Finish(TutorialPlayer& player) {
  if (stats_.outcome != TutorialStats::Outcome::Playing) return;
  if (!look_.begun()) look_.Begin(engine_, kLookSeconds);
  if (look_.Pending(engine_)) return;
  if (Tap(player.ContinueBtn.get())) stats_.outcome = TutorialStats::Outcome::Completed;
}

void TutorialAutoplay::Hold(TutorialPlayer& player) {
  heldSeconds_ += engine_.time().deltaTime;
  // With chargerMax 3 and increaseDevider 2 a full charge takes 1.5 s, and the early release comes
  // at 0.45 s.
  const float fullSeconds = player.chargerMax / player.increaseDevider;
  if (early_) {
    if (heldSeconds_ < kEarlyShare * fullSeconds) return;
  } else {
    // A player lets go when told the charge is full.
    const bool told =
        player.InstructionPanel->activeSelf() &&
        player.Instruction->text == InLanguage(player.tutorialController->releaseFinger);
    if (!told && heldSeconds_ < kHoldLimitSeconds) return;
  }
  pointer_.Release();
  phase_ = Phase::Released;
}

void TutorialAutoplay::Watch(TutorialPlayer& player) {
  if (phase_ == Phase::Released && early_) {
    // Input stays on after an early release: the tutorial answers with its instruction.
    if (player.InstructionPanel->activeSelf() &&
        player.Instruction->text == InLanguage(player.tutorialController->fingerEarly)) {
      ++stats_.earlyReleases;
      earlyDone_ = true;
      early_ = false;
      phase_ = Phase::Looking;
    }
    return;
  }
  // A landing is looked for only after canJump has dropped; otherwise its old true value, just
  // after the release, would pass for one.
  if (phase_ == Phase::Released && !player.canJump) phase_ = Phase::InFlight;
  if (phase_ != Phase::InFlight) return;
  if (player.CongratulationsScreen->activeSelf()) {
    ++stats_.landings;
    phase_ = Phase::Done;
    look_.Reset();
  } else if (player.canJump) {
    // Coming down on the same block is not counted, but the bot looks and jumps again either way.
    if (player.blockSpawnerTuto->CurrentBlock != blockBeforeJump_) ++stats_.landings;
    phase_ = Phase::Looking;
  }
}

}  // namespace tessaro::app
