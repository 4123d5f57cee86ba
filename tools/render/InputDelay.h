#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Holds a stereo signal back by a fixed number of samples, so that the input lines up with an
    output that the processor delivers that much later. Silence comes out first. */
class InputDelay
{
public:
    /** Sets the delay and clears the memory. Allocates. */
    void prepare (int delaySamples);

    /** Replaces the first `numSamples` of both channels with what went in `delaySamples` earlier. */
    void process (juce::AudioBuffer<float>& block, int numSamples) noexcept;

private:
    juce::AudioBuffer<float> ring;
    int writePosition = 0;
};
