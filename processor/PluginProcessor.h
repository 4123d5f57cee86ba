#pragma once

#include "dsp/resonance/ResonanceSuppressor.h"
#include "dsp/widening/CorvaneWidener.h"
#include "processor/ControlMapping.h"
#include "processor/DryDelayLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's audio processor: buses, parameters, saved state and the per-block chain. */
class CorvaneAudioProcessor : public juce::AudioProcessor
{
public:
    /** Builds the parameters at their defaults; starts no timer, thread or listener. */
    CorvaneAudioProcessor();
    /** Destroys the members in reverse order; nothing else. */
    ~CorvaneAudioProcessor() override;

    /** Builds every parameter of the parameter table, in host order. Reads no processor state. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** "Corvane", also the stand-alone app's name and window title. */
    const juce::String getName() const override;
    /** Prepares every stage for the rate and maximum block size, both suppressor frame sizes
        included, and reports the latency the current settings need. A rate that is not a positive
        number counts as the last good one (44100 Hz before any). Allocates. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    /** Keeps every buffer until the next prepareToPlay. */
    void releaseResources() override;
    /** Processes one block in place. Real-time safe. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** 0.05 s of tail after the input stops. */
    double getTailLengthSeconds() const override;
    /** No MIDI in, no MIDI out, not a MIDI effect. */
    bool acceptsMidi() const override;
    /** False: no MIDI out. */
    bool producesMidi() const override;
    /** False: an audio effect. */
    bool isMidiEffect() const override;
    /** The `bypass` parameter, which hosts switch as the plug-in's own bypass. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    /** A new editor window; the caller owns it. Message thread. Defined by the layer that links
        the processor: the editor's (editor/EditorFactory.cpp) in the plug-in, or none at all in the
        command-line tools (tools/headless/NoEditor.cpp), so that the processor never refers to the editor. */
    juce::AudioProcessorEditor* createEditor() override;
    /** True where the editor is linked in: the plug-in has its own window. */
    bool hasEditor() const override;

    /** The factory presets, offered to hosts as programs. */
    int getNumPrograms() override;
    /** The program chosen last, 0 before any. */
    int getCurrentProgram() override;
    /** Sets every parameter exactly as the factory preset does; an index out of range changes
        nothing. Message thread. */
    void setCurrentProgram (int index) override;
    /** The factory preset's name, empty for an index out of range. */
    const juce::String getProgramName (int index) override;
    /** Ignores the new name: the factory presets keep theirs. */
    void changeProgramName (int index, const juce::String& newName) override;

    /** Writes the parameter values as a binary XML blob. Message thread. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores parameter values from a blob; any malformed blob is ignored. Message thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Mono or stereo in, stereo out; nothing else. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Sets a parameter from a value in its own unit, clamped and snapped exactly like host
        automation. False when no parameter has this ID. Message thread. */
    bool setParameterRawValue (juce::StringRef parameterId, float rawValue);

    /** True while the suppression stage is engaged. Any thread, lock-free. */
    bool isSuppressorActive() const noexcept;
    /** The largest reduction, in dB (0 or more), in the latest frame of a channel. Any thread, lock-free. */
    float latestReductionDb (int channel) const noexcept;

    /** The release, as hosts and the editor show it. */
    static const char* const versionString;

    /** Every parameter and its state tree; the editor attaches its controls here. */
    juce::AudioProcessorValueTreeState parameters;

private:
    /** The settings that choose a block's path, each read once at the block start, so that the
        stage switch and the work it gates agree even while the host moves them. */
    struct BlockSwitches
    {
        bool bypass = false, deltaMonitor = false, studio = false, zeroLatency = false;
        float resonanceAmount = 0.0f, harshnessAmount = 0.0f;
        bool suppressionOn = false;
    };

    BlockSwitches readBlockSwitches() const noexcept;
    void applyStageSwitches (const BlockSwitches& switches) noexcept;
    void setZeroLatency (bool on) noexcept;
    static bool isDeltaPlaying (const BlockSwitches& switches, bool suppressionOn) noexcept;
    int suppressionLatency() const noexcept;
    void duplicateMonoInput (juce::AudioBuffer<float>& buffer) const noexcept;
    void runSuppressionStage (juce::AudioBuffer<float>& buffer, const BlockSwitches& switches);
    void replaceWithDelta (juce::AudioBuffer<float>& buffer) const noexcept;
    void replaceWithDelayedDry (juce::AudioBuffer<float>& buffer) const noexcept;
    void alignNormalisedValuesWithRawValues();

    corvane::CorvaneWidener widener;
    // One suppressor per quality (Live, Studio), both prepared, so that a quality change is a
    // switch at a block boundary rather than an allocation on the audio thread.
    std::array<resonance::ResonanceSuppressor, 2> suppressors;
    std::atomic<int> suppressorQuality{0}; // index of the suppressor that runs; the meters read it from any thread
    std::atomic<bool> suppressorActive{false};
    bool suppressorZeroLatency = false; // both suppressors apply their attenuation without delay
    DryDelayLine dryDelay;
    bool widenerFedDelta = false; // the widener's input is the delta monitor's, not the processed signal
    double lastGoodSampleRate = 44100.0;
    ControlMapping controls{parameters};
    int currentProgram = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAudioProcessor)
};
