#include "tools/render/RenderAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int length = 96000; // two seconds: about twenty spectrum frames

// White noise, the same in both channels: energy in every third-octave band.
juce::AudioBuffer<float> monoNoise()
{
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, length);
    for (int n = 0; n < length; ++n)
        buffer.setSample (0, n, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
    buffer.copyFrom (1, 0, buffer, 0, 0, length);
    return buffer;
}

RenderReport analyse (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    RenderAnalysis analysis (sampleRate);
    // Uneven blocks, as a render with an odd block size delivers them.
    for (int start = 0; start < length; start += 777)
    {
        const auto count = juce::jmin (777, length - start);
        const juce::AudioBuffer<float> in (const_cast<float* const*> (input.getArrayOfReadPointers()), 2, start, count);
        const juce::AudioBuffer<float> out (const_cast<float* const*> (output.getArrayOfReadPointers()), 2, start, count);
        analysis.add (in, out, count, 0.0f);
    }
    return analysis.report();
}
} // namespace

// The fold-down figures tell a level change from colouring: a plain gain moves only the level,
// side content that cancels in mono moves nothing, and a comb filter shows in the worst band
// however small its level change.
TEST (RenderAnalysisTest, FoldDownSeparatesLevelFromColouring)
{
    const auto input = monoNoise();
    struct Case
    {
        const char* name;
        std::function<void (juce::AudioBuffer<float>&)> effect;
        double levelDb, worstAtLeastDb, worstAtMostDb;
    };
    const Case cases[] = {
        {"gain", [] (auto& b)
         { b.applyGain (0.5f); },
         -6.02, 0.0, 0.05},
        {"side only", [] (auto& b)
         {
              juce::Random random (5);
              for (int n = 0; n < length; ++n)
              {
                  const auto side = 0.2f * (random.nextFloat() * 2.0f - 1.0f);
                  b.addSample (0, n, side);
                  b.addSample (1, n, -side);
              } },
         0.0, 0.0, 0.05},
        // Adding a copy 1 ms later notches 500 Hz, 1.5 kHz, ... in both channels: a comb.
        {"comb", [&] (auto& b)
         {
             for (int ch = 0; ch < 2; ++ch)
                 for (int n = length - 1; n >= 48; --n)
                     b.setSample (ch, n, 0.5f * (b.getSample (ch, n) + b.getSample (ch, n - 48)));
         },
         -3.0, 6.0, 200.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto output = input;
        c.effect (output);
        const auto report = analyse (input, output);
        // Noise spectra averaged over twenty frames wobble by a few hundredths of a dB per band.
        EXPECT_NEAR (report.monoFoldDownLevelDb, c.levelDb, 0.1);
        EXPECT_GE (std::abs (report.monoFoldDownWorstBandDb), c.worstAtLeastDb);
        EXPECT_LE (std::abs (report.monoFoldDownWorstBandDb), c.worstAtMostDb + 0.25);
    }
}

// The stereo image comes out right for the three textbook cases.
TEST (RenderAnalysisTest, CorrelationAndSideToMidOfKnownImages)
{
    const auto input = monoNoise();
    auto inverted = input, unrelated = input;
    inverted.applyGain (1, 0, length, -1.0f);
    juce::Random random (9);
    for (int n = 0; n < length; ++n)
        unrelated.setSample (1, n, 0.3f * (random.nextFloat() * 2.0f - 1.0f));

    const auto same = analyse (input, input), opposite = analyse (input, inverted), independent = analyse (input, unrelated);
    EXPECT_NEAR (same.correlation, 1.0, 1e-9);
    EXPECT_FALSE (std::isfinite (same.sideToMidDb)); // no side at all: minus infinity, printed as null
    EXPECT_NEAR (opposite.correlation, -1.0, 1e-9);
    EXPECT_NEAR (independent.correlation, 0.0, 0.02); // 96000 independent samples: spread about 1 / sqrt(96000)
    EXPECT_NEAR (independent.sideToMidDb, 0.0, 0.1);
}
