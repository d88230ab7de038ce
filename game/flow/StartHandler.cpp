/*
 * Settles the start-up values in ConstantVariable before requesting the tutorial or game scene, so
 * they are in place when that scene loads. The reward check also writes the stored launch time
 * whenever it grants, so a second call on the same day returns false.
 */
#include "game/flow/StartHandler.h"

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "game/core/ConstantVariable.h"
#include "game/core/SceneNames.h"

namespace tessaro {

namespace {
// "yyyy-MM-dd" of an ISO 8601 date and time: calendar dates compare as these texts do.
std::string CalendarDate(const std::string& dateTime) {
  return dateTime.substr(0, 10);
}
}  // namespace

int StartHandler::LanguageIndex(const std::string& systemLanguage) {
  // Searching back from position 0 can match only at the start, so "ChineseSimplified" gives 1.
  return systemLanguage.rfind("Chinese", 0) == 0 ? 1 : 0;
}

void StartHandler::Awake() {
  ConstantVariable::getLanguage =
      languageOverride.value_or(LanguageIndex(engine().device().systemLanguage()));
  ConstantVariable::giveReward = dayCheck();
  ConstantVariable::needToShowReview = ConstantVariable::GetInt(keys::ShowReview) == 1;
  engine().LoadSceneAsync(ConstantVariable::tutorialComplete() == 0 ? kTutorialScene : kGameScene);
}

bool StartHandler::dayCheck() {
  engine::Device& device = engine().device();
  const std::string stored = ConstantVariable::GetString(keys::PlayDate);
  const std::string now = device.FormatLocalDateTime(device.clock().Now());
  if (stored.empty()) {
    ConstantVariable::SetString(keys::PlayDate, now);
    return true;
  }
  // Parsed only as a test: the comparison below works on the texts themselves and needs a
  // well-formed date.
  if (!device.ParseLocalDateTime(stored)) {
    engine().log().Print("PlayDate \"", stored,
                         "\" is not a date and time; counted as a first launch");
    ConstantVariable::SetString(keys::PlayDate, now);
    return true;
  }
  const std::string last = CalendarDate(stored);
  const std::string today = CalendarDate(now);
  engine().log().Print("LastDay: ", last, "T00:00:00");
  engine().log().Print("CurrDay: ", today, "T00:00:00");
  // Strictly later, by calendar day rather than elapsed hours: 23:50 to 00:10 counts. With the
  // 10th stored, a clock set back to the 9th earns nothing and leaves the 10th in place.
  if (today > last) {
    engine().log().Write("New Reward!");
    ConstantVariable::SetString(keys::PlayDate, now);
    return true;
  }
  return false;
}

}  // namespace tessaro
