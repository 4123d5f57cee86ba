#include "processor/PluginProcessor.h"

#include "processor/FactoryPresets.h"
#include "processor/InputSanitiser.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterTable.h"
#include "processor/SavedStateReader.h"

namespace
{
// STFT frames of the suppressor: 1024 samples, hop 256 (Live); 2048 samples, hop 512 (Studio).
constexpr int liveFftOrder = 10, liveHopSize = 256;
constexpr int studioFftOrder = 11, studioHopSize = 512;
constexpr int liveIndex = 0, studioIndex = 1;

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterTable::Row& row)
{
    const juce::ParameterID id{juce::String (row.id.data(), row.id.size())};
    const juce::String name (row.hostName.data(), row.hostName.size());
    switch (row.kind)
    {
    case ParameterTable::Kind::toggle:
        return std::make_unique<juce::AudioParameterBool> (id, name, row.defaultValue > 0.5f);
    case ParameterTable::Kind::choice:
    {
        juce::StringArray choices;
        for (const auto choice : row.choices)
            choices.add (juce::String (choice.data(), choice.size()));
        return std::make_unique<juce::AudioParameterChoice> (id, name, choices, juce::roundToInt (row.defaultValue));
    }
    case ParameterTable::Kind::continuous:
        break;
    }
    return std::make_unique<juce::AudioParameterFloat> (
        id, name, juce::NormalisableRange<float>{row.start, row.end, row.interval, row.skew}, row.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (juce::String (row.unit.data(), row.unit.size())));
}
} // namespace

const char* const CorvaneAudioProcessor::versionString = CORVANE_VERSION;

CorvaneAudioProcessor::CorvaneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
}

CorvaneAudioProcessor::~CorvaneAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout CorvaneAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : ParameterTable::rows)
        layout.add (makeParameter (row));
    return layout;
}

const juce::String CorvaneAudioProcessor::getName() const
{
    return "Corvane";
}

void CorvaneAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A rate of 0, a negative rate or NaN would put NaN into every coefficient.
    if (std::isfinite (sampleRate) && sampleRate > 0.0)
        lastGoodSampleRate = sampleRate;

    widener.prepare (lastGoodSampleRate);
    suppressors[liveIndex].prepare (lastGoodSampleRate, liveFftOrder, liveHopSize);
    suppressors[studioIndex].prepare (lastGoodSampleRate, studioFftOrder, studioHopSize);
    dryDelay.prepare (suppressors[studioIndex].getFrameSize(), samplesPerBlock);

    // Engaged at once from the current settings: a host that re-activates the plug-in to pick up a
    // new latency must read the same figure again, or it would re-activate it for ever.
    const auto switches = readBlockSwitches();
    suppressorQuality.store (switches.studio ? studioIndex : liveIndex, std::memory_order_relaxed);
    suppressorActive.store (switches.suppressionOn, std::memory_order_relaxed);
    setZeroLatency (switches.zeroLatency);
    dryDelay.restart (suppressionLatency());
    setLatencySamples (switches.suppressionOn ? suppressionLatency() : 0);
    widenerFedDelta = isDeltaPlaying (switches, switches.suppressionOn);
}

void CorvaneAudioProcessor::releaseResources() {}

void CorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The suppressor's detectors decay into subnormal numbers after long silence.
    const juce::ScopedNoDenormals noDenormals;

    const auto switches = readBlockSwitches();
    applyStageSwitches (switches);
    const auto suppressionOn = suppressorActive.load (std::memory_order_relaxed);

    // Without latency, bypass hands the block back untouched.
    if (switches.bypass && !suppressionOn)
        return;

    InputSanitiser::sanitise (buffer, buffer.getNumSamples());
    duplicateMonoInput (buffer);

    if (suppressionOn)
        runSuppressionStage (buffer, switches);

    // Switching the widener's input between the processed signal and the delta is a discrete
    // switch like any other: its filters and delays start afresh rather than ring out the old one.
    const auto feedsDelta = isDeltaPlaying (switches, suppressionOn);
    if (std::exchange (widenerFedDelta, feedsDelta) != feedsDelta)
        widener.reset();

    corvane::WidenerSettings widenerSettings;
    controls.writeWidenerSettings (widenerSettings);
    widener.setSettings (widenerSettings);
    widener.process (buffer);

    // With latency, bypass plays the input delayed by exactly that latency, so the track stays
    // where the host's delay compensation put it. The chain above still ran, so leaving bypass
    // resumes without stale audio.
    if (switches.bypass)
        replaceWithDelayedDry (buffer);
}

CorvaneAudioProcessor::BlockSwitches CorvaneAudioProcessor::readBlockSwitches() const noexcept
{
    BlockSwitches switches;
    switches.bypass = controls.bypass.isOn();
    switches.deltaMonitor = controls.resonanceDeltaMonitor.isOn();
    switches.studio = controls.quality.isOn();
    switches.zeroLatency = controls.zeroLatency.isOn();
    switches.resonanceAmount = controls.resonanceAmount.raw();
    switches.harshnessAmount = controls.harshnessAmount.raw();
    switches.suppressionOn = !controls.resonanceBypass.isOn() && juce::jmax (switches.resonanceAmount, switches.harshnessAmount) > 0.0f;
    return switches;
}

