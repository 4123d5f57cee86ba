#include "processor/DryDelayLine.h"

void DryDelayLine::prepare (int maxDelaySamples, int maxBlockSize)
{
    dryDelayBuffer.setSize (2, juce::jmax (maxDelaySamples, 1), false, false, true);
    delayedDryBuffer.setSize (2, juce::jmax (maxBlockSize, 0), false, false, true);
    restart (maxDelaySamples);
}

void DryDelayLine::restart (int newDelaySamples) noexcept
{
    delaySamples = juce::jlimit (0, dryDelayBuffer.getNumSamples(), newDelaySamples);
    dryDelayBuffer.clear();
    dryDelayWritePos = 0;
}

void DryDelayLine::push (const juce::AudioBuffer<float>& block)
{
    const auto numSamples = block.getNumSamples();
    // The one allocation allowed on the audio thread: a host block longer than it announced.
    if (delayedDryBuffer.getNumSamples() < numSamples)
        delayedDryBuffer.setSize (2, numSamples, false, false, true);

    // Whole runs up to the end of the ring at a time: read the oldest samples out, write the new in.
    const auto numChannels = juce::jmin (block.getNumChannels(), dryDelayBuffer.getNumChannels());
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* ring = dryDelayBuffer.getWritePointer (ch);
        auto* out = delayedDryBuffer.getWritePointer (ch);
        const auto* in = block.getReadPointer (ch);
        if (delaySamples == 0)
        {
            juce::FloatVectorOperations::copy (out, in, numSamples);
            continue;
        }

        auto position = dryDelayWritePos;
        for (int done = 0; done < numSamples;)
        {
            const auto run = juce::jmin (numSamples - done, delaySamples - position);
            juce::FloatVectorOperations::copy (out + done, ring + position, run);
            juce::FloatVectorOperations::copy (ring + position, in + done, run);
            done += run;
            position = (position + run) % delaySamples;
        }
    }
    if (delaySamples > 0)
        dryDelayWritePos = (dryDelayWritePos + numSamples % delaySamples) % delaySamples;
}
