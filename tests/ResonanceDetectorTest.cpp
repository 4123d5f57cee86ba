#include "tests/SuppressorTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace suppressor_testing;

// Resonance detector, through a channel's detectors fed spectrum by spectrum.

struct ThresholdCase
{
    float sensitivity, sharpness, peakAboveNeighboursDb, expectedReductionDb;
};

std::ostream& operator<< (std::ostream& stream, const ThresholdCase& c)
{
    return stream << "sensitivity " << c.sensitivity << ", sharpness " << c.sharpness << ", peak " << c.peakAboveNeighboursDb << " dB";
}

struct ResonanceThresholdTest : ::testing::TestWithParam<ThresholdCase>
{
};

// Property: a bin is attenuated in proportion to how far it stands above the threshold, up to
// maxReductionDb at threshold + range; every other bin keeps its exact value.
TEST_P (ResonanceThresholdTest, PeakIsAttenuatedByItsHeightAboveTheThreshold)
{
    auto settings = resonanceOnly (GetParam().sensitivity, GetParam().sharpness);
    settings.attackMs = settings.releaseMs = 1.0f; // settles within a few frames
    PreparedAttenuator fixture (settings);
    auto input = flatSpectrum (fixture.attenuator.getNumBins());
    input[peakBin] *= juce::Decibels::decibelsToGain (GetParam().peakAboveNeighboursDb);

    const auto reductionsDb = reductionsAfterFrames (fixture.attenuator, input, 50);

    EXPECT_NEAR (reductionsDb[peakBin], GetParam().expectedReductionDb, 1.0e-3f); // float rounding of the dB chain
    auto settledFrame = input;
    EXPECT_NEAR (fixture.attenuator.process (settledFrame.data()), GetParam().expectedReductionDb, 1.0e-3f); // what the meters show
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (reductionsDb[i], i == (size_t) peakBin ? reductionsDb[i] : 0.0f) << "bin " << i;
}

// Threshold 18 - 13 · sensitivity dB, full detection a range of 9 - 6 · sharpness dB above it.
INSTANTIATE_TEST_SUITE_P (Cases, ResonanceThresholdTest, ::testing::Values (ThresholdCase{0.5f, 0.5f, 11.0f, 0.0f}, ThresholdCase{0.5f, 0.5f, 14.5f, 8.0f}, ThresholdCase{0.5f, 0.5f, 17.5f, 16.0f}, ThresholdCase{0.5f, 0.5f, 30.0f, 16.0f}, ThresholdCase{1.0f, 1.0f, 4.5f, 0.0f}, ThresholdCase{1.0f, 1.0f, 6.5f, 8.0f}, ThresholdCase{1.0f, 1.0f, 8.0f, 16.0f}, ThresholdCase{0.0f, 0.0f, 17.5f, 0.0f}, ThresholdCase{0.0f, 0.0f, 22.5f, 8.0f}, ThresholdCase{0.0f, 0.0f, 27.0f, 16.0f}, ThresholdCase{1.0f, 2.0f, 6.5f, 8.0f})); // sharpness beyond 1 acts as 1 rather than turning the range negative

// Property: neighbours within ±h bins mask a peak, those further away do not; h shrinks with sharpness.
TEST (ResonanceNeighbourhood, OnlyBinsWithinTheHalfWidthMaskAPeak)
{
    struct Case
    {
        int order;
        float sharpness;
        int halfWidth;
    };
    for (const auto c : {Case{liveOrder, 0.0f, 12}, Case{liveOrder, 0.5f, 9}, Case{liveOrder, 1.0f, 6}, Case{11, 0.5f, 17}})
    {
        for (const auto distance : {c.halfWidth, c.halfWidth + 1})
        {
            PreparedAttenuator fixture (resonanceOnly (0.5f, c.sharpness), c.order, 1 << (c.order - 2));
            auto input = flatSpectrum (fixture.attenuator.getNumBins());
            const auto peak = std::polar (31.6f, 0.3f); // 30 dB above the floor
            input[peakBin] = input[(size_t) (peakBin - distance)] = input[(size_t) (peakBin + distance)] = peak;

            const auto reductionDb = reductionsAfterFrames (fixture.attenuator, input, 1)[peakBin];
            if (distance == c.halfWidth)
                EXPECT_EQ (reductionDb, 0.0f) << "order " << c.order << ", sharpness " << c.sharpness;
            else
                EXPECT_GT (reductionDb, 0.5f) << "order " << c.order << ", sharpness " << c.sharpness;
        }
    }
}

// Property: bins are judged in order, each against its lower neighbours as already attenuated in
// this frame: a peak beside a stronger, attenuated peak is caught. Bin 100 stands 19 dB above its
// neighbours and loses 16 dB; against that, bin 103 stands 14.5 dB out (8 dB of reduction), while
// against bin 100's original level it would stand 0.6 dB below its neighbours.
TEST (ResonanceNeighbourhood, LowerNeighboursCountAtTheirAttenuatedLevel)
{
    auto settings = resonanceOnly (0.5f, 0.5f);
    settings.attackMs = 1.0f;
    PreparedAttenuator fixture (settings);
    auto input = flatSpectrum (fixture.attenuator.getNumBins());
    input[peakBin] *= 100.0f;
    input[peakBin + 3] *= 31.6f;

    const auto reductionsDb = reductionsAfterFrames (fixture.attenuator, input, 50);
    EXPECT_NEAR (reductionsDb[peakBin], 16.0f, 1.0e-3f);
    EXPECT_NEAR (reductionsDb[peakBin + 3], 8.0f, 0.5f); // 31.6 is 30 dB only to within 0.01 dB
}

// Property: a standing resonance is pulled down at the attack rate and let go at the release rate:
// after one attack time the reduction has covered 1 - 1/e of the way to maxReductionDb · amount,
// after one release time 1/e of it is left.
TEST (ResonanceTiming, AttackAndReleaseFollowTheirTimeConstants)
{
    struct Case
    {
        float amount, maxReductionDb;
    };
    for (const auto c : {Case{1.0f, 16.0f}, Case{0.5f, 12.0f}})
    {
        auto settings = resonanceOnly (0.5f, 0.5f);
        settings.amount = c.amount;
        settings.maxReductionDb = c.maxReductionDb;
        settings.attackMs = 32.0f;  // 6 hops of 256 samples at 48 kHz
        settings.releaseMs = 64.0f; // 12 hops
        PreparedAttenuator fixture (settings);
        const auto floor = flatSpectrum (fixture.attenuator.getNumBins());
        auto resonant = floor;
        resonant[peakBin] *= 31.6f;

        const auto fullDb = c.maxReductionDb * c.amount;
        const auto afterAttackDb = reductionsAfterFrames (fixture.attenuator, resonant, 6)[peakBin];
        EXPECT_NEAR (afterAttackDb, fullDb * (1.0f - std::exp (-1.0f)), 1.0e-3f) << c.amount; // float rounding over 6 frames

        const auto settledDb = reductionsAfterFrames (fixture.attenuator, resonant, 60)[peakBin];
        EXPECT_NEAR (settledDb, fullDb, 1.0e-3f) << c.amount; // e^-11 of the way is left

        const auto afterReleaseDb = reductionsAfterFrames (fixture.attenuator, floor, 12)[peakBin];
        EXPECT_NEAR (afterReleaseDb, settledDb * std::exp (-1.0f), 1.0e-3f) << c.amount;
    }
}
