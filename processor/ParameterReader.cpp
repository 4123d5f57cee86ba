/*
 * Binds a reader to one parameter's raw-value atomic, found by ID once, and stores the default in
 * raw units for non-finite fallbacks.
 */
#include "processor/ParameterReader.h"

// Both lookups are dereferenced, so the ID must name an existing parameter.
ParameterReader::ParameterReader (const juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId)
    : ParameterReader (*parameters.getParameter (parameterId), *parameters.getRawParameterValue (parameterId))
{
}

// The default is stored normalised, so it is converted to raw units to match what the atomic
// holds.
ParameterReader::ParameterReader (const juce::RangedAudioParameter& parameter, const std::atomic<float>& value) noexcept
    : current (&value), defaultValue (parameter.convertFrom0to1 (parameter.getDefaultValue()))
{
}
