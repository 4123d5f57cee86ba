#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Reads and writes a stored render compactly: every sample rounded to a grid of 2^-20 (about
    9.5e-7, so at most 4.8e-7 off, far inside the golden tolerance), stored as the difference from
    the previous sample in a variable-length code, and gzipped. About a third of the size of raw
    floats for audio, and exact on the grid. */
class GoldenFile
{
public:
    /** Spacing of the grid every stored sample is rounded to. */
    static constexpr double gridStep = 1.0 / (1 << 20);

    /** Writes the buffer to the file, replacing it. False when the file cannot be written. */
    static bool write (const juce::File& file, const juce::AudioBuffer<float>& buffer);

    /** The stored render, or nothing when the file is missing or malformed. */
    static std::optional<juce::AudioBuffer<float>> read (const juce::File& file);
};
