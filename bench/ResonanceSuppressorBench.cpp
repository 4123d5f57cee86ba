#include "dsp/resonance/RealFFT.h"
#include "dsp/resonance/ResonanceSuppressor.h"
#include "tests/TestSignals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

// Three seconds of broadband noise carrying a boomy, a honky and a whistling resonance.
juce::AudioBuffer<float> resonantNoise()
{
    juce::Random random (42);
    juce::AudioBuffer<float> buffer (2, 3 * (int) sampleRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            const auto t = juce::MathConstants<double>::twoPi * n / sampleRate;
            const auto tones = 0.2 * std::sin (180.0 * t) + 0.1 * std::sin (2500.0 * t) + 0.05 * std::sin (5200.0 * t);
            buffer.setSample (ch, n, 0.1f * (random.nextFloat() * 2.0f - 1.0f) + (float) tones);
        }
    }
    return buffer;
}

// Input 0 resonant noise; 1 pink noise, every bin live, the dense worst case; 2 a clipped guitar riff.
juce::AudioBuffer<float> benchInput (int input)
{
    if (input == 1)
        return test_signals::pinkNoise (2, 3 * (int) sampleRate, 5, 0.9f);
    if (input == 2)
        return test_signals::clippedGuitarPhrase (2, 3 * (int) sampleRate, sampleRate, 4);
    return resonantNoise();
}

// Nanoseconds per stereo sample, as Google Benchmark's inverted rate of samples per second.
benchmark::Counter perStereoSample (int samplesPerIteration)
{
    return benchmark::Counter ((double) samplesPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The suppressor with both detectors fully on, fed host-sized blocks of a looping input.
// Arguments: block size; input (see benchInput). Zero latency applies the attenuation by filters.
void suppressor (benchmark::State& state, int fftOrder, int hopSize, bool zeroLatency)
{
    const auto blockSize = (int) state.range (0);
    resonance::ResonanceSuppressor suppressor;
    suppressor.prepare (sampleRate, fftOrder, hopSize);
    suppressor.setZeroLatency (zeroLatency);
    resonance::ResonanceSuppressor::Settings settings;
    settings.amount = 1.0f;
    settings.harshnessAmount = 1.0f;
    settings.harshnessLowHz = 700.0f;
    settings.harshnessHighHz = 20000.0f;
    suppressor.setSettings (settings);

    const auto source = benchInput ((int) state.range (1));
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > source.getNumSamples())
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, position, blockSize);
        suppressor.process (block);
        benchmark::DoNotOptimize (block.getWritePointer (0));
        position += blockSize;
    }
    state.counters["stereo_sample"] = perStereoSample (blockSize);
}

// Baseline: the two transforms of one frame, as the suppressor runs them.
void transformPair (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    resonance::RealFFT fft;
    fft.prepare (order);
    juce::Random random (7);
    for (int i = 0; i < fft.getSize(); ++i)
        fft.getSamples()[i] = random.nextFloat();

    for (auto _ : state)
    {
        fft.forward();
        fft.inverse();
        benchmark::DoNotOptimize (fft.getSamples());
    }
}
} // namespace

BENCHMARK_CAPTURE (suppressor, live, 10, 256, false)->ArgNames ({"block", "input"})->ArgsProduct ({{64, 256, 512, 1024}, {0}})->ArgsProduct ({{64, 512}, {1, 2}});
BENCHMARK_CAPTURE (suppressor, studio, 11, 512, false)->ArgNames ({"block", "input"})->ArgsProduct ({{64, 256, 1024}, {0}})->ArgsProduct ({{512}, {1, 2}});
// The zero-latency mode is held to 1.5 times the Live suppressor's cost per stereo sample.
BENCHMARK_CAPTURE (suppressor, live_zero_latency, 10, 256, true)->ArgNames ({"block", "input"})->ArgsProduct ({{64, 512}, {0, 1, 2}});
BENCHMARK_CAPTURE (suppressor, studio_zero_latency, 11, 512, true)->ArgNames ({"block", "input"})->ArgsProduct ({{64, 512}, {0, 1, 2}});
BENCHMARK (transformPair)->Arg (10)->Arg (11);
