#include "editor/PluginEditor.h"
#include "processor/ParameterIds.h"
#include "tests/ColourContrast.h"
#include "tests/CountingWindow.h"
#include "tests/TestSignals.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace
{
using Editor = CorvaneAudioProcessorEditor;
using LookAndFeel = CorvaneLookAndFeel;

/** The children in the order the editor adds them. */
enum Child
{
    maker,
    version,
    bypass,
    title,
    subtitle,
    stage,
    widthCaption,
    widthValue,
    widthSlider,
    widthMin,
    widthMid,
    widthMax,
    modeCaption,
    modeBox,
    toneProtection,
    delta,
    quality,
    resonanceCaption,
    resonanceFader,
    resonanceOff,
    harshnessCaption,
    harshnessFader,
    harshnessOff,
    outputCaption,
    outputKnob,
    zeroLatency,
    childCount
};

/** Counts the host gestures and value changes of one parameter. */
struct GestureCounter : juce::AudioProcessorListener
{
    explicit GestureCounter (int index)
        : parameterIndex (index) {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (index == parameterIndex)
            values.push_back (value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins += index == parameterIndex; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends += index == parameterIndex; }

    int parameterIndex;
    int begins = 0, ends = 0;
    std::vector<float> values;
};

/** The first label among a component's own children: the text of a combo box or a slider's readout. */
juce::Label* firstLabelInside (juce::Component& component)
{
    for (auto* child : component.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** Each line of the text fits the width inside the label's border, and all lines fit its height. */
void expectTextFits (const juce::Label& label, const juce::String& text)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto font = label.getFont();
    const auto lines = juce::StringArray::fromLines (text);
    for (const auto& line : lines)
        EXPECT_LE (font.getStringWidthFloat (line), (float) area.getWidth()) << "'" << line << "' in " << area.toString();
    EXPECT_LE (font.getHeight() * (float) lines.size(), (float) area.getHeight()) << "'" << text << "' in " << area.toString();
}

struct EditorFixture : ::testing::Test
{
    template <typename T>
    T& child (Child which) { return dynamic_cast<T&> (*editor->getChildComponent ((int) which)); }

    juce::String text (Child which) { return child<juce::Label> (which).getText(); }

    void setParameter (const char* id, float value) { processor.setParameterRawValue (id, value); }

    CorvaneAudioProcessor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
};
} // namespace

TEST (PluginEditorTest, WithLetterSpacingPutsOneSpaceBetweenCharacters)
{
    struct Case
    {
        juce::String in, out;
    };
    for (const auto& c : {Case{"", ""}, Case{"A", "A"}, Case{"AB", "A B"}, Case{"MODE", "M O D E"},
                          Case{"TONE PROTECTION", "T O N E   P R O T E C T I O N"},
                          Case{juce::String (juce::CharPointer_UTF8 ("\xc3\x84\xc3\x98")),
                               juce::String (juce::CharPointer_UTF8 ("\xc3\x84 \xc3\x98"))}})
        EXPECT_EQ (Editor::withLetterSpacing (c.in), c.out) << c.in;
}

// Property: a fixed window whose children all show, lie inside it and leave each other room.
TEST_F (EditorFixture, ChildrenFitTheWindowWithoutOverlapping)
{
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (960, 696));
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->resizableCorner, nullptr);
    ASSERT_EQ (editor->getNumChildComponents(), (int) childCount);

    std::vector<juce::Rectangle<int>> placed;
    for (auto* component : editor->getChildren())
    {
        const auto bounds = component->getBounds();
        EXPECT_TRUE (component->isVisible()) << bounds.toString();
        EXPECT_FALSE (bounds.isEmpty()) << bounds.toString();
        EXPECT_TRUE (editor->getLocalBounds().contains (bounds)) << bounds.toString();
        for (const auto& other : placed)
            EXPECT_FALSE (bounds.intersects (other)) << bounds.toString() << " overlaps " << other.toString();
        placed.push_back (bounds);
    }

    editor->setSize (1200, 900); // a host may try: nothing moves
    for (int i = 0; i < childCount; ++i)
        EXPECT_EQ (editor->getChildComponent (i)->getBounds(), placed[(size_t) i]) << "child " << i;
}

