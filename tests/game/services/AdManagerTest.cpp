#include <gtest/gtest.h>

#include "game/services/InterstitialAds.h"
#include "tests/game/services/ServiceFixture.h"

namespace tessaro::test {
namespace {

using AdManagerTest = ServiceFixture;

TEST_F(AdManagerTest, StartsBothSdksAndRegistersTheInterstitialHandlers) {
  Build();
  const LocalInterstitialAds& interstitial = *services().interstitial;
  EXPECT_EQ(interstitial.consent(), InterstitialAds::kConsentBehavioural);
  EXPECT_TRUE(interstitial.autoCache());
  // The SDK's start is answered by a cache request, which the SDK answers in turn.
  ASSERT_TRUE(Until([&] { return LogCount("didCacheInterstitial -------------->") == 1; }));
  EXPECT_EQ(LogCount("didInitialize -------------->"), 1);
  ASSERT_TRUE(Until([&] { return services().video->IsReady(); }));
}

TEST_F(AdManagerTest, BelowTheFirstAdDelayNothingIsShownHoweverOftenAsked) {
  data_.AdsTime = 0.0f;
  data_.MaxFirstAdsTime = 12.0f;
  ConstantVariable::SetFloat(keys::FirstAdTime, 3.0f);
  Build();
  ASSERT_TRUE(Until([&] { return AdsReady(); }));
  // Each call in the first 9 s of play is turned away; the stored counter steps by 3.
  for (int i = 0; i < 8 && ads().firstAdSeconds() < data_.MaxFirstAdsTime; ++i) {
    ads().ShowVideoAds();
    EXPECT_EQ(breakCard(), nullptr);
    Seconds(1.0f);
  }
  EXPECT_EQ(ads().stats().videosShown + ads().stats().interstitialsShown, 0u);
  ASSERT_TRUE(Until([&] { return ads().firstAdSeconds() >= 12.0f; }));
  EXPECT_FLOAT_EQ(ConstantVariable::GetFloat(keys::FirstAdTime), 12.0f);
  ads().ShowVideoAds();
  EXPECT_NE(breakCard(), nullptr);
  EXPECT_EQ(ads().stats().videosShown, 1u);
}

TEST_F(AdManagerTest, TheFirstAdCounterStepsByThreeAndStopsPastTenTimesTheDelay) {
  data_.MaxFirstAdsTime = 1.0f;
  struct Case {
    float stored;
    float afterTwelveSeconds;
  };
  // 10 x the delay is 10: a stored 4 steps on to 13 and stops; 10.5 is past it already.
  for (const Case c : {Case{4.0f, 13.0f}, Case{10.5f, 10.5f}}) {
    SCOPED_TRACE(c.stored);
    TearDown();
    SetUp();
    data_.MaxFirstAdsTime = 1.0f;
    ConstantVariable::SetFloat(keys::FirstAdTime, c.stored);
    Build();
    Seconds(12.5f);
    EXPECT_FLOAT_EQ(ads().firstAdSeconds(), c.afterTwelveSeconds);
    EXPECT_FLOAT_EQ(ConstantVariable::GetFloat(keys::FirstAdTime), c.afterTwelveSeconds);
  }
}

TEST_F(AdManagerTest, NothingIsShownWithinAdsTimeOfTheLastAd) {
  data_.AdsTime = 60.0f;
  data_.MaxFirstAdsTime = 0.0f;
  Build();
  // The first ad of a launch also waits AdsTime.
  ASSERT_TRUE(Until([&] { return AdsReady(); }));
  ads().ShowVideoAds();
  EXPECT_EQ(breakCard(), nullptr);
  Seconds(60.0f - static_cast<float>(engine_->time().time) + 0.1f);
  ads().ShowVideoAds();
  ASSERT_NE(breakCard(), nullptr);
  CloseBreak();
  ASSERT_TRUE(Until([&] { return AdsReady(); }));
  const int loads = services().interstitial->loadsStarted();
  for (float wait : {0.5f, 5.0f, 10.0f}) {
    Seconds(wait);
    const float before = ads().timeSinceLastAd();
    ASSERT_LT(before, data_.AdsTime);
    ads().ShowVideoAds();
    EXPECT_EQ(breakCard(), nullptr);
    EXPECT_FLOAT_EQ(ads().timeSinceLastAd(), before);
  }
  EXPECT_EQ(services().interstitial->loadsStarted(), loads);
  EXPECT_EQ(ads().stats().videosShown, 1u);
  EXPECT_EQ(ads().stats().skippedByGates, 4u);
}

TEST_F(AdManagerTest, AReadyVideoIsShownFirstAndTheCachedInterstitialIsKept) {
  data_.AdsTime = 0.0f;
  data_.MaxFirstAdsTime = 0.0f;
  Build();
  ASSERT_TRUE(Until([&] { return AdsReady(); }));
  ads().ShowVideoAds();
  EXPECT_EQ(ads().stats().videosShown, 1u);
  EXPECT_EQ(ads().stats().interstitialsShown, 0u);
  EXPECT_FLOAT_EQ(ads().timeSinceLastAd(), 0.0f);
  EXPECT_FALSE(services().video->IsReady());
  EXPECT_TRUE(services().interstitial->HasInterstitial(InterstitialAds::kDefaultLocation));
  // The kept interstitial takes the next break; asked for while the video's card is still up,
  // it is not stacked on it but over at once, and the next one is asked for.
  ads().ShowVideoAds();
  EXPECT_EQ(ads().stats().interstitialsShown, 1u);
  int cards = 0;
  for (engine::Component* c : engine_->components())
    cards += dynamic_cast<BreakCard*>(c) != nullptr;
  EXPECT_EQ(cards, 1);
  ASSERT_TRUE(Until([&] { return LogCount("didCloseInterstitial -------------->") == 1; }));
  ASSERT_TRUE(Until(
      [&] { return services().interstitial->HasInterstitial(InterstitialAds::kDefaultLocation); }));
  CloseBreak();
}

TEST_F(AdManagerTest, WithNeitherReadyOnlyAnInterstitialIsRequested) {
  data_.AdsTime = 0.0f;
  data_.MaxFirstAdsTime = 0.0f;
  Build(AdsMode::Fail);
  // Before the interstitial SDK has started nothing is cached and no video ever loads.
  Seconds(0.5f);
  const int loads = services().interstitial->loadsStarted();
  const float before = ads().timeSinceLastAd();
  ads().ShowVideoAds();
  EXPECT_EQ(breakCard(), nullptr);
  EXPECT_EQ(services().interstitial->loadsStarted(), loads + 1);
  EXPECT_FLOAT_EQ(ads().timeSinceLastAd(), before);
  Frames(1);
  EXPECT_GT(ads().timeSinceLastAd(), before);
  EXPECT_EQ(ads().stats().videosShown + ads().stats().interstitialsShown, 0u);
}

TEST_F(AdManagerTest, AnAdThatFailsToShowStillCountsAsShown) {
  data_.AdsTime = 30.0f;
  data_.MaxFirstAdsTime = 0.0f;
  Build(AdsMode::Fail);
  // In the failing mode half the shows fail: run breaks until one of them has.
  int failedShows = 0;
  for (int round = 0; round < 20 && failedShows == 0; ++round) {
    ASSERT_TRUE(Until(
        [&] {
          ads().ShowVideoAds();
          return ads().timeSinceLastAd() == 0.0f;
        },
        120.0f));
    if (breakCard()) {
      CloseBreak();
    } else {
      ++failedShows;
    }
  }
  ASSERT_EQ(failedShows, 1);
  // Nothing was seen, yet the gate holds the next break back for AdsTime.
  Seconds(10.0f);
  const uint64_t gated = ads().stats().skippedByGates;
  ads().ShowVideoAds();
  EXPECT_EQ(ads().stats().skippedByGates, gated + 1);
}

TEST_F(AdManagerTest, ASecondManagerRemovesItselfAndLeavesTheFirstAlone) {
  data_.AdsTime = 0.0f;
  data_.MaxFirstAdsTime = 0.0f;
  Build();
  AdManager* first = &ads();
  Seconds(2.0f);
  const float running = first->timeSinceLastAd();
  // Loading the scene again brings a second copy.
  engine_->LoadScene(kScene);
  Frames(2);
  EXPECT_EQ(AdManager::Instance.get(), first);
  int managers = 0;
  for (engine::Component* c : engine_->components())
    managers += dynamic_cast<AdManager*>(c) != nullptr;
  EXPECT_EQ(managers, 1);
  EXPECT_GT(first->timeSinceLastAd(), running);
  // Its handlers were never added: each event is still logged once.
  ASSERT_TRUE(Until([&] { return AdsReady(); }));
  ads().ShowVideoAds();
  CloseBreak();
  ads().ShowVideoAds();
  EXPECT_EQ(ads().stats().interstitialsShown, 1u);
  CloseBreak();
  ASSERT_TRUE(Until([&] { return LogCount("didCacheInterstitial -------------->") >= 2; }));
  Seconds(1.0f);
  EXPECT_EQ(LogCount("didCloseInterstitial -------------->"), 1);
  EXPECT_EQ(LogCount("didCacheInterstitial -------------->"), 2);
}

}  // namespace
}  // namespace tessaro::test
