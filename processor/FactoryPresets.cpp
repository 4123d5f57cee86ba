#include "processor/FactoryPresets.h"

#include "processor/ParameterIds.h"

namespace
{
namespace id = ParameterIds;

// Every preset switches the output trim to manual, so that it sounds the same whether or not the
// editor has taken over the trim, and sets it to make up what the suppressor takes and the width
// adds: stepping through the presets keeps the level within about a decibel.
std::vector<FactoryPresets::Preset> buildTable()
{
    constexpr float on = 1.0f, legacy = 0.0f, adaptive = 1.0f, live = 0.0f, studio = 1.0f;
    return {
        {"Clean Wide Rhythm",
         {{id::width, 0.8f}, {id::widenerMode, legacy}, {id::quality, studio}, {id::resonanceAmount, 0.25f}, // the ring of a clean DI's body resonances
          {id::outputTrimManual, on},
          {id::outputTrim, 0.0f}}},
        {"Tight Mono-Safe Lead",
         {{id::width, 0.45f}, {id::widenerMode, adaptive}, {id::quality, studio}, {id::lowMonoManual, on}, {id::lowMono, 450.0f}, // the lead's fundamentals stay centred
          {id::monoSafetyManual, on},
          {id::monoSafety, 1.0f}, // folds down cleanly on any PA
          {id::transientProtectManual, on},
          {id::transientProtect, 0.9f}, // picks land in the middle
          {id::motionManual, on},
          {id::motion, 0.0f}, // a steady image, no drift
          {id::harshnessAmount, 0.3f},
          {id::outputTrimManual, on},
          {id::outputTrim, 1.0f}}},
        {"Tame Harsh High-Gain",
         {{id::width, 0.6f}, {id::widenerMode, adaptive}, {id::quality, studio}, {id::lowMonoManual, on}, {id::lowMono, 350.0f}, // palm mutes stay tight and centred
          {id::resonanceAmount, 0.55f},
          {id::harshnessAmount, 0.75f},
          {id::harshnessLowHzManual, on},
          {id::harshnessLowHz, 2200.0f}, // the fizz of a high-gain amp
          {id::harshnessHighHzManual, on},
          {id::harshnessHighHz, 9000.0f}, // leaves the top air alone
          {id::outputTrimManual, on},
          {id::outputTrim, 1.2f}}},
        {"Subtle Studio Polish",
         {{id::width, 0.4f}, {id::widenerMode, legacy}, {id::quality, studio}, {id::resonanceAmount, 0.3f}, {id::harshnessAmount, 0.2f}, {id::outputTrimManual, on}, {id::outputTrim, 0.6f}}},
        {"Live Safe Low Latency",
         {{id::width, 0.45f}, {id::widenerMode, adaptive}, {id::quality, live},
          // Both amounts stay at zero: without the spectral stage the plug-in adds no latency.
          {id::resonanceAmount, 0.0f},
          {id::harshnessAmount, 0.0f},
          {id::monoSafetyManual, on},
          {id::monoSafety, 0.85f}, // many stages are mono
          {id::outputTrimManual, on},
          {id::outputTrim, 0.0f}}},
        {"Huge Ambient Clean",
         {{id::width, 1.0f}, {id::widenerMode, legacy}, {id::quality, studio}, {id::motionManual, on}, {id::motion, 0.6f}, // slow movement for pads and swells
          {id::transientProtectManual, on},
          {id::transientProtect, 0.5f}, // attacks may spread too
          {id::resonanceAmount, 0.2f},
          {id::outputTrimManual, on},
          {id::outputTrim, -0.8f}}},
        {"Funk Chop Spread",
         {{id::width, 0.6f}, {id::widenerMode, adaptive}, {id::quality, live}, {id::transientProtectManual, on}, {id::transientProtect, 1.0f}, // chops hit dead centre, then bloom
          {id::bodyWidthManual, on},
          {id::bodyWidth, 0.3f},
          {id::presenceWidthManual, on},
          {id::presenceWidth, 0.8f},
          {id::harshnessAmount, 0.25f},
          {id::outputTrimManual, on},
          {id::outputTrim, 0.8f}}},
        {"Doubled Crunch Rhythm",
         {{id::width, 0.9f}, {id::widenerMode, adaptive}, {id::quality, studio}, {id::depthManual, on}, {id::depth, 0.9f}, {id::bodyWidthManual, on}, {id::bodyWidth, 0.85f}, // a thick, double-tracked body
          {id::lowMonoManual, on},
          {id::lowMono, 220.0f},
          {id::resonanceAmount, 0.4f},
          {id::harshnessAmount, 0.4f},
          {id::outputTrimManual, on},
          {id::outputTrim, 0.8f}}},
        {"Mono Resonance Clean-Up",
         {{id::width, 0.0f}, {id::quality, studio}, // width 0 takes the widener, trim and all, out of the path
          {id::resonanceAmount, 0.7f},
          {id::harshnessAmount, 0.2f},
          {id::outputTrimManual, on},
          {id::outputTrim, 0.0f}}},
    };
}
} // namespace

const std::vector<FactoryPresets::Preset>& FactoryPresets::all()
{
    static const auto table = buildTable();
    return table;
}

juce::String FactoryPresets::fileNameFor (const Preset& preset)
{
    return juce::String (preset.name) + fileExtension;
}

bool FactoryPresets::apply (const Preset& preset, CorvaneAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    auto allKnown = true;
    for (const auto& setting : preset.settings)
        allKnown = processor.setParameterRawValue (setting.parameterId, setting.rawValue) && allKnown;
    return allKnown;
}

juce::MemoryBlock FactoryPresets::stateFor (const Preset& preset)
{
    CorvaneAudioProcessor processor;
    juce::MemoryBlock state;
    if (apply (preset, processor))
        processor.getStateInformation (state);
    return state;
}
