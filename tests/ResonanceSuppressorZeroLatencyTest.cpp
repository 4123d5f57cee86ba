#include "tests/AllocationCounter.h"
#include "tests/BufferChecks.h"
#include "tests/SuppressorTestSupport.h"
#include "tests/TestSignals.h"

#include "dsp/resonance/RealFFT.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>

using namespace suppressor_testing;

namespace
{
struct Quality
{
    const char* name;
    int order, hop;
};

constexpr std::array<Quality, 2> qualities{Quality{"Live", 10, 256}, Quality{"Studio", 11, 512}};
constexpr std::array<double, 3> toneHz{220.0, 1000.0, 3300.0};

ResonanceSuppressor::Settings bothDetectors()
{
    auto settings = resonanceOnly (1.0f, 0.8f);
    settings.harshnessAmount = 0.5f;
    settings.harshnessLowHz = 700.0f;
    settings.harshnessHighHz = 20000.0f;
    return settings;
}

// Pink noise carrying three steady tones that stand about 20 dB above it.
juce::AudioBuffer<float> tonesOverPinkNoise (int numSamples)
{
    auto buffer = test_signals::pinkNoise (2, numSamples, 31, 0.5f);
    constexpr std::array<float, 3> amplitudes{0.5f, 0.2f, 0.12f};
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < numSamples; ++n)
            for (size_t t = 0; t < toneHz.size(); ++t)
                buffer.getWritePointer (ch)[n] += amplitudes[t] * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz[t] * n / sampleRate);
    return buffer;
}

juce::AudioBuffer<float> processed (const juce::AudioBuffer<float>& input, int order, int hop, bool zeroLatency, int blockSize = 512)
{
    PreparedSuppressor fixture (bothDetectors(), order, hop);
    fixture.suppressor.setZeroLatency (zeroLatency);
    fixture.suppressor.reset();
    auto output = input;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, std::min (blockSize, output.getNumSamples() - start));
        fixture.suppressor.process (block);
    }
    return output;
}

// Welch power spectrum of channel 0 from start, 4096-sample Hann frames at half overlap.
std::vector<double> powerSpectrum (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    constexpr int order = 13, size = 1 << order;
    resonance::RealFFT fft;
    fft.prepare (order);
    std::vector<double> power (size / 2 + 1, 0.0);
    for (int frame = start; frame + size <= start + length; frame += size / 2)
    {
        for (int i = 0; i < size; ++i)
            fft.getSamples()[i] = buffer.getSample (0, frame + i) * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));
        fft.forward();
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += (double) std::norm (fft.getBins()[k]);
    }
    return power;
}

double binHzOf (const std::vector<double>& power)
{
    return sampleRate / (double) (2 * (power.size() - 1));
}

// Power of a tone: its bin and the Hann window's main lobe around it.
double tonePower (const std::vector<double>& power, double hz)
{
    const auto centre = (int) std::lround (hz / binHzOf (power));
    double sum = 0.0;
    for (int k = centre - 2; k <= centre + 2; ++k)
        sum += power[(size_t) k];
    return sum;
}

// Octave-wide regions between 100 Hz and 16 kHz, each without the bins within a third of an octave of a tone.
std::vector<double> regionPowers (const std::vector<double>& power)
{
    std::vector<double> regions;
    for (double lowHz = 100.0; lowHz < 16000.0; lowHz *= 2.0)
    {
        double sum = 0.0;
        for (size_t k = 1; k < power.size(); ++k)
        {
            const auto hz = (double) k * binHzOf (power);
            auto nearTone = false;
            for (const auto tone : toneHz)
                nearTone = nearTone || std::abs (std::log2 (hz / tone)) <= 1.0 / 3.0;
            if (hz >= lowHz && hz < 2.0 * lowHz && !nearTone)
                sum += power[k];
        }
        regions.push_back (sum);
    }
    return regions;
}

double db (double ratio)
{
    return 10.0 * std::log10 (ratio);
}
} // namespace

// Property: once settled, the filters remove from each tone what the frames remove with their
// latency (within 3 dB), and leave the noise away from the tones where the frames leave it (1 dB).
TEST (ResonanceSuppressorZeroLatency, FollowsTheLatentSoundOnTonesOverPinkNoise)
{
    constexpr int length = 4 * 48000, settled = 48000, measured = 2 * 48000 + 24000;
    const auto input = tonesOverPinkNoise (length);
    const auto dry = powerSpectrum (input, settled, measured);

    for (const auto& quality : qualities)
    {
        SCOPED_TRACE (quality.name);
        const auto latent = processed (input, quality.order, quality.hop, false);
        const auto immediate = processed (input, quality.order, quality.hop, true);
        const auto latentPower = powerSpectrum (latent, settled + (1 << quality.order), measured);
        const auto immediatePower = powerSpectrum (immediate, settled, measured);

        for (const auto hz : toneHz)
        {
            const auto latentDb = db (tonePower (dry, hz) / tonePower (latentPower, hz));
            const auto immediateDb = db (tonePower (dry, hz) / tonePower (immediatePower, hz));
            std::cout << quality.name << " tone " << hz << " Hz: removed " << latentDb << " dB with latency, " << immediateDb << " dB without\n";
            EXPECT_GT (latentDb, 3.0) << hz; // the tones do stand out
            EXPECT_NEAR (immediateDb, latentDb, 3.0) << hz;
        }

        const auto latentRegions = regionPowers (latentPower);
        const auto immediateRegions = regionPowers (immediatePower);
        for (size_t r = 0; r < latentRegions.size(); ++r)
        {
            const auto differenceDb = db (immediateRegions[r] / latentRegions[r]);
            std::cout << quality.name << " region from " << 100 * (1 << r) << " Hz: " << differenceDb << " dB\n";
            EXPECT_NEAR (differenceDb, 0.0, 1.0) << "octave from " << 100 * (1 << r) << " Hz";
        }
    }
}