// Property: every text is drawn whole, never squeezed or cut: labels, button captions, every menu
// item in its box and the extreme readouts of every slider.
TEST_F (EditorFixture, EveryTextFitsItsBox)
{
    for (auto* component : editor->getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (component))
            expectTextFits (*label, label->getText());
        else if (auto* button = dynamic_cast<juce::TextButton*> (component))
        {
            const auto font = editor->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
            EXPECT_LE (font.getStringWidthFloat (button->getButtonText()), (float) button->getWidth()) << button->getButtonText();
            EXPECT_LE (font.getHeight(), (float) button->getHeight()) << button->getButtonText();
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (component))
        {
            auto* shown = firstLabelInside (*box);
            ASSERT_NE (shown, nullptr);
            for (int item = 0; item < box->getNumItems(); ++item)
                expectTextFits (*shown, box->getItemText (item));
        }
        else if (auto* slider = dynamic_cast<juce::Slider*> (component))
        {
            if (auto* readout = firstLabelInside (*slider))
                for (const auto value : {slider->getMinimum(), slider->getMaximum()})
                    expectTextFits (*readout, slider->getTextFromValue (value));
        }
    }
}

// Property: every label reads against the device face painted behind it. The face is averaged over
// the label's box, as the eye averages it.
TEST_F (EditorFixture, LabelsContrastWithTheFaceBehindThem)
{
    juce::Image face (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (face);
        editor->paint (g);
    }

    for (auto* component : editor->getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (component);
        if (label == nullptr || label->getText().isEmpty())
            continue;

        double red = 0.0, green = 0.0, blue = 0.0;
        const auto box = label->getBounds();
        for (int y = box.getY(); y < box.getBottom(); ++y)
        {
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto pixel = face.getPixelAt (x, y);
                red += pixel.getRed();
                green += pixel.getGreen();
                blue += pixel.getBlue();
            }
        }
        const auto area = (double) box.getWidth() * box.getHeight();
        const juce::Colour behind ((juce::uint8) (red / area), (juce::uint8) (green / area), (juce::uint8) (blue / area));
        const auto ink = label->findColour (juce::Label::textColourId);
        EXPECT_GE (testing_support::contrastRatio (ink, behind), testing_support::minimumTextContrast)
            << "'" << label->getText() << "' on " << behind.toDisplayString (false);
    }
}

TEST_F (EditorFixture, TextsAndProperties)
{
    EXPECT_EQ (text (maker), Editor::withLetterSpacing ("CORVANE AUDIO WORKS"));
    EXPECT_EQ (text (title), "CORVANE");
    EXPECT_EQ (text (widthMin), "0%\nFOCUSED");
    EXPECT_EQ (text (widthMid), "100%\nWIDE");
    EXPECT_EQ (text (widthMax), "200%\nEXTREME");
    EXPECT_EQ (text (resonanceCaption), "R E S O N A N C E");
    EXPECT_EQ (text (harshnessOff), "OFF");
    EXPECT_EQ (child<juce::TextButton> (bypass).getButtonText(), "BYPASS");
    EXPECT_EQ (child<juce::TextButton> (zeroLatency).getButtonText(), "ZERO LATENCY");
    EXPECT_EQ (child<juce::ComboBox> (modeBox).getItemText (1), "ADAPTIVE");
    EXPECT_EQ (child<juce::ComboBox> (quality).getItemText (1), "STUDIO");
    EXPECT_FLOAT_EQ (child<juce::Label> (widthValue).getFont().getHeight(), 26.0f);
    EXPECT_EQ (child<juce::Label> (title).getFont().getTypefaceName(), "Oxanium");

    for (int i = 0; i < childCount; ++i)
    {
        const auto& properties = editor->getChildComponent (i)->getProperties();
        EXPECT_EQ ((bool) properties[LookAndFeel::chromeButtonProperty], i == bypass || i == delta || i == zeroLatency) << "child " << i;
        EXPECT_EQ ((bool) properties[LookAndFeel::violetAccentProperty], i == harshnessFader) << "child " << i;
    }
    EXPECT_EQ (&editor->getLookAndFeel(), &child<juce::Slider> (widthSlider).getLookAndFeel());
}

