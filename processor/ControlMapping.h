#pragma once

#include "dsp/resonance/ResonanceSuppressor.h"
#include "dsp/widening/CorvaneWidener.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Turns the parameters into the settings of the two DSP stages, once per block.

    The three macros (width, resonance amount, harshness amount) give every detail setting an
    automatic value; a detail's override switch hands that setting to its own parameter instead.
    Every parameter is found once, at construction, and then read lock-free (see ParameterReader),
    so a non-finite value never reaches the DSP. Real-time safe: no allocation, no locks. */
class ControlMapping
{
    const juce::AudioProcessorValueTreeState& parameters; // first: every reader below is found in it

public:
    /** Finds every parameter. The tree must outlive the mapping. Message thread. */
    explicit ControlMapping (const juce::AudioProcessorValueTreeState& parametersToRead);

    /** Writes all eleven widener settings from the current parameters. */
    void writeWidenerSettings (corvane::CorvaneWidener::Settings& settings) const noexcept;

    /** The eleven suppressor settings from the current parameters and the two amounts, which the
        block has already read, so that one block uses one reading of them. */
    resonance::ResonanceSuppressor::Settings suppressorSettings (float resonance, float harshness) const noexcept;

    /** The switches and amounts that choose a block's path, read on their own. */
    const ParameterReader bypass{parameters, ParameterIds::bypass};
    const ParameterReader quality{parameters, ParameterIds::quality};
    const ParameterReader resonanceAmount{parameters, ParameterIds::resonanceAmount};
    const ParameterReader harshnessAmount{parameters, ParameterIds::harshnessAmount};
    const ParameterReader resonanceBypass{parameters, ParameterIds::resonanceBypass};
    const ParameterReader resonanceDeltaMonitor{parameters, ParameterIds::resonanceDeltaMonitor};
    const ParameterReader zeroLatency{parameters, ParameterIds::zeroLatency};

private:
    /** A detail setting and the override switch that hands it to its own parameter. */
    struct OverridableSetting
    {
        OverridableSetting (const juce::AudioProcessorValueTreeState& parameters, const char* detailId);
        /** The detail parameter's value when its override switch is on, else the automatic value. */
        float valueOr (float automatic) const noexcept { return overrideSwitch.isOn() ? detail.raw() : automatic; }
        static juce::String overrideIdOf (const char* detailId);

        ParameterReader detail, overrideSwitch;
    };

    const ParameterReader width{parameters, ParameterIds::width};
    const ParameterReader widenerMode{parameters, ParameterIds::widenerMode};
    const OverridableSetting depth{parameters, ParameterIds::depth};
    const OverridableSetting lowMono{parameters, ParameterIds::lowMono};
    const OverridableSetting bodyWidth{parameters, ParameterIds::bodyWidth};
    const OverridableSetting presenceWidth{parameters, ParameterIds::presenceWidth};
    const OverridableSetting transientProtect{parameters, ParameterIds::transientProtect};
    const OverridableSetting motion{parameters, ParameterIds::motion};
    const OverridableSetting monoSafety{parameters, ParameterIds::monoSafety};
    const OverridableSetting outputTrim{parameters, ParameterIds::outputTrim};
    const OverridableSetting resonanceSensitivity{parameters, ParameterIds::resonanceSensitivity};
    const OverridableSetting resonanceSharpness{parameters, ParameterIds::resonanceSharpness};
    const OverridableSetting resonanceAttack{parameters, ParameterIds::resonanceAttack};
    const OverridableSetting resonanceRelease{parameters, ParameterIds::resonanceRelease};
    const OverridableSetting resonanceMaxReduction{parameters, ParameterIds::resonanceMaxReduction};
    const OverridableSetting harshnessSensitivity{parameters, ParameterIds::harshnessSensitivity};
    const OverridableSetting harshnessMaxReduction{parameters, ParameterIds::harshnessMaxReduction};
    const OverridableSetting harshnessLowHz{parameters, ParameterIds::harshnessLowHz};
    const OverridableSetting harshnessHighHz{parameters, ParameterIds::harshnessHighHz};
};
