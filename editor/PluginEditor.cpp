/*
 * Builds the plug-in window. The constructor fills it section by section: header, widening, tone
 * protection, output and the zero-latency toggle. Each builder styles its labels and controls,
 * shows them, and binds each control to a processor parameter through a value-tree attachment. The
 * width slider and mode box also drive the emblem stage through their callbacks. The stage reads
 * the slider directly and sets it on mouse input. resized places every child at fixed coordinates
 * that fit the 960 x 696 size set at the end of the constructor, and paint draws only the two
 * embedded images under them.
 */
#include "editor/PluginEditor.h"

#include "BinaryData.h"
#include "editor/CorvaneFonts.h"
#include "processor/ParameterIds.h"

namespace
{
using Face = CorvaneFonts::Face;
using LookAndFeel = CorvaneLookAndFeel;

// Shown uppercased and letter-spaced in the header's left corner.
const juce::String makerName{"Corvane Audio Works"};

// Text is set without notification, so restyling a label never fires label listeners.
void styleLabel (juce::Label& label, const juce::String& text, Face face, float height, juce::Colour colour,
                 juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (CorvaneFonts::font (face, height));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

juce::String faderText (double value)
{
    // Any value at or below 0.0005 reads OFF, and anything else is rounded to whole percent. For
    // example, 0.374 gives "37%", and the smallest nonzero step, 0.001, gives "0%".
    return value <= 0.0005 ? juce::String ("OFF") : juce::String (juce::roundToInt (value * 100.0)) + "%";
}

/** Hands the trim to the knob: with the override off the processing would derive the trim itself. */
void switchOutputTrimToManual (juce::AudioProcessorValueTreeState& parameters)
{
    auto* manual = parameters.getParameter (ParameterIds::outputTrimManual);
    // Leaves the parameter alone if it is missing or already on, since its normalised value is 0.5
    // or more. Otherwise it sets it to on as one host-visible gesture. Because the constructor
    // calls this, opening the editor turns the override on.
    if (manual == nullptr || manual->getValue() >= 0.5f)
        return;
    manual->beginChangeGesture();
    manual->setValueNotifyingHost (1.0f);
    manual->endChangeGesture();
}
} // namespace

CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor (CorvaneAudioProcessor& p)
    : AudioProcessorEditor (p)
{
    // Set on the editor itself, so every child built below inherits it. The destructor clears it
    // because the base component outlives the lookAndFeel member.
    setLookAndFeel (&lookAndFeel);
    // Both images are decoded from bytes embedded in the binary. paint stretches the background
    // and centres the logo in logoArea.
    backgroundImage = juce::ImageFileFormat::loadFrom (BinaryData::background_png, BinaryData::background_pngSize);
    logoImage = juce::ImageFileFormat::loadFrom (BinaryData::ulmira_logo_png, BinaryData::ulmira_logo_pngSize);

    buildHeader (p);
    buildWideningSection (p);
    buildToneProtection (p);
    buildOutput (p);
    buildZeroLatencyToggle (p);
    // Runs after the controls and attachments exist.
    switchOutputTrimToManual (p.parameters);

    // Slider text boxes take their colours when created, before the slider has a parent; a second
    // pass hands them the colour table of the look and feel installed above.
    sendLookAndFeelChange();
    // setSize triggers resized, so every child has its bounds before the first paint.
    setSize (960, 696);
    setResizable (false, false);
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

void CorvaneAudioProcessorEditor::buildHeader (CorvaneAudioProcessor& p)
{
    styleLabel (makerLabel, withLetterSpacing (makerName.toUpperCase()), Face::barlowCondensedLight, 12.0f,
                LookAndFeel::textDim, juce::Justification::centredLeft);
    addAndMakeVisible (makerLabel);

    // Right-aligned so the text ends just left of the bypass button (see resized).
    styleLabel (versionLabel, juce::String ("v") + CorvaneAudioProcessor::versionString, Face::barlowCondensedLight, 12.0f, LookAndFeel::textDim,
                juce::Justification::centredRight);
    addAndMakeVisible (versionLabel);

    bypassButton.setClickingTogglesState (true);
    // This property is what marks the button for the look and feel's chrome style, which is shared
    // with the delta and zero-latency toggles.
    bypassButton.getProperties().set (LookAndFeel::chromeButtonProperty, true);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        p.parameters, ParameterIds::bypass, bypassButton);
}

void CorvaneAudioProcessorEditor::buildWideningSection (CorvaneAudioProcessor& p)
{
    styleLabel (titleLabel, "CORVANE", Face::oxaniumBold, 32.0f, LookAndFeel::textPrimary, juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    styleLabel (subtitleLabel, withLetterSpacing ("TRANSPARENT STEREO WIDENING"), Face::barlowCondensedLight, 12.5f,
                LookAndFeel::textDim, juce::Justification::centred);
    addAndMakeVisible (subtitleLabel);

    addAndMakeVisible (stage);
    // The stage keeps raw pointers. It reads the slider's value to shape the wings and writes it
    // from mouse input. It reads the processor for suppressor activity and parameter values.
    stage.widthSlider = &widthSlider;
    stage.processor = &p;

    styleLabel (widthLabel, withLetterSpacing ("WIDTH"), Face::barlowCondensedMedium, 13.0f, LookAndFeel::violetHot,
                juce::Justification::centredLeft);
    addAndMakeVisible (widthLabel);

    styleLabel (widthValueLabel, {}, Face::rajdhaniMedium, 26.0f, LookAndFeel::textPrimary,
                juce::Justification::centredLeft);
    addAndMakeVisible (widthValueLabel);

    widthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The parameter runs 0..1, and the display doubles it, so 0.5 shows as 100% and is also the
    // double-click value.
    widthSlider.setRange (0.0, 1.0, 0.001);
    widthSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    widthSlider.setDoubleClickReturnValue (true, 0.5);
    // Set before the attachment exists, so parameter changes from the host also update the value
    // label and repaint the stage.
    widthSlider.onValueChange = [this]
    { showWidth(); };
    addAndMakeVisible (widthSlider);
    widthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        p.parameters, ParameterIds::width, widthSlider);
    // Called once by hand so the value label and stage reflect the attached value right away.
    widthSlider.onValueChange();

    // The three captions match showWidth's scaling: 0 reads 0%, 0.5 reads 100% and 1 reads 200%.
    setUpCaption (widthMinLabel, "0%\nFOCUSED", juce::Justification::topLeft);
    setUpCaption (widthMidLabel, "100%\nWIDE", juce::Justification::centredTop);
    setUpCaption (widthMaxLabel, "200%\nEXTREME", juce::Justification::topRight);

    styleLabel (modeLabel, withLetterSpacing ("MODE"), Face::barlowCondensedLight, 11.0f, LookAndFeel::textDim,
                juce::Justification::centredLeft);
    addAndMakeVisible (modeLabel);

    // ID 2 is what updateMode tests for adaptive mode. The attachment maps the parameter's choices
    // onto the items in the order they are added.
    modeBox.addItem ("TRANSPARENT", 1);
    modeBox.addItem ("ADAPTIVE", 2);
    modeBox.onChange = [this]
    { updateMode(); };
    addAndMakeVisible (modeBox);
    modeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        p.parameters, ParameterIds::widenerMode, modeBox);
    // Called once so the subtitle and the stage's mode match the restored parameter.
    modeBox.onChange();
}

