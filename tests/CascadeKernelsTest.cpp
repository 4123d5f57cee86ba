#include "dsp/resonance/CascadeKernels.h"
#include "tests/InstructionSets.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using resonance::CascadeKernels::maxRunSamples;
using resonance::CascadeKernels::maxSections;
using resonance::CascadeKernels::StereoCascade;

namespace
{
// One channel's sections as plain biquads, run the obvious way: each sample through every section
// in turn, in double.
struct PlainCascade
{
    struct Section
    {
        double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;
    };

    double process (double x)
    {
        for (auto& s : sections)
        {
            const auto y = s.b0 * x + s.s1;
            s.s1 = s.b1 * x + s.s2 - s.a1 * y;
            s.s2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

    std::vector<Section> sections;
};

// A stable peaking cut or boost of random centre, depth and width, as the filter bank designs them,
// with coefficients rounded to float as the lanes hold them.
PlainCascade::Section randomPeak (juce::Random& random)
{
    const auto w0 = juce::MathConstants<double>::twoPi * (30.0 + 19000.0 * random.nextDouble()) / 48000.0;
    const auto alpha = std::sin (w0) * (0.02 + 0.5 * random.nextDouble());
    const auto amplitude = std::pow (10.0, (24.0 * random.nextDouble() - 18.0) / 40.0);
    const auto a0 = 1.0 + alpha / amplitude;
    const auto rounded = [] (double c)
    { return (double) (float) c; };
    return {rounded ((1.0 + alpha * amplitude) / a0), rounded (-2.0 * std::cos (w0) / a0), rounded ((1.0 - alpha * amplitude) / a0),
            rounded (-2.0 * std::cos (w0) / a0), rounded ((1.0 - alpha / amplitude) / a0)};
}

void lend (const PlainCascade& channel, int lane, StereoCascade& cascade)
{
    for (size_t k = 0; k < channel.sections.size(); ++k)
    {
        const auto& s = channel.sections[k];
        const auto i = 2 * k + (size_t) lane;
        cascade.b0[i] = (float) s.b0;
        cascade.b1[i] = (float) s.b1;
        cascade.b2[i] = (float) s.b2;
        cascade.a1[i] = (float) s.a1;
        cascade.a2[i] = (float) s.a2;
    }
}

struct CascadeCase
{
    int leftSections, rightSections;
    std::vector<int> runs; // samples per call, in turn
};
} // namespace

// Property: on every instruction set, any number of sections in either channel and any run length,
// the wavefront gives each channel its own cascade's output, sample by sample and from call to
// call, within float rounding of the same sections run plainly in double; channels never leak into
// each other.
TEST (CascadeKernelsTest, EachChannelGetsItsOwnCascade)
{
    const CascadeCase cases[] = {
        {1, 1, {1, 7, 32, 64}},
        {12, 12, {32, 32, 32, 5, 64}},
        {5, 0, {32, 17, 1, 64}},
        {3, 9, {64, 32, 2}},
        {maxSections, 2, {maxRunSamples, 31, 33}},
    };

    testing_support::forEachInstructionSet (
        [&cases] (const std::string& instructionSet)
        {
            for (const auto& c : cases)
            {
                juce::Random random (c.leftSections * 31 + c.rightSections);
                std::array<PlainCascade, 2> plain;
                for (int k = 0; k < c.leftSections; ++k)
                    plain[0].sections.push_back (randomPeak (random));
                for (int k = 0; k < c.rightSections; ++k)
                    plain[1].sections.push_back (randomPeak (random));

                StereoCascade cascade;
                lend (plain[0], 0, cascade);
                lend (plain[1], 1, cascade);
                cascade.numSections = std::max (c.leftSections, c.rightSections);

                for (const auto run : c.runs)
                {
                    std::array<std::vector<float>, 2> samples;
                    for (auto& channel : samples)
                        for (int n = 0; n < run; ++n)
                            channel.push_back (random.nextFloat() * 2.0f - 1.0f);
                    auto expected = samples;
                    for (size_t ch = 0; ch < 2; ++ch)
                        for (auto& x : expected[ch])
                            x = (float) plain[ch].process ((double) x);

                    resonance::CascadeKernels::run (cascade, samples[0].data(), samples[1].data(), run);
                    for (size_t ch = 0; ch < 2; ++ch)
                        for (size_t n = 0; n < (size_t) run; ++n)
                            // 1e-4: float coefficients and float rounding through up to 16 sections
                            ASSERT_NEAR (samples[ch][n], expected[ch][n], 1e-4f)
                                << instructionSet << ", sections " << c.leftSections << "/" << c.rightSections << ", channel " << ch << ", sample " << n;
                }
            }
        });
}
