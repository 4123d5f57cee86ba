/*
 * Delays each channel with a ring of delaySamples frames. Each block sample is swapped with the
 * ring, so every sample comes out exactly that many samples later, after silence at the start.
 * prepare must run before process, and a delay of zero leaves blocks untouched.
 */
#include "tools/render/InputDelay.h"

void InputDelay::prepare (int delaySamples)
{
    ring.setSize (2, juce::jmax (0, delaySamples));
    ring.clear();
    writePosition = 0;
}

void InputDelay::process (juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const auto length = ring.getNumSamples();
    if (length == 0)
        return;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = block.getWritePointer (ch);
        auto* memory = ring.getWritePointer (ch);
        auto position = writePosition;
        for (int n = 0; n < numSamples; ++n)
        {
            std::swap (samples[n], memory[position]);
            position = position + 1 == length ? 0 : position + 1;
        }
    }
    writePosition = (int) ((writePosition + numSamples) % length);
}
