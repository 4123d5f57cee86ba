/*
 * Zeroes every NaN and infinity and clamps finite samples to ±maxMagnitude over each channel's
 * first numSamples, counting the zeroed ones.
 */
#include "processor/InputSanitiser.h"

#include <cmath>

int InputSanitiser::sanitise (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // A count beyond the buffer is cut to its length; a negative count becomes 0.
    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);
    int nonFinite = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto finite = std::isfinite (samples[i]);
            nonFinite += finite ? 0 : 1;
            samples[i] = finite ? juce::jlimit (-maxMagnitude, maxMagnitude, samples[i]) : 0.0f;
        }
    }
    return nonFinite;
}
