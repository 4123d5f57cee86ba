#pragma once

#include "editor/CorvaneLookAndFeel.h"
#include "editor/UlmiraStage.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in window: a fixed 960 x 696 panel with the header, the widening section around the
    animated emblem and the tone protection column. Binds eight parameters. Message thread only. */
class CorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    /** The animated emblem stage, under the name the editor's users know it by. */
    using UlmiraStage = ::UlmiraStage;

    /** Builds and wires every control; ends at 960 x 696, not resizable. Allocates. */
    explicit CorvaneAudioProcessorEditor (CorvaneAudioProcessor&);
    /** Removes the look and feel before the members go. */
    ~CorvaneAudioProcessorEditor() override;

    /** Background, artwork and logo; all texts are labels. */
    void paint (juce::Graphics&) override;
    /** Places every child at its fixed rectangle. */
    void resized() override;

    /** The text with one space between every two neighbouring characters. Allocates. */
    static juce::String withLetterSpacing (const juce::String& text);

private:
    CorvaneLookAndFeel lookAndFeel;
    juce::Image backgroundImage;
    juce::Image logoImage;
    juce::Rectangle<int> logoArea;
    juce::Label makerLabel, versionLabel, titleLabel, subtitleLabel;
    juce::TextButton bypassButton{"BYPASS"};
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    UlmiraStage stage;
    juce::Label widthLabel, widthValueLabel;
    juce::Slider widthSlider;
    juce::Label widthMinLabel, widthMidLabel, widthMaxLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> widthAttachment;
    juce::Label modeLabel;
    juce::ComboBox modeBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment;
    juce::Label toneProtectionLabel;
    juce::Label resonanceLabel, harshnessLabel, resonanceOffLabel, harshnessOffLabel;
    juce::Slider resonanceSlider, harshnessSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> resonanceAttachment, harshnessAttachment;
    juce::TextButton deltaButton{"DELTA"};
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> deltaAttachment;
    juce::ComboBox qualityBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> qualityAttachment;
    juce::Label outputLabel;
    juce::Slider outputTrimSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputTrimAttachment;
    juce::TextButton zeroLatencyButton{"ZERO LATENCY"};
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> zeroLatencyAttachment;

    void buildHeader (CorvaneAudioProcessor&);
    void buildWideningSection (CorvaneAudioProcessor&);
    void buildToneProtection (CorvaneAudioProcessor&);
    void buildOutput (CorvaneAudioProcessor&);
    void buildZeroLatencyToggle (CorvaneAudioProcessor&);
    /** A chrome toggle with its tooltip, shown and attached to a switch parameter. */
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> setUpChromeToggle (
        juce::TextButton&, const juce::String& tooltip, juce::AudioProcessorValueTreeState&, const char* parameterId);
    void setUpCaption (juce::Label&, const juce::String& text, juce::Justification);
    void setUpFader (juce::Slider&, juce::Label& caption, const juce::String& captionText, juce::Label& offLabel,
                     bool violetAccent);
    void showWidth();
    void updateMode();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAudioProcessorEditor)
};
