#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Makes input samples safe for the processing chain. One NaN or infinity would poison every
    filter, delay and detector downstream for good, and a finite sample near the float limit would
    overflow the frame transforms into infinity. The processor runs every block through it, and the
    render tool measures its input after it, so both see the same samples. */
class InputSanitiser
{
public:
    /** The largest magnitude passed on, +120 dBFS: far beyond any real signal, yet low enough that
        no square or transform sum downstream overflows. */
    static constexpr float maxMagnitude = 1.0e6f;

    /** Replaces every sample that is not finite with silence and limits the others to
        +-maxMagnitude, in the first numSamples of every channel. Returns how many samples were not
        finite. Allocates nothing, locks nothing. */
    static int sanitise (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
};
