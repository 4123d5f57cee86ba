#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Delays the dry input of channels 0 and 1 by the suppressor's latency (which may be 0), so that the delta monitor
    and the bypass line up with the processed signal. The ring is fed every block while the
    suppressor runs, whether or not anyone listens, so switching to the dry path never plays stale
    audio. */
class DryDelayLine
{
public:
    /** Sizes the ring for delays up to maxDelaySamples and the output for blocks up to maxBlockSize,
        then clears with a delay of maxDelaySamples. Allocates: call from prepareToPlay. */
    void prepare (int maxDelaySamples, int maxBlockSize);

    /** Sets the delay (0 up to the prepared maximum; 0 passes the input straight through) and fills the ring with silence, as the
        suppressor starts from silence after a reset. Real-time safe. */
    void restart (int delaySamples) noexcept;

    /** Pushes a block's first two channels into the ring; delayed() then holds the samples that
        left it, the input exactly delaySamples earlier. Real-time safe, except that a block longer
        than prepared grows the output once. */
    void push (const juce::AudioBuffer<float>& block);

    /** The delayed samples of the last pushed block: two channels, at least that block's length. */
    const juce::AudioBuffer<float>& delayed() const noexcept { return delayedDryBuffer; }

private:
    juce::AudioBuffer<float> dryDelayBuffer;   // ring; only the first delaySamples are used
    juce::AudioBuffer<float> delayedDryBuffer; // this block's delayed dry samples
    int dryDelayWritePos = 0;                  // next read and write index in the ring
    int delaySamples = 1;
};
