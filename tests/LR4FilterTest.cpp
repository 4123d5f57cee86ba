#include "dsp/widening/LR4Filter.h"
#include <gtest/gtest.h>

namespace
{
using corvane::LR4Filter;
constexpr auto lowPassKind = LR4Filter::Kind::lowPass;
constexpr auto highPassKind = LR4Filter::Kind::highPass;

// The filter's first samples of impulse response; equal designs give equal responses.
std::vector<float> impulseResponseOf (LR4Filter filter, size_t length = 256)
{
    filter.reset();
    std::vector<float> response (length);
    for (size_t n = 0; n < length; ++n)
        response[n] = filter.processSample (n == 0 ? 1.0f : 0.0f);
    return response;
}

// Magnitude of an impulse response at a frequency, by direct DFT.
double magnitudeAt (const std::vector<double>& response, double hz, double sampleRate)
{
    std::complex<double> sum;
    for (size_t n = 0; n < response.size(); ++n)
        sum += response[n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * hz * (double) n / sampleRate);
    return std::abs (sum);
}

struct ClampCase
{
    double sampleRate;
    float requestedHz, designedHz;
};

std::ostream& operator<< (std::ostream& os, const ClampCase& c)
{
    return os << c.sampleRate << " Hz rate, " << c.requestedHz << " Hz asked, " << c.designedHz << " Hz designed";
}

struct LR4FilterClampTest : ::testing::TestWithParam<ClampCase>
{
};

// Property: out-of-range cutoffs design exactly the clamped filter.
TEST_P (LR4FilterClampTest, CutoffClampsToTheAudibleRange)
{
    const auto& c = GetParam();
    LR4Filter lowPass{lowPassKind}, lowPassReference{lowPassKind};
    LR4Filter highPass{highPassKind}, highPassReference{highPassKind};
    for (LR4Filter* filter : std::initializer_list<LR4Filter*>{&lowPass, &lowPassReference, &highPass, &highPassReference})
        filter->prepare (c.sampleRate, 1000.0f);

    lowPass.setCutoffHz (c.requestedHz);
    highPass.setCutoffHz (c.requestedHz);
    lowPassReference.setCutoffHz (c.designedHz);
    highPassReference.setCutoffHz (c.designedHz);

    EXPECT_EQ (impulseResponseOf (lowPass), impulseResponseOf (lowPassReference));
    EXPECT_EQ (impulseResponseOf (highPass), impulseResponseOf (highPassReference));
}

const ClampCase clampCases[] = {
    {48000.0, 5.0f, 20.0f},
    {48000.0, 30000.0f, 21600.0f},
    {44100.0, 30000.0f, 19845.0f},
    {96000.0, 1234.5f, 1234.5f},
};
INSTANTIATE_TEST_SUITE_P (Cases, LR4FilterClampTest, ::testing::ValuesIn (clampCases));

// Property: the Linkwitz-Riley edges, -6 dB for both filters at the cutoff, and low-pass plus
// high-pass summing to an all-pass (flat magnitude) across the band.
TEST (LR4FilterTest, CrossoverIsMinusSixDbAtCutoffAndSumsFlat)
{
    constexpr double sampleRate = 48000.0;
    for (const auto cutoffHz : {80.0f, 300.0f, 2500.0f, 8000.0f})
    {
        LR4Filter lowPass{lowPassKind};
        LR4Filter highPass{highPassKind};
        lowPass.prepare (sampleRate, cutoffHz);
        highPass.prepare (sampleRate, cutoffHz);

        // Impulse responses of each filter and of their sum, then magnitudes by direct DFT.
        std::vector<double> low (16384), high (16384), sum (16384);
        for (size_t n = 0; n < sum.size(); ++n)
        {
            const auto x = n == 0 ? 1.0f : 0.0f;
            low[n] = (double) lowPass.processSample (x);
            high[n] = (double) highPass.processSample (x);
            sum[n] = low[n] + high[n];
        }
        // 0.01 dB covers the float rounding of the coefficients.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitudeAt (low, cutoffHz, sampleRate)), -6.0206, 0.01) << cutoffHz;
        EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitudeAt (high, cutoffHz, sampleRate)), -6.0206, 0.01) << cutoffHz;
        for (const auto hz : {30.0, 200.0, 1000.0, 5000.0, 15000.0})
            // 2e-3 (0.02 dB): float coefficients of low-cutoff biquads are that coarse near DC.
            EXPECT_NEAR (magnitudeAt (sum, hz, sampleRate), 1.0, 2e-3) << cutoffHz << " Hz cutoff at " << hz << " Hz";
    }
}

// Property: reset forgets the signal completely: afterwards the output is that of a fresh filter.
TEST (LR4FilterTest, ResetMatchesFreshFilter)
{
    LR4Filter used{lowPassKind}, fresh{lowPassKind};
    used.prepare (44100.0, 700.0f);
    fresh.prepare (44100.0, 700.0f);
    juce::Random random (7);
    for (int n = 0; n < 1000; ++n)
        used.processSample (random.nextFloat() * 2.0f - 1.0f);

    used.reset();
    for (int n = 0; n < 1000; ++n)
    {
        const auto x = random.nextFloat() * 2.0f - 1.0f;
        ASSERT_EQ (used.processSample (x), fresh.processSample (x)) << "sample " << n;
    }
}
} // namespace
