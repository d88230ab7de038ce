#include <algorithm>

#include "tests/game/TutorialFixture.h"

namespace tessaro::test {
namespace {

class TutorialSpawnerTest : public TutorialFixture {};

// The first block is placed at load in the scene's initial direction, before any input: it
// starts 5 units beyond its place and slides in over half a second.
struct DirectionCase {
  const char* name;
  BlockDir dir;
  glm::vec3 step;  // from the starting block's centre to the new block's, per unit of distance
};

class TutorialFirstBlock : public TutorialFixture,
                           public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(TutorialFirstBlock, LiesInTheScenesInitialDirection) {
  const DirectionCase c = GetParam();
  LoadTutorial([&] { course().blockDir = c.dir; });
  const glm::vec3 start = course().CurrentBlock->transform().position();
  const float d = course().DistanceVal;
  EXPECT_EQ(course().blockCounter, 1);
  ASSERT_EQ(course().transform().childCount(), 2u);
  const glm::vec3 entry = lastPlaced().transform().position();
  EXPECT_GT(glm::dot(entry - start, c.step), d + 4.0f) << "still sliding in from 5 units out";
  Seconds(0.6f);
  const glm::vec3 rest = lastPlaced().transform().position();
  EXPECT_NEAR(glm::distance(rest, start + c.step * d), 0.0f, 1e-4f);
  // A copy of a template at the template's own scale; it is not current until landed on.
  const glm::vec3 scale = lastPlaced().transform().localScale();
  EXPECT_TRUE(std::any_of(course().blockTemplates.begin(), course().blockTemplates.end(),
                          [&](const auto& t) { return t->transform().localScale() == scale; }));
  EXPECT_EQ(course().CurrentBlock.get(), &course().transform().GetChild(0)->gameObject());
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialFirstBlock,
                         ::testing::Values(DirectionCase{"Forward", BlockDir::Forward, {0, 0, 1}},
                                           DirectionCase{"Left", BlockDir::Left, {-1, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// topPosDif is the newest top's height minus the one placed before; the jump aims by it.
struct TopCase {
  const char* name;
  float templateHeight;  // the starting block is 1.2 tall
  float topPosDif;
};

class TutorialTopDifference : public TutorialFixture,
                              public ::testing::WithParamInterface<TopCase> {};

TEST_P(TutorialTopDifference, FollowsTheNextBlocksTop) {
  const TopCase c = GetParam();
  LoadTutorial([&] {
    for (auto& t : course().blockTemplates) {
      const glm::vec3 s = t->transform().localScale();
      t->transform().set_localScale({s.x, c.templateHeight, s.z});
    }
  });
  EXPECT_NEAR(course().topPosDif, c.topPosDif, 1e-5f);
  // The jump comes down on the new block's top, whatever its height.
  FullJump();
  EXPECT_EQ(course().blockCounter, 2);
  const float top = course().CurrentBlock->transform().Find("TopPos")->position().y;
  EXPECT_NEAR(tutor().transform().position().y - top, 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialTopDifference,
                         ::testing::Values(TopCase{"Lower", 0.6f, -0.6f},
                                           TopCase{"Equal", 1.2f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialSpawnerTest, AJumpSetsTheSquashedBlockBackThenPunchesIt) {
  LoadTutorial();
  Seconds(0.6f);
  engine::Transform& block = course().CurrentBlock->transform();
  const glm::vec3 rest = course().CurrentBlockScale;
  pointer_->Press(*pointer_->FindFreePoint());
  Frames(FullChargeFrames());
  ASSERT_LT(block.localScale().y, rest.y);
  pointer_->Release();
  Frames(1);
  // Back to its own scale at the jump, then swinging about it.
  bool swung = false;
  for (int i = 0; i < 30; ++i) {
    swung = swung || block.localScale().y > rest.y + 0.05f;
    Frames(1);
  }
  EXPECT_TRUE(swung);
  Seconds(0.5f);
  EXPECT_NEAR(block.localScale().y, rest.y, 1e-4f);
}

}  // namespace
}  // namespace tessaro::test
