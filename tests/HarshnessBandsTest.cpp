#include "tests/SuppressorTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace suppressor_testing;

// Harshness bands, through a channel's detectors fed spectrum by spectrum.

struct HarshnessCase
{
    int fftOrder;
    float lowHz, highHz, amount;
    float touchableFromHz, touchableToHz; // the band with its ramps, after clamping
};

std::ostream& operator<< (std::ostream& stream, const HarshnessCase& c)
{
    return stream << c.lowHz << " to " << c.highHz << " Hz, amount " << c.amount;
}

struct HarshnessBandTest : ::testing::TestWithParam<HarshnessCase>
{
};

// Property: with a band 20 dB louder than the rest, exactly the bins within the band and its ramps
// are attenuated, never by more than harshnessMaxReductionDb · harshnessAmount · 2.2.
TEST_P (HarshnessBandTest, OnlyTheBandAndItsRampsAreAttenuatedWithinTheBound)
{
    const auto& c = GetParam();
    PreparedAttenuator fixture (harshnessOnly (c.lowHz, c.highHz, c.amount), c.fftOrder, 1 << (c.fftOrder - 2));
    auto input = flatSpectrum (fixture.attenuator.getNumBins());
    const auto binHz = (float) sampleRate / (float) (1 << c.fftOrder);
    for (size_t i = 0; i < input.size(); ++i)
        if (const auto hz = binHz * (float) i; hz > c.touchableFromHz && hz < c.touchableToHz)
            input[i] *= 10.0f;

    const auto reductionsDb = reductionsAfterFrames (fixture.attenuator, input, 1000); // 5.3 s, long after the 400 ms attack
    const auto boundDb = 8.0f * c.amount * 2.2f;

    for (size_t i = 0; i < input.size(); ++i)
    {
        const auto hz = binHz * (float) i;
        if (hz <= c.touchableFromHz || hz >= c.touchableToHz)
        {
            ASSERT_EQ (reductionsDb[i], 0.0f) << hz << " Hz";
        }
        else
        {
            ASSERT_GT (reductionsDb[i], 0.0f) << hz << " Hz";
        }
        ASSERT_LE (reductionsDb[i], boundDb + 1.0e-4f) << hz << " Hz"; // dB rounding
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, HarshnessBandTest, ::testing::Values (HarshnessCase{liveOrder, 2000.0f, 8000.0f, 1.0f, 1600.0f, 9600.0f},   // ramps of 400 Hz below, 1600 Hz above
                                                                       HarshnessCase{liveOrder, 8000.0f, 20000.0f, 1.5f, 6400.0f, 21200.0f}, // weight 2.2 above 16 kHz
                                                                       HarshnessCase{11, 10.0f, 50.0f, 1.0f, 16.0f, 264.0f}));               // clamped to 20 to 220 Hz; 23.4 Hz bins resolve the edges

// Property: across the lower ramp the attenuation rises steadily into the band.
TEST (HarshnessRamp, LowerRampRisesSteadily)
{
    PreparedAttenuator fixture (harshnessOnly (2000.0f, 8000.0f, 1.0f));
    auto input = flatSpectrum (fixture.attenuator.getNumBins());
    for (int i = 35; i <= 204; ++i) // 1640 to 9560 Hz
        input[(size_t) i] *= 10.0f;

    const auto reductionsDb = reductionsAfterFrames (fixture.attenuator, input, 1000);
    for (int i = 35; i <= 51; ++i) // 1640 to 2390 Hz, from low - C to low + C
        EXPECT_GT (reductionsDb[(size_t) i], reductionsDb[(size_t) i - 1]) << "bin " << i;
}
