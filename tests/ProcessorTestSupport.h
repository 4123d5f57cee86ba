#pragma once

#include "processor/PluginProcessor.h"

#include <initializer_list>
#include <utility>

namespace testing_support
{
/** A guitar-like test signal at 48 kHz: a few partials with a slow swell, plus a little noise, per channel. */
inline juce::AudioBuffer<float> testSignal (int numChannels, int length, int seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, length);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const auto t = i / 48000.0;
            const auto tone = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * t)
                              + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * (2450.0 + 30.0 * ch) * t);
            buffer.setSample (ch, i, (float) (tone * (0.5 + 0.5 * std::sin (3.0 * t)) + 0.05 * (random.nextFloat() - 0.5f)));
        }
    return buffer;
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