void CorvaneAudioProcessorEditor::buildToneProtection (CorvaneAudioProcessor& p)
{
    styleLabel (toneProtectionLabel, withLetterSpacing ("TONE PROTECTION"), Face::oxaniumBold, 14.0f,
                LookAndFeel::textPrimary, juce::Justification::centred);
    addAndMakeVisible (toneProtectionLabel);

    // The returned attachment must stay alive in deltaAttachment for the button to stay bound.
    deltaAttachment = setUpChromeToggle (deltaButton, "Monitor what the suppressor is removing (dry minus wet)",
                                         p.parameters, ParameterIds::resonanceDeltaMonitor);

    // Item order pairs LIVE and STUDIO with the quality parameter's choices, first and second.
    qualityBox.addItem ("LIVE", 1);
    qualityBox.addItem ("STUDIO", 2);
    addAndMakeVisible (qualityBox);
    qualityAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        p.parameters, ParameterIds::quality, qualityBox);

    setUpFader (resonanceSlider, resonanceLabel, "RESONANCE", resonanceOffLabel, false);
    // Only the harshness fader carries the violet accent property.
    setUpFader (harshnessSlider, harshnessLabel, "HARSHNESS", harshnessOffLabel, true);
    resonanceAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        p.parameters, ParameterIds::resonanceAmount, resonanceSlider);
    harshnessAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        p.parameters, ParameterIds::harshnessAmount, harshnessSlider);

    // Set after the attachments, which install the parameter's own conversion.
    for (auto* fader : {&resonanceSlider, &harshnessSlider})
    {
        fader->textFromValueFunction = faderText;
        // Refreshes the text box now, not only at the next value change, so the new format shows
        // at once.
        fader->updateText();
    }
}

