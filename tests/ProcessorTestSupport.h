#pragma once

#include "processor/PluginProcessor.h"
#include "tests/TestSignals.h"

#include <initializer_list>
#include <utility>

namespace testing_support
{
/** A guitar-like test signal at 48 kHz: a few partials with a slow swell, plus a little noise, per channel. */
inline juce::AudioBuffer<float> testSignal (int numChannels, int length, int seed = 1)
{
    return test_signals::swellingTone (numChannels, length, 48000.0, seed);
}

/** Runs the samples [start, start + length) of a buffer in place through the processor, in blocks of blockSize. */
inline void processRange (CorvaneAudioProcessor& processor, juce::AudioBuffer<float>& audio, int start, int length, int blockSize)
{
    juce::MidiBuffer midi;
    for (int offset = start; offset < start + length; offset += blockSize)
    {
        const auto n = juce::jmin (blockSize, start + length - offset);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), offset, n);
        processor.processBlock (view, midi);
    }
}

/** Runs a whole signal through in blocks of the given size and returns what came out. */
inline juce::AudioBuffer<float> processInBlocks (CorvaneAudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input);
    processRange (processor, output, 0, output.getNumSamples(), blockSize);
    return output;
}

/** Sets parameters from raw values, in order. */
inline void setParameters (CorvaneAudioProcessor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        processor.setParameterRawValue (id, value);
}
} // namespace testing_support
