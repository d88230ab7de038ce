/*
 * Loads services.json into one ServiceSceneData, checking each value as it is copied, so a caller
 * gets either a complete record or an exception. LoadServiceSceneData reads the file in one go,
 * then takes the account and placement names, the timings and finally the displayed texts. Texts
 * pass through ReadText, which both the single-text and the list readers use, so they obey the
 * same two-language rule. Nothing is kept between calls.
 */
#include "game/scenes/ServiceData.h"

#include <fstream>
#include <sstream>

#include "engine/data/DataError.h"
#include "engine/data/Json.h"

namespace tessaro {

namespace {

// Written as !(v >= 0) rather than v < 0 so that a NaN, for which every comparison is false, is
// refused as well.
float RequireNonNegative(const engine::Json& root, const std::string& field,
                         const std::string& file) {
  const float v = engine::RequireFloat(root, field, file);
  if (!(v >= 0.0f)) throw engine::DataError(file, field, "a number of 0 or more");
  return v;
}

// Takes the array itself, not a path, so that it can serve list elements too; `field` is used only
// for the message. Exactly two entries are accepted, in the order English, Chinese.
LocalisedText ReadText(const engine::Json& a, const std::string& field, const std::string& file) {
  if (!a.is_array() || a.size() != 2 || !a[0].is_string() || !a[1].is_string()) {
    throw engine::DataError(file, field, "a list of texts with an English and a Chinese entry");
  }
  return {a[0].get<std::string>(), a[1].get<std::string>()};
}

LocalisedText RequireText(const engine::Json& root, const std::string& field,
                          const std::string& file) {
  return ReadText(engine::RequireArray(root, field, file), field, file);
}

// `count` is the exact number of texts wanted; 0 means any number from one up. With a count of 4,
// a list of 3 or 5 throws, and an empty list throws in both cases.
std::vector<LocalisedText> RequireTexts(const engine::Json& root, const std::string& field,
                                        const std::string& file, size_t count) {
  const engine::Json& list = engine::RequireArray(root, field, file);
  if (list.empty() || (count != 0 && list.size() != count)) {
    throw engine::DataError(
        file, field,
        count ? "a list of " + std::to_string(count) + " texts" : "a list of at least one text");
  }
  std::vector<LocalisedText> texts;
  for (size_t i = 0; i < list.size(); ++i) {
    // The index goes into the field name, so a bad second tip is reported as Texts.Tips[1].
    texts.push_back(ReadText(list[i], field + "[" + std::to_string(i) + "]", file));
  }
  return texts;
}

}  // namespace

ServiceSceneData LoadServiceSceneData(const std::filesystem::path& dir) {
  const std::string file = (dir / "services.json").string();
  std::ifstream in(dir / "services.json", std::ios::binary);
  if (!in) throw engine::DataError(file, "", "a readable file");
  std::ostringstream text;
  text << in.rdbuf();
  const engine::Json root = engine::ParseJson(text.str(), file);

  ServiceSceneData d;
  d.AndroidVideoGameID = engine::RequireString(root, "AdManager.AndroidVideoGameID", file);
  d.IosVideoGameID = engine::RequireString(root, "AdManager.IosVideoGameID", file);
  d.VideoAdsPlacement = engine::RequireString(root, "AdManager.VideoAdsPlacement", file);
  d.AdsTime = RequireNonNegative(root, "AdManager.AdsTime", file);
  d.MaxFirstAdsTime = RequireNonNegative(root, "AdManager.MaxFirstAdsTime", file);
  d.interstitialAccount.appId = engine::RequireString(root, "InterstitialAds.appId", file);
  d.interstitialAccount.appSignature =
      engine::RequireString(root, "InterstitialAds.appSignature", file);
  d.leaderboardID = engine::RequireString(root, "LeaderBoardManager.leaderboardID", file);
  d.leaderboardIdIos = engine::RequireString(root, "LeaderBoardManager.leaderboardIdIos", file);

  d.localAds.readyDelayMin = RequireNonNegative(root, "LocalServices.readyDelayMin", file);
  d.localAds.readyDelayMax = RequireNonNegative(root, "LocalServices.readyDelayMax", file);
  // Both delays are known to be 0 or more by now; this adds their order. Equal values pass, giving
  // a range of a single delay, while 2 and 1 are refused.
  if (d.localAds.readyDelayMax < d.localAds.readyDelayMin) {
    throw engine::DataError(file, "LocalServices.readyDelayMax",
                            "a number of at least LocalServices.readyDelayMin");
  }
  d.breakSeconds = RequireNonNegative(root, "LocalServices.breakSeconds", file);
  d.localGameServices.signInDelay = RequireNonNegative(root, "LocalServices.signInDelay", file);
  d.localGameServices.reportDelay = RequireNonNegative(root, "LocalServices.reportDelay", file);

  // A reference, so the texts below are written directly into the record being returned.
  ServiceTexts& t = d.texts;
  t.BreakTitle = RequireText(root, "Texts.BreakTitle", file);
  t.BreakUpNext = RequireText(root, "Texts.BreakUpNext", file);
  t.BreakTipTitle = RequireText(root, "Texts.BreakTipTitle", file);
  t.BreakCountdown = RequireText(root, "Texts.BreakCountdown", file);
  t.BreakClose = RequireText(root, "Texts.BreakClose", file);
  t.Tips = RequireTexts(root, "Texts.Tips", file, 0);
  t.LeaderboardTitle = RequireText(root, "Texts.LeaderboardTitle", file);
  t.LeaderboardRank = RequireText(root, "Texts.LeaderboardRank", file);
  t.LeaderboardEmpty = RequireText(root, "Texts.LeaderboardEmpty", file);
  t.LeaderboardClose = RequireText(root, "Texts.LeaderboardClose", file);
  // Exactly four, because the list is indexed by GameDifficulty, whose values run from 0 to 3; a
  // new difficulty needs this count raised along with the file.
  t.Difficulty = RequireTexts(root, "Texts.Difficulty", file, 4);
  return d;
}

}  // namespace tessaro