void CorvaneAudioProcessor::applyStageSwitches (const BlockSwitches& switches) noexcept
{
    const auto quality = switches.studio ? studioIndex : liveIndex;
    const auto wasOn = suppressorActive.load (std::memory_order_relaxed);
    const auto qualityChanged = suppressorQuality.exchange (quality, std::memory_order_relaxed) != quality;
    const auto latencyModeChanged = suppressorZeroLatency != switches.zeroLatency;
    if (latencyModeChanged)
        setZeroLatency (switches.zeroLatency);
    if (switches.suppressionOn == wasOn && (!(qualityChanged || latencyModeChanged) || !wasOn))
        return;

    // Discrete switches clear the state they affect: the suppressor restarts from silence at its
    // latency, and the dry ring with it, so the two stay aligned.
    suppressorActive.store (switches.suppressionOn, std::memory_order_relaxed);
    suppressors[(size_t) quality].reset();
    dryDelay.restart (suppressionLatency());
    setLatencySamples (switches.suppressionOn ? suppressionLatency() : 0);
}

void CorvaneAudioProcessor::setZeroLatency (bool on) noexcept
{
    suppressorZeroLatency = on;
    for (auto& suppressor : suppressors)
        suppressor.setZeroLatency (on);
}

bool CorvaneAudioProcessor::isDeltaPlaying (const BlockSwitches& switches, bool suppressionOn) noexcept
{
    return suppressionOn && switches.deltaMonitor && !switches.bypass;
}

int CorvaneAudioProcessor::suppressionLatency() const noexcept
{
    return suppressors[(size_t) suppressorQuality.load (std::memory_order_relaxed)].getLatencySamples();
}

void CorvaneAudioProcessor::duplicateMonoInput (juce::AudioBuffer<float>& buffer) const noexcept
{
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() >= 2 && buffer.getNumSamples() > 0)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void CorvaneAudioProcessor::runSuppressionStage (juce::AudioBuffer<float>& buffer, const BlockSwitches& switches)
{
    // Fed whether or not delta or bypass listen now, so either can start mid-stream in step.
    dryDelay.push (buffer);

    auto& suppressor = suppressors[(size_t) suppressorQuality.load (std::memory_order_relaxed)];
    suppressor.setSettings (controls.suppressorSettings (switches.resonanceAmount, switches.harshnessAmount));
    suppressor.process (buffer);

    if (isDeltaPlaying (switches, true))
        replaceWithDelta (buffer);
}

void CorvaneAudioProcessor::replaceWithDelta (juce::AudioBuffer<float>& buffer) const noexcept
{
    // What the suppressor removed: the dry input, delayed to line up, minus the processed block.
    const auto& delayed = dryDelay.delayed();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), delayed.getNumChannels());
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* wet = buffer.getWritePointer (ch);
        const auto* dry = delayed.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            wet[i] = dry[i] - wet[i];
    }
}

void CorvaneAudioProcessor::replaceWithDelayedDry (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto& delayed = dryDelay.delayed();
    for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), delayed.getNumChannels()); ++ch)
        buffer.copyFrom (ch, 0, delayed, ch, 0, buffer.getNumSamples());
}

double CorvaneAudioProcessor::getTailLengthSeconds() const
{
    return 0.05;
}
bool CorvaneAudioProcessor::acceptsMidi() const
{
    return false;
}
bool CorvaneAudioProcessor::producesMidi() const
{
    return false;
}
bool CorvaneAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorParameter* CorvaneAudioProcessor::getBypassParameter() const
{
    return parameters.getParameter (ParameterIds::bypass);
}

int CorvaneAudioProcessor::getNumPrograms()
{
    return (int) FactoryPresets::all().size();
}
int CorvaneAudioProcessor::getCurrentProgram()
{
    return currentProgram;
}

void CorvaneAudioProcessor::setCurrentProgram (int index)
{
    if (!juce::isPositiveAndBelow (index, getNumPrograms()))
        return;
    currentProgram = index;
    FactoryPresets::apply (FactoryPresets::all()[(size_t) index], *this);
}

const juce::String CorvaneAudioProcessor::getProgramName (int index)
{
    if (!juce::isPositiveAndBelow (index, getNumPrograms()))
        return {};
    return FactoryPresets::all()[(size_t) index].name;
}

void CorvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

void CorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void CorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto restored = SavedStateReader::read (data, sizeInBytes, parameters);
    if (!restored.isValid())
        return;
    parameters.replaceState (restored);
    alignNormalisedValuesWithRawValues();
}

void CorvaneAudioProcessor::alignNormalisedValuesWithRawValues()
{
    // Restoring a value only moves a parameter whose raw value changes. A switch that a host left at
    // 0.36 already reads raw 0 (off), so a state with it off would leave the host showing 0.36.
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto exact = ranged->convertTo0to1 (parameters.getRawParameterValue (ranged->paramID)->load());
            if (ranged->getValue() != exact)
                ranged->setValueNotifyingHost (exact);
        }
}

bool CorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (in != juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::stereo())
        return false;
    return out == juce::AudioChannelSet::stereo();
}

bool CorvaneAudioProcessor::setParameterRawValue (juce::StringRef parameterId, float rawValue)
{
    auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    return true;
}

bool CorvaneAudioProcessor::isSuppressorActive() const noexcept
{
    return suppressorActive.load (std::memory_order_relaxed);
}

float CorvaneAudioProcessor::latestReductionDb (int channel) const noexcept
{
    return suppressors[(size_t) suppressorQuality.load (std::memory_order_relaxed)].getLatestReductionDb (channel);
}