void CorvaneAudioProcessorEditor::buildZeroLatencyToggle (CorvaneAudioProcessor& p)
{
    // The stand-alone player has no host parameter list: this is its only way to the switch.
    zeroLatencyAttachment = setUpChromeToggle (zeroLatencyButton,
                                               "Play through the suppressor without delay, for monitoring while you play",
                                               p.parameters, ParameterIds::zeroLatency);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> CorvaneAudioProcessorEditor::setUpChromeToggle (
    juce::TextButton& button, const juce::String& tooltip, juce::AudioProcessorValueTreeState& parameters, const char* parameterId)
{
    // The button is fully configured and shown before the attachment is made. The attachment then
    // sets its initial toggle state from the parameter.
    button.setClickingTogglesState (true);
    button.getProperties().set (LookAndFeel::chromeButtonProperty, true);
    button.setTooltip (tooltip);
    addAndMakeVisible (button);
    return std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, parameterId, button);
}

void CorvaneAudioProcessorEditor::buildOutput (CorvaneAudioProcessor& p)
{
    styleLabel (outputLabel, withLetterSpacing ("OUTPUT"), Face::barlowCondensedLight, 12.0f, LookAndFeel::textDim,
                juce::Justification::centred);
    addAndMakeVisible (outputLabel);

    outputTrimSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The knob spans -18 to +6 in steps of 0.1.
    outputTrimSlider.setRange (-18.0, 6.0, 0.1);
    // Unlike the faders, this text box is editable, so a trim can be typed in.
    outputTrimSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 20);
    addAndMakeVisible (outputTrimSlider);
    outputTrimAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        p.parameters, ParameterIds::outputTrim, outputTrimSlider);
}

void CorvaneAudioProcessorEditor::setUpCaption (juce::Label& label, const juce::String& text,
                                                juce::Justification justification)
{
    styleLabel (label, text, Face::barlowCondensedLight, 11.0f, LookAndFeel::textDim, justification);
    // A scale of 1 means the two-line caption is never squeezed sideways to fit.
    label.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (label);
}

void CorvaneAudioProcessorEditor::setUpFader (juce::Slider& slider, juce::Label& caption,
                                              const juce::String& captionText, juce::Label& offLabel, bool violetAccent)
{
    styleLabel (caption, withLetterSpacing (captionText), Face::barlowCondensedLight, 10.5f, LookAndFeel::textDim,
                juce::Justification::centred);
    addAndMakeVisible (caption);

    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setRange (0.0, 1.0, 0.001);
    // The read-only box shows faderText's OFF or percent once buildToneProtection installs it.
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, true, 60, 20);
    if (violetAccent)
        slider.getProperties().set (LookAndFeel::violetAccentProperty, true);
    addAndMakeVisible (slider);

    styleLabel (offLabel, "OFF", Face::rajdhaniMedium, 10.0f, LookAndFeel::textDim, juce::Justification::centred);
    addAndMakeVisible (offLabel);
}