TEST_F (EditorFixture, WidthReadoutFollowsTheParameter)
{
    EXPECT_EQ (text (widthValue), "100%"); // set before the window is first shown
    struct Case
    {
        float width;
        const char* readout;
    };
    for (const auto& c : {Case{0.0f, "0%"}, Case{1.0f, "200%"}, Case{0.5f, "100%"}, Case{0.123f, "25%"}})
    {
        setParameter (ParameterIds::width, c.width);
        EXPECT_EQ (text (widthValue), c.readout) << c.width;
    }
}

TEST_F (EditorFixture, FaderTextShowsOffThenPercent)
{
    auto& fader = child<juce::Slider> (resonanceFader);
    struct Case
    {
        double value;
        const char* text;
    };
    for (const auto& c : {Case{0.0, "OFF"}, Case{0.0005, "OFF"}, Case{0.004, "0%"}, Case{0.006, "1%"},
                          Case{0.5, "50%"}, Case{1.0, "100%"}})
    {
        EXPECT_EQ (fader.getTextFromValue (c.value), c.text) << c.value;
        EXPECT_EQ (child<juce::Slider> (harshnessFader).getTextFromValue (c.value), c.text) << c.value;
    }
    setParameter (ParameterIds::harshnessAmount, 0.25f);
    EXPECT_EQ (child<juce::Slider> (harshnessFader).getTextFromValue (child<juce::Slider> (harshnessFader).getValue()), "25%");
    EXPECT_EQ (child<juce::Slider> (outputKnob).getTextFromValue (-3.0), "-3.0"); // the parameter's own text
}

TEST_F (EditorFixture, ModeUpdatesSubtitleAndStage)
{
    auto& box = child<juce::ComboBox> (modeBox);
    auto& emblem = child<Editor::UlmiraStage> (stage);
    EXPECT_EQ (text (subtitle), Editor::withLetterSpacing ("TRANSPARENT STEREO WIDENING"));
    EXPECT_FALSE (emblem.adaptiveMode);

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (text (subtitle), "A D A P T I V E   S I D E   W I D E N I N G");
    EXPECT_TRUE (emblem.adaptiveMode);
    EXPECT_GT (processor.parameters.getRawParameterValue (ParameterIds::widenerMode)->load(), 0.5f);

    setParameter (ParameterIds::widenerMode, 0.0f); // host automation reaches the display too
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_FALSE (emblem.adaptiveMode);

    box.setSelectedId (0, juce::sendNotificationSync); // no selection reads as transparent
    EXPECT_EQ (text (subtitle), Editor::withLetterSpacing ("TRANSPARENT STEREO WIDENING"));
    EXPECT_FALSE (emblem.adaptiveMode);
}

TEST_F (EditorFixture, StageDrivesTheWidthParameter)
{
    auto& emblem = child<Editor::UlmiraStage> (stage);
    EXPECT_EQ (emblem.widthSlider, &child<juce::Slider> (widthSlider));
    EXPECT_EQ (emblem.processor, &processor);

    emblem.widthSlider->setValue (1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::width)->load(), 1.0f);
    EXPECT_EQ (text (widthValue), "200%");
}

TEST (PluginEditorTest, OpeningSwitchesTheTrimToManualAsOneGesture)
{
    CorvaneAudioProcessor processor;
    auto* manual = processor.parameters.getParameter ("outputTrimManual");
    GestureCounter counter (manual->getParameterIndex());
    processor.addListener (&counter);

    std::make_unique<Editor> (processor).reset();
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.values, std::vector<float>{1.0f});
    EXPECT_GT (manual->getValue(), 0.5f);

    std::make_unique<Editor> (processor).reset(); // already on: nothing is sent
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.values.size(), 1u);
    processor.removeListener (&counter);
}

