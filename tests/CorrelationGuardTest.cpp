#include "dsp/widening/CorrelationGuard.h"
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

namespace
{
using corvane::CorrelationGuard;

constexpr double sampleRate = 48000.0;

struct GuardCase
{
    float correlation; // of the pair the guard watches
    float monoSafety;
    float lowestSettledGain, highestSettledGain;
};

std::ostream& operator<< (std::ostream& os, const GuardCase& c)
{
    return os << "correlation " << c.correlation << ", mono safety " << c.monoSafety;
}

// Noise pairs of a given correlation: left = x, right = c x + sqrt(1 - c^2) y, x and y independent.
std::vector<float> guardGains (CorrelationGuard& guard, const GuardCase& c, int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    const auto independent = std::sqrt (1.0f - c.correlation * c.correlation);
    std::vector<float> gains;
    for (int n = 0; n < numSamples; ++n)
    {
        const auto x = random.nextFloat() - 0.5f, y = random.nextFloat() - 0.5f;
        guard.update (x, c.correlation * x + independent * y, c.monoSafety);
        gains.push_back (guard.gain());
    }
    return gains;
}

struct CorrelationGuardTest : ::testing::TestWithParam<GuardCase>
{
};

// Property: the gain never leaves [0.05, 1]; a correlation above the threshold for the mono safety
// (-0.65 at 0, 0.10 at 1) leaves the side untouched, and one below it settles near
// 1 - 1.6 x (threshold - correlation), never below the floor. After reset the guard behaves as a
// fresh one.
TEST_P (CorrelationGuardTest, GainSettlesOnItsDesignedTargetWithinBounds)
{
    const auto& c = GetParam();
    CorrelationGuard guard;
    guard.prepare (sampleRate);
    const auto gains = guardGains (guard, c, 48000, 3);
    for (size_t n = 0; n < gains.size(); ++n)
    {
        ASSERT_GE (gains[n], CorrelationGuard::gainFloor) << n;
        ASSERT_LE (gains[n], 1.0f) << n;
    }
    // Half a second is 40 time constants of the 12 ms fall and 3 of the 180 ms rise.
    for (size_t n = 24000; n < gains.size(); ++n)
    {
        ASSERT_GE (gains[n], c.lowestSettledGain) << n;
        ASSERT_LE (gains[n], c.highestSettledGain) << n;
    }

    guard.reset();
    CorrelationGuard fresh;
    fresh.prepare (sampleRate);
    EXPECT_EQ (guardGains (guard, c, 4800, 4), guardGains (fresh, c, 4800, 4));
}

// The settled ranges allow for the 45 ms correlation estimate of noise wandering by a few hundredths.
const GuardCase guardCases[] = {
    {1.0f, 1.0f, 1.0f, 1.0f},    // in phase: never touched
    {0.0f, 0.0f, 1.0f, 1.0f},    // uncorrelated, far above -0.65
    {0.0f, 1.0f, 0.7f, 0.95f},   // uncorrelated below 0.10: target 0.84
    {-0.5f, 1.0f, 0.05f, 0.1f},  // target 0.04, held at the floor
    {-1.0f, 0.0f, 0.43f, 0.45f}, // anti-phase below -0.65: target 0.44
    {-1.0f, 1.0f, 0.05f, 0.06f}, // anti-phase below 0.10: the floor
};
INSTANTIATE_TEST_SUITE_P (Cases, CorrelationGuardTest, ::testing::ValuesIn (guardCases));
} // namespace
