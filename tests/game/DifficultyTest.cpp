/*
 * Checks how a step from 0 to 11 becomes cube weights, cylinder radius changes and gaps, and how a
 * difficulty with a number of placed blocks picks that step. The calculator is tested alone first,
 * then through DifficultyManager, where the step is recognised from the weights that come back.
 * Both halves compare with kWeights, so a change to the weight curve has to be carried into that
 * table as well.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "game/core/DifficultyCalculator.h"
#include "game/core/DifficultyManager.h"

namespace tessaro {
namespace {

// The integer weights of each step, fractions dropped: small, medium, big.
constexpr std::array<std::array<int, 3>, 12> kWeights{{{0, 0, 100},
                                                       {2, 4, 93},
                                                       {4, 9, 86},
                                                       {6, 13, 79},
                                                       {9, 18, 72},
                                                       {11, 22, 65},
                                                       {13, 27, 59},
                                                       {15, 31, 52},
                                                       {18, 36, 45},
                                                       {20, 40, 38},
                                                       {22, 45, 31},
                                                       {25, 50, 25}}};

// Each weight loses its fraction separately, so a row need not add up to 100. Step 5 has 25*5/11 =
// 11.36, 50*5/11 = 22.7 and 100 - 75*5/11 = 65.9, which become 11, 22 and 65, a sum of 98.
// Rounding to the nearest integer would fail here.
TEST(DifficultyCalculatorTest, WeightsOfEveryStep) {
  const DifficultyCalculator calculator;
  for (int step = 0; step < 12; ++step) {
    const CalculatedDifficulty d = calculator.Calculate(step);
    const auto& w = kWeights[static_cast<size_t>(step)];
    EXPECT_EQ(d.smallCubeProb, w[0]) << "step " << step;
    EXPECT_EQ(d.mediumCubeProb, w[1]) << "step " << step;
    EXPECT_EQ(d.bigCubeProb, w[2]) << "step " << step;
  }
}

struct FloatCase {
  int step;
  float cyMin, cyMax, minDist, maxDist;
};

class DifficultyFloatsTest : public ::testing::TestWithParam<FloatCase> {};

// Steps 0 and 11 pin the two ends, and step 5 pins the straight line between them.
TEST_P(DifficultyFloatsTest, CylinderChangeAndGapsRunFromBeginToEnd) {
  const FloatCase c = GetParam();
  const CalculatedDifficulty d = DifficultyCalculator().Calculate(c.step);
  EXPECT_FLOAT_EQ(d.cylinderMinRadius, c.cyMin);
  EXPECT_FLOAT_EQ(d.cylinderMaxRadius, c.cyMax);
  EXPECT_FLOAT_EQ(d.minDistance, c.minDist);
  EXPECT_FLOAT_EQ(d.maxDistance, c.maxDist);
}

// Step 5 is 5/11 of the way: -0.2*5/11, 0.2*6/11, 0.5 + 5/11, 1 + 10/11.
INSTANTIATE_TEST_SUITE_P(Steps, DifficultyFloatsTest,
                         ::testing::Values(FloatCase{0, 0.0f, 0.2f, 0.5f, 1.0f},
                                           FloatCase{5, -0.09090909f, 0.10909091f, 0.95454545f,
                                                     1.9090909f},
                                           FloatCase{11, -0.2f, 0.0f, 1.5f, 3.0f}));

// Each pair of values belongs to one end alone: a big weight of 100 occurs only at step 0 and a
// small weight of 25 only at step 11. A step below the scale must therefore act as 0, and one
// above it as 11.
TEST(DifficultyCalculatorTest, StepsOutsideTheScaleAreClamped) {
  const DifficultyCalculator calculator;
  for (int step : {-1, -100}) {
    const CalculatedDifficulty d = calculator.Calculate(step);
    EXPECT_EQ(d.bigCubeProb, 100) << step;
    EXPECT_FLOAT_EQ(d.maxDistance, 1.0f) << step;
  }
  for (int step : {12, 1000}) {
    const CalculatedDifficulty d = calculator.Calculate(step);
    EXPECT_EQ(d.smallCubeProb, 25) << step;
    EXPECT_FLOAT_EQ(d.minDistance, 1.5f) << step;
  }
}

struct BlocksCase {
  GameDifficulty difficulty;
  int blocks;
  int step;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails; without it the message would show the raw bytes of the struct.
void PrintTo(const BlocksCase& c, std::ostream* os) {
  *os << "difficulty " << static_cast<int>(c.difficulty) << ", blocks " << c.blocks << ", step "
      << c.step;
}

class DifficultyManagerTest : public ::testing::TestWithParam<BlocksCase> {};

// The step is read back from the medium weight, which differs at every step.
TEST_P(DifficultyManagerTest, BlocksPlacedMapToAStepOfTheDifficulty) {
  const BlocksCase c = GetParam();
  const CalculatedDifficulty d = DifficultyManager().CalculateDifficulty(c.difficulty, c.blocks);
  EXPECT_EQ(d.mediumCubeProb, kWeights[static_cast<size_t>(c.step)][1]);
  EXPECT_EQ(d.smallCubeProb, kWeights[static_cast<size_t>(c.step)][0]);
}

using D = GameDifficulty;
// Every 15 blocks move the step up by one, for at most five steps from where the difficulty
// starts: 0 for EASY, 3 for MEDIUM, 6 for HARD. MEDIUM with 74 blocks gives 3 + 4 = 7, with 75 it
// gives 8, and 1000 stays at 8. Counts below zero stay on the starting step, and None follows the
// same steps as EASY.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DifficultyManagerTest,
    ::testing::Values(
        BlocksCase{D::EASY, 0, 0}, BlocksCase{D::EASY, 1, 0}, BlocksCase{D::EASY, 14, 0},
        BlocksCase{D::EASY, 15, 1}, BlocksCase{D::EASY, 74, 4}, BlocksCase{D::EASY, 75, 5},
        BlocksCase{D::EASY, 1000, 5}, BlocksCase{D::EASY, -1, 0}, BlocksCase{D::EASY, -20, 0},
        BlocksCase{D::MEDIUM, 0, 3}, BlocksCase{D::MEDIUM, 1, 3}, BlocksCase{D::MEDIUM, 14, 3},
        BlocksCase{D::MEDIUM, 15, 4}, BlocksCase{D::MEDIUM, 74, 7}, BlocksCase{D::MEDIUM, 75, 8},
        BlocksCase{D::MEDIUM, 1000, 8}, BlocksCase{D::MEDIUM, -1, 3}, BlocksCase{D::HARD, 0, 6},
        BlocksCase{D::HARD, 1, 6}, BlocksCase{D::HARD, 14, 6}, BlocksCase{D::HARD, 15, 7},
        BlocksCase{D::HARD, 74, 10}, BlocksCase{D::HARD, 75, 11}, BlocksCase{D::HARD, 1000, 11},
        BlocksCase{D::HARD, -1, 6}, BlocksCase{D::None, 1, 0}, BlocksCase{D::None, 15, 1},
        BlocksCase{D::None, 75, 5}, BlocksCase{D::None, -1, 0}));

}  // namespace
}  // namespace tessaro