TEST_F (EditorFixture, PaintsTheDeviceFaceAndLogo)
{
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_EQ (snapshot.getBounds(), juce::Rectangle<int> (960, 696));
    EXPECT_NE (snapshot.getPixelAt (5, 40), LookAndFeel::background); // the artwork covers the plain fill
    float brightest = 0.0f;                                           // the light logo, fitted into x 457, y 24, 45 x 30
    for (int y = 24; y < 54; ++y)
        for (int x = 457; x < 502; ++x)
            brightest = juce::jmax (brightest, snapshot.getPixelAt (x, y).getBrightness());
    EXPECT_GT (brightest, 0.8f);
    EXPECT_LT (snapshot.getPixelAt (440, 40).getBrightness(), 0.3f); // the dark face beside it
}

// Property: an editor gives back everything it took. A leaked editor would keep its decoded images
// (the device face alone is 1920 x 1392 pixels, about 8 MB), so the bound is far below one leak.
TEST (PluginEditorTest, OpeningAndClosingManyTimesLeaksNothing)
{
    CorvaneAudioProcessor processor;
    const auto openAndClose = [&processor]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    };

    for (int i = 0; i < 3; ++i) // warm up the font and glyph caches
        openAndClose();
    const auto before = mallinfo2().uordblks;
    for (int i = 0; i < 25; ++i)
        openAndClose();
    const auto after = mallinfo2().uordblks;
    EXPECT_LT ((double) after - (double) before, 2.0e6);
}

namespace
{
/** The editor on a desktop window that records what it is asked to draw, its timers running. */
struct EditorWindowFixture : EditorFixture
{
    /** Runs the message loop, timers and all, for a second and counts what it asked to draw. */
    void runForOneSecond()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the first full paint
        window.resetCounts();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    }

    /** Plays a ringing tone through the processor with both amounts up, so that the suppressor
        cuts and the emblem throws sparks. */
    void makeTheSuppressorCut()
    {
        setParameter (ParameterIds::resonanceAmount, 1.0f);
        setParameter (ParameterIds::harshnessAmount, 1.0f);
        processor.prepareToPlay (48000.0, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 40; ++block)
        {
            auto buffer = test_signals::sine (2, 512, 48000.0, 2500.0, 0.5f);
            processor.processBlock (buffer, midi);
        }
        ASSERT_TRUE (processor.isSuppressorActive());
        ASSERT_GT (juce::jmax (processor.latestReductionDb (0), processor.latestReductionDb (1)), 3.0f);
    }

    CountingWindow window{*editor};
};
} // namespace

// An editor with nothing to show draws nothing: no audio, no sparks, no repaint.
TEST_F (EditorWindowFixture, IdleEditorDrawsNothing)
{
    runForOneSecond();
    EXPECT_EQ (window.repaints(), 0) << window.repaintedArea().getBounds().toString();
}

// While the suppressor cuts, the sparks animate as designed, and only their own small areas are
// drawn again; hidden or minimised, the editor draws nothing at all.
TEST_F (EditorWindowFixture, SparksRedrawOnlyTheirAreasAndNothingWhileHidden)
{
    makeTheSuppressorCut();
    runForOneSecond();
    EXPECT_GT (window.repaints(), 10);
    const auto stageBounds = child<juce::Component> (stage).getBounds();
    EXPECT_TRUE (stageBounds.contains (window.repaintedArea().getBounds()));
    juce::int64 drawn = 0;
    for (const auto& area : window.repaintedArea())
        drawn += (juce::int64) area.getWidth() * area.getHeight();
    EXPECT_LT (drawn, (juce::int64) stageBounds.getWidth() * stageBounds.getHeight() / 4);

    window.setMinimisedByWindowManager (true);
    runForOneSecond();
    EXPECT_EQ (window.repaints(), 0) << "minimised";

    window.setMinimisedByWindowManager (false);
    editor->setVisible (false);
    runForOneSecond();
    EXPECT_EQ (window.repaints(), 0) << "hidden";
}

// Property: the zero-latency toggle is the switch itself, both ways: the stand-alone player has no
// other way to it.
TEST_F (EditorFixture, ZeroLatencyToggleIsTheSwitch)
{
    auto& toggle = child<juce::TextButton> (zeroLatency);
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_FALSE (toggle.getToggleState());

    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("zeroLatency")->load(), 1.0f);

    setParameter ("zeroLatency", 0.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (toggle.getToggleState());
}