void CorvaneAudioProcessorEditor::showWidth()
{
    // Maps 0..1 onto 0..200%, so 0.625 shows "125%".
    widthValueLabel.setText (juce::String (juce::roundToInt (widthSlider.getValue() * 200.0)) + "%",
                             juce::dontSendNotification);
    // The wing pose depends on width, and the stage's timer repaints only spark areas, so the
    // whole stage is repainted here.
    stage.repaint();
}

void CorvaneAudioProcessorEditor::updateMode()
{
    // Any selection other than ID 2, including none, counts as transparent.
    const auto adaptive = modeBox.getSelectedId() == 2;
    // The subtitle names the active mode. updateMode is also run once at construction, so it
    // matches the saved mode.
    subtitleLabel.setText (withLetterSpacing (adaptive ? "ADAPTIVE SIDE WIDENING" : "TRANSPARENT STEREO WIDENING"),
                           juce::dontSendNotification);
    stage.adaptiveMode = adaptive;
    stage.repaint();
}

juce::String CorvaneAudioProcessorEditor::withLetterSpacing (const juce::String& text)
{
    juce::String spaced;
    // A space goes before every character except the first. For example, "WIDTH" becomes "W I D T
    // H", and an empty string stays empty.
    for (auto character = text.getCharPointer(); !character.isEmpty(); ++character)
    {
        if (spaced.isNotEmpty())
            spaced << ' ';
        spaced << juce::String::charToString (*character);
    }
    return spaced;
}

void CorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (LookAndFeel::background);
    // The background is stretched to the whole window. The logo keeps its proportions inside
    // logoArea, which resized sets.
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    g.drawImage (logoImage, logoArea.toFloat(), juce::RectanglePlacement::centred);
}

void CorvaneAudioProcessorEditor::resized()
{
    // Every rectangle is fixed to the 960 x 696 canvas, since the window cannot be resized.
    makerLabel.setBounds (48, 0, 260, 78);
    bypassButton.setBounds (834, 24, 78, 30);
    // Tied to the bypass button: 834 - 90 = 744, and the width of 80 ends at 824, leaving a 10 px
    // gap.
    versionLabel.setBounds (bypassButton.getX() - 90, 0, 80, 78);
    logoArea = {457, 24, 45, 30};
    titleLabel.setBounds (16, 83, 651, 44);
    subtitleLabel.setBounds (16, 127, 651, 38);
    // The stage occupies 651 x 291, and frameFor fits the 800 x 360 design into this area.
    stage.setBounds (16, 165, 651, 291);
    widthLabel.setBounds (241, 456, 80, 34);
    widthValueLabel.setBounds (331, 456, 110, 34);
    widthSlider.setBounds (61, 494, 560, 30);
    widthMinLabel.setBounds (61, 524, 186, 26);
    widthMaxLabel.setBounds (435, 524, 186, 26);
    widthMidLabel.setBounds (247, 524, 188, 26);
    modeLabel.setBounds (227, 560, 50, 28);
    modeBox.setBounds (285, 560, 170, 28);
    toneProtectionLabel.setBounds (679, 83, 265, 28);
    // The right column runs top to bottom: delta toggle, quality box, then the two faders with
    // their captions above and OFF labels below.
    deltaButton.setBounds (766, 115, 90, 22);
    qualityBox.setBounds (756, 143, 110, 24);
    resonanceLabel.setBounds (695, 181, 110, 22);
    harshnessLabel.setBounds (817, 181, 111, 22);
    resonanceOffLabel.setBounds (695, 458, 110, 16);
    harshnessOffLabel.setBounds (817, 458, 111, 16);
    resonanceSlider.setBounds (695, 203, 110, 255);
    harshnessSlider.setBounds (817, 203, 111, 255);
    outputLabel.setBounds (679, 480, 265, 22);
    // The output knob and the zero-latency toggle share the space under the OUTPUT caption.
    outputTrimSlider.setBounds (772, 502, 78, 102);
    zeroLatencyButton.setBounds (690, 531, 76, 22);
}
