#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reads one parameter's current value on any thread through the atomic the parameter tree hands
    out, found by ID once at construction: a lookup by ID is a map search with string compares,
    which a block of 64 samples cannot afford for every setting. A value that is not a finite
    number (a host can automate one) reads as the parameter's default. Lock-free, allocation-free. */
class ParameterReader
{
public:
    /** Finds the parameter with this ID; it must exist. Message thread. */
    ParameterReader (const juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId);

    /** The raw value in the parameter's own unit, or its default when not finite. */
    float raw() const noexcept
    {
        const auto value = current->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : defaultValue;
    }

    /** True when a bool is on, or a two-way choice is at its second entry (raw value above 0.5). */
    bool isOn() const noexcept { return raw() > 0.5f; }

private:
    ParameterReader (const juce::RangedAudioParameter& parameter, const std::atomic<float>& value) noexcept;

    const std::atomic<float>* current;
    float defaultValue;
};