// Property: in zero-latency mode nothing is delayed: the first output of an impulse is at sample 0,
// even while the filters cut a tone, and the reported latency is 0 in both qualities.
TEST (ResonanceSuppressorZeroLatency, ReportsNoLatencyAndAnswersAnImpulseAtOnce)
{
    for (const auto& quality : qualities)
    {
        SCOPED_TRACE (quality.name);
        PreparedSuppressor fixture (bothDetectors(), quality.order, quality.hop);
        fixture.suppressor.setZeroLatency (true);
        fixture.suppressor.reset();
        EXPECT_EQ (fixture.suppressor.getLatencySamples(), 0);
        EXPECT_EQ (fixture.suppressor.getFrameSize(), 1 << quality.order);

        // Settle on the tones so that the sections are cutting, then an impulse on silence.
        auto tones = tonesOverPinkNoise (48000);
        fixture.suppressor.process (tones);
        ASSERT_GT (fixture.suppressor.getLatestReductionDb (0), 3.0f);
        juce::AudioBuffer<float> impulse (2, 256);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);
        fixture.suppressor.process (impulse);
        EXPECT_GT (std::abs (impulse.getSample (0, 0)), 0.1f);
        EXPECT_GT (std::abs (impulse.getSample (1, 0)), 0.1f);
    }
}

// Property: where nothing stands out, the filters rest: a clean sine sweep, which at the lowest
// sensitivity never stands out from its own window's spread, comes through within 0.5 dB of its
// input level at every moment, in both qualities.
TEST (ResonanceSuppressorZeroLatency, CleanSweepPassesWithinHalfADecibel)
{
    constexpr int length = 4 * 48000, window = 1024;
    juce::AudioBuffer<float> sweep (2, length);
    double phase = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const auto hz = 100.0 * std::pow (16000.0 / 100.0, (double) n / length);
        phase += juce::MathConstants<double>::twoPi * hz / sampleRate;
        for (int ch = 0; ch < 2; ++ch)
            sweep.setSample (ch, n, 0.5f * (float) std::sin (phase));
    }

    for (const auto& quality : qualities)
    {
        SCOPED_TRACE (quality.name);
        PreparedSuppressor fixture (resonanceOnly (0.0f, 0.5f), quality.order, quality.hop);
        fixture.suppressor.setZeroLatency (true);
        auto output = sweep;
        for (int start = 0; start < length; start += 64)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 64);
            fixture.suppressor.process (block);
        }
        auto worstDb = 0.0;
        for (int start = 0; start + window <= length; start += window)
            for (int ch = 0; ch < 2; ++ch)
                worstDb = std::max (worstDb, std::abs (db (output.getRMSLevel (ch, start, window) / sweep.getRMSLevel (ch, start, window)) * 2.0));
        std::cout << quality.name << " sweep: largest deviation " << worstDb << " dB\n";
        EXPECT_LT (worstDb, 0.5);
    }
}

// Property: loud, silent and denormal-range input, and settings out of range, give finite output;
// once prepared, processing, new settings and a reset allocate nothing.
TEST (ResonanceSuppressorZeroLatency, AbuseGivesFiniteOutputAndNothingIsAllocated)
{
    for (const auto gain : {1.0e6f, 0.0f, 1.0e-40f})
    {
        auto settings = bothDetectors();
        settings.harshnessAmount = 1.0f;
        settings.harshnessSensitivity = 1.0f;
        settings.maxReductionDb = 200.0f;
        settings.attackMs = 0.0f;
        PreparedSuppressor fixture (settings, 11, 512);
        fixture.suppressor.setZeroLatency (true);
        auto buffer = tonesOverPinkNoise (16384);
        buffer.applyGain (gain);

        testing_support::ScopedAllocationCount allocations;
        fixture.suppressor.process (buffer);
        settings.harshnessLowHz = 1000.0f;
        fixture.suppressor.setSettings (settings);
        fixture.suppressor.process (buffer);
        fixture.suppressor.reset();
        EXPECT_EQ (allocations.count(), 0) << gain;

        EXPECT_TRUE (testing_support::allFinite (buffer)) << gain;
        EXPECT_TRUE (std::isfinite (fixture.suppressor.getLatestReductionDb (0))) << gain;
    }
}

// Property: stereo blocks run both channels' filters side by side; that gives exactly what each
// channel gets on its own, and a mono block in between (channel 1 falls out of step) changes nothing
// for channel 0.
TEST (ResonanceSuppressorZeroLatency, ChannelsSideBySideEqualEachChannelAlone)
{
    const auto input = tonesOverPinkNoise (48000);
    const auto together = processed (input, 10, 256, true, 100);

    PreparedSuppressor alone (bothDetectors(), 10, 256);
    alone.suppressor.setZeroLatency (true);
    auto channelZero = input;
    for (int start = 0; start < input.getNumSamples(); start += 100)
    {
        juce::AudioBuffer<float> block (channelZero.getArrayOfWritePointers(), start < 24000 ? 1 : 2, start,
                                        std::min (100, input.getNumSamples() - start));
        alone.suppressor.process (block);
    }
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (channelZero.getSample (0, i), together.getSample (0, i)) << i;
}
