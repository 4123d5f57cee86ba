#include "processor/PluginProcessor.h"
#include "tests/TestSignals.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace
{
// Inputs: 0 a sparse tone (two partials and a little noise), 1 pink noise (every FFT bin live),
// 2 a clipped guitar riff (dense in harmonics, as distorted guitar is).
juce::AudioBuffer<float> benchInput (int input, double sampleRate)
{
    const auto length = (int) sampleRate;
    if (input == 1)
        return test_signals::pinkNoise (2, length, 3, 0.9f);
    if (input == 2)
        return test_signals::clippedGuitarPhrase (2, length, sampleRate, 4);

    // A second of a guitar-like signal: harmonics with a ringing partial, and a little noise.
    juce::Random random (1);
    juce::AudioBuffer<float> source (2, length);
    for (int n = 0; n < length; ++n)
    {
        const auto t = n / sampleRate;
        const auto tone = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * t) + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 2450.0 * t);
        for (int ch = 0; ch < 2; ++ch)
            source.setSample (ch, n, (float) tone + 0.05f * (random.nextFloat() - 0.5f));
    }
    return source;
}

// The whole chain through processBlock at 48 kHz stereo, width 1.
// Arguments: quality (0 Live, 1 Studio), suppression (0 off, 1 resonance only, 2 both amounts),
// widener mode (0 "Legacy", 1 "Adaptive Side V2"), input (see benchInput), block size.
void processorProcessBlock (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const auto suppression = state.range (1);
    const auto blockSize = (int) state.range (4);
    auto processor = std::make_unique<CorvaneAudioProcessor>();
    processor->setParameterRawValue ("quality", (float) state.range (0));
    processor->setParameterRawValue ("widenerMode", (float) state.range (2));
    processor->setParameterRawValue ("width", 1.0f);
    processor->setParameterRawValue ("resonanceAmount", suppression >= 1 ? 1.0f : 0.0f);
    processor->setParameterRawValue ("harshnessAmount", suppression >= 2 ? 1.0f : 0.0f);
    processor->prepareToPlay (sampleRate, blockSize);

    const auto source = benchInput ((int) state.range (3), sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, blockSize);
        position = (position + blockSize) % (source.getNumSamples() - blockSize);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    // Seconds per stereo sample ("150n" is 150 ns), and how many times faster than real time.
    state.counters["per_stereo_sample"] = benchmark::Counter ((double) blockSize,
                                                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_real_time"] = benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}
// Memory of one instance: the object itself, and the heap it holds once prepared (the suppressor's
// frame buffers and transforms, the parameter tree, the delta monitor's buffers), by quality.
void processorMemory (benchmark::State& state)
{
    std::unique_ptr<CorvaneAudioProcessor> processor;
    std::size_t heapBytes = 0;
    for (auto _ : state)
    {
        processor.reset();
        const auto before = mallinfo2().uordblks;
        processor = std::make_unique<CorvaneAudioProcessor>();
        processor->setParameterRawValue ("quality", (float) state.range (0));
        processor->prepareToPlay (48000.0, 512);
        heapBytes = mallinfo2().uordblks - before;
    }
    state.counters["object_bytes"] = (double) sizeof (CorvaneAudioProcessor);
    state.counters["heap_bytes_prepared"] = (double) heapBytes;
}
} // namespace

BENCHMARK (processorMemory)->ArgNames ({"quality"})->Arg (0)->Arg (1)->Iterations (3);

// Every configuration on the tone; the heaviest (Studio, both amounts, "Adaptive Side V2") also on
// the dense inputs, at 512 and at 64 samples per block, as for live playing.
BENCHMARK (processorProcessBlock)
    ->ArgNames ({"quality", "suppression", "mode", "input", "block"})
    ->ArgsProduct ({{0, 1}, {0, 1, 2}, {0, 1}, {0}, {512}})
    ->ArgsProduct ({{1}, {2}, {1}, {0, 1, 2}, {64}})
    ->ArgsProduct ({{1}, {2}, {1}, {1, 2}, {512}});
