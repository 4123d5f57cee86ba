/*
 * Tests CorvaneLookAndFeel in two ways: by querying its colours and fonts directly, and by
 * rendering its draw calls into offscreen ARGB images and sampling the pixels. The areas covered
 * are text contrast (through the ColourContrast helpers), font heights, the rotary ticks and knob
 * sprite, chrome and plain buttons, button text, combo boxes, and linear sliders. Separate tests
 * clear the sprites to check the flat fallbacks. The fixture supplies a rotary slider attached to
 * the look and feel, so drawRotary and tickColour share one set of arc angles.
 */
#include "editor/CorvaneLookAndFeel.h"
#include "tests/ColourContrast.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using LookAndFeel = CorvaneLookAndFeel;
const juce::Colour tickInactive{0xff3a3d46};

/** Renders a drawing call into a fresh transparent image of the given size. */
template <typename Draw>
juce::Image render (int width, int height, Draw&& draw)
{
    // The final true clears the image to transparent, so any opaque pixel was put there by the
    // draw call.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// The thresholds mean high blue and green with low red; the background and inactive ticks fail
// them.
bool isCyanLike (juce::Colour c)
{
    return c.getBlue() > 200 && c.getGreen() > 150 && c.getRed() < 150;
}
bool isTickInactiveLike (juce::Colour c)
{
    // Low blue separates an inactive tick from cyan, and the alpha test separates it from the
    // untouched transparent ground.
    return c.getBlue() < 100 && c.getAlpha() > 100;
}

/** Counts the opaque pixels of a column, to measure a drawn shape's height. */
int opaqueRunInColumn (const juce::Image& image, int x)
{
    // Counts every pixel over half opaque anywhere in the column, not a single contiguous run;
    // half-covered anti-aliased edge pixels count.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        count += image.getPixelAt (x, y).getAlpha() > 127 ? 1 : 0;
    return count;
}

struct LookAndFeelFixture : ::testing::Test
{
    LookAndFeelFixture()
    {
        // Attaching the look and feel makes the slider report this look and feel's rotary
        // parameters and drawing.
        rotary.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        rotary.setLookAndFeel (&lookAndFeel);
    }
    // The destructor body runs before either member is destroyed, so the slider drops its pointer
    // while the look and feel still exists.
    ~LookAndFeelFixture() override { rotary.setLookAndFeel (nullptr); }

    juce::Image drawRotary (float position)
    {
        // The angles come from the slider, the same source tickColour uses, so the sampled points
        // match the drawn ticks.
        const auto params = rotary.getRotaryParameters();
        return render (200, 200, [&] (juce::Graphics& g)
                       { lookAndFeel.drawRotarySlider (g, 0, 0, 200, 200, position, params.startAngleRadians,
                                                       params.endAngleRadians, rotary); });
    }

    /** The colour at the middle of tick i of the 200 x 200 rotary: radius 95 of 100. */
    juce::Colour tickColour (const juce::Image& image, int i) const
    {
        const auto params = rotary.getRotaryParameters();
        // There are 21 ticks, i from 0 to 20, at fraction i/20 of the arc. Angles are measured
        // clockwise from straight up, so angle 0 samples pixel (100, 5).
        const auto a = params.startAngleRadians + ((float) i / 20.0f) * (params.endAngleRadians - params.startAngleRadians);
        return image.getPixelAt ((int) std::floor (100.0f + 95.0f * std::sin (a)), (int) std::floor (100.0f - 95.0f * std::cos (a)));
    }

    LookAndFeel lookAndFeel;
    juce::Slider rotary;
};
} // namespace

// Property: every text colour of the look and feel reads against the body it is drawn on, the
// highlighted menu row included (its translucent highlight laid over the menu).
TEST (CorvaneLookAndFeelTest, TextColoursContrastWithTheirBackgrounds)
{
    LookAndFeel lookAndFeel;
    const auto colour = [&lookAndFeel] (int id)
    { return lookAndFeel.findColour (id); };
    // Composed the way it is drawn: the translucent highlight laid over the opaque menu
    // background.
    const auto highlightedRow = colour (juce::PopupMenu::backgroundColourId)
                                    .overlaidWith (colour (juce::PopupMenu::highlightedBackgroundColourId));

    struct Case
    {
        const char* what;
        juce::Colour text, background;
    };
    const Case cases[] = {
        {"window label", colour (juce::Label::textColourId), colour (juce::ResizableWindow::backgroundColourId)},
        {"dim caption", LookAndFeel::textDim, LookAndFeel::background},
        {"slider readout", colour (juce::Slider::textBoxTextColourId), colour (juce::Slider::textBoxBackgroundColourId)},
        {"combo box text", colour (juce::ComboBox::textColourId), colour (juce::ComboBox::backgroundColourId)},
        {"combo box arrow", colour (juce::ComboBox::arrowColourId), colour (juce::ComboBox::backgroundColourId)},
        {"menu item", colour (juce::PopupMenu::textColourId), colour (juce::PopupMenu::backgroundColourId)},
        {"highlighted menu item", colour (juce::PopupMenu::highlightedTextColourId), highlightedRow},
        {"button off", colour (juce::TextButton::textColourOffId), colour (juce::TextButton::buttonColourId)},
        {"button on", colour (juce::TextButton::textColourOnId), colour (juce::TextButton::buttonColourId)},
    };
    for (const auto& c : cases)
    {
        // relativeLuminance ignores alpha, so a translucent background would give a contrast ratio
        // that means nothing.
        EXPECT_TRUE (c.background.isOpaque()) << c.what;
        EXPECT_GE (testing_support::contrastRatio (c.text, c.background), testing_support::minimumTextContrast) << c.what;
    }

    // The accent keys are the names the editor marks its components with.
    EXPECT_EQ (LookAndFeel::chromeButtonProperty.toString(), "chromeButton");
    EXPECT_EQ (LookAndFeel::violetAccentProperty.toString(), "violetAccent");
}

TEST (CorvaneLookAndFeelTest, FontsFollowTheWidgetHeights)
{
    LookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;
    box.setSize (100, 30);
    juce::Label label;
    label.setFont (juce::Font (17.0f));

    // A 50-pixel button gives a 22-pixel font, the box's 30-pixel height gives 13.8, and the popup
    // menu is fixed at 15. The label's own font comes back unchanged.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 50).getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 13.8f);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 15.0f);
    EXPECT_EQ (lookAndFeel.getLabelFont (label), label.getFont());
    EXPECT_EQ (lookAndFeel.getTextButtonFont (button, 50).getTypefaceName(), "Barlow Condensed");
}

TEST_F (LookAndFeelFixture, TicksLightUpToTheValue)
{
    // At position 0 only the first tick, which sits on the value, is lit.
    const auto atStart = drawRotary (0.0f);
    EXPECT_TRUE (isCyanLike (tickColour (atStart, 0)));
    for (int i = 1; i <= 20; ++i)
        EXPECT_TRUE (isTickInactiveLike (tickColour (atStart, i))) << "tick " << i;

    const auto atMiddle = drawRotary (0.5f);
    // Tick 10 sits exactly at 0.5, so a tick at the value counts as lit.
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ (isCyanLike (tickColour (atMiddle, i)), i <= 10) << "tick " << i;

    const auto atEnd = drawRotary (1.0f);
    for (int i = 0; i <= 20; ++i)
        EXPECT_TRUE (isCyanLike (tickColour (atEnd, i))) << "tick " << i;
}

TEST_F (LookAndFeelFixture, DisabledRotaryDimsTicksAndKnob)
{
    // Full value lights every tick when enabled, so any inactive tick after disabling comes from
    // the dimming alone.
    const auto enabled = drawRotary (1.0f);
    rotary.setEnabled (false);
    const auto disabled = drawRotary (1.0f);
    for (int i = 0; i <= 20; ++i)
        EXPECT_TRUE (isTickInactiveLike (tickColour (disabled, i))) << "tick " << i;
    EXPECT_EQ (enabled.getPixelAt (100, 100).getAlpha(), 255);
    // The knob centre is fully opaque when enabled, which makes the halved alpha measurable.
    EXPECT_NEAR (disabled.getPixelAt (100, 100).getAlpha(), 128, 2); // half opacity, rounding only
}

// Property: the knob sprite turns with the value and stands upright in the middle of the range.
TEST_F (LookAndFeelFixture, KnobPointerStandsUpAtTheMiddle)
{
    // Blue plus green picks out the cyan glow while ignoring red.
    const auto brightness = [] (juce::Colour c)
    { return c.getBlue() + c.getGreen(); };
    const auto middle = drawRotary (0.5f);
    const auto start = drawRotary (0.0f);
    // The sprite's glowing pointer sits on the vertical axis, upper half.
    EXPECT_GT (brightness (middle.getPixelAt (100, 50)), brightness (start.getPixelAt (100, 50)) + 100);
}

TEST_F (LookAndFeelFixture, InvalidSpritesFallBackToFlatDrawing)
{
    // Empty images are invalid, which makes every drawing routine take its flat path.
    lookAndFeel.knobImage = {};
    lookAndFeel.chromeOffImage = {};
    lookAndFeel.chromeOnImage = {};
    lookAndFeel.sliderThumbImage = {};

    const auto knob = drawRotary (0.5f);
    const auto knobCentre = knob.getPixelAt (100, 100);
    EXPECT_EQ (knobCentre.getAlpha(), 255); // the flat gradient knob
    EXPECT_LT (knobCentre.getBrightness(), 0.3f);

    juce::TextButton chrome ("X");
    chrome.getProperties().set (LookAndFeel::chromeButtonProperty, true);
    chrome.setSize (80, 30);
    for (const auto on : {false, true})
    {
        chrome.setToggleState (on, juce::dontSendNotification);
        const auto image = render (80, 30, [&] (juce::Graphics& g)
                                   { lookAndFeel.drawButtonBackground (g, chrome, {}, false, false); });
        // The flat chrome button fills its centre with the same dark colour whether on or off.
        EXPECT_EQ (image.getPixelAt (40, 15), juce::Colour (0xff08090c)) << "on " << on;
    }

    juce::ComboBox box;
    box.setSize (120, 28);
    const auto combo = render (120, 28, [&] (juce::Graphics& g)
                               { lookAndFeel.drawComboBox (g, 120, 28, false, 0, 0, 0, 0, box); });
    // The flat combo box uses the same dark fill as the flat chrome button.
    EXPECT_EQ (combo.getPixelAt (30, 14), juce::Colour (0xff08090c));

    juce::Slider fader (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    const auto linear = render (200, 40, [&] (juce::Graphics& g)
                                { lookAndFeel.drawLinearSlider (g, 0, 0, 200, 40, 100.0f, 0.0f, 200.0f,
                                                                juce::Slider::LinearHorizontal, fader); });
    EXPECT_EQ (linear.getPixelAt (100, 12), LookAndFeel::cyan); // the flat thumb, above the 9-pixel track
}

TEST_F (LookAndFeelFixture, SpritesDrawWhereTheFallbacksWould)
{
    juce::TextButton chrome ("X");
    chrome.getProperties().set (LookAndFeel::chromeButtonProperty, true);
    chrome.setSize (80, 30);
    const auto off = render (80, 30, [&] (juce::Graphics& g)
                             { lookAndFeel.drawButtonBackground (g, chrome, {}, false, false); });
    chrome.setToggleState (true, juce::dontSendNotification);
    const auto on = render (80, 30, [&] (juce::Graphics& g)
                            { lookAndFeel.drawButtonBackground (g, chrome, {}, false, false); });
    // With the sprites present, the centre is no longer the flat fill.
    EXPECT_NE (off.getPixelAt (40, 15), juce::Colour (0xff08090c));
    EXPECT_NE (off.getPixelAt (40, 3), on.getPixelAt (40, 3)); // the lit plate's cyan outline

    chrome.setSize (80, 2); // too low for a body: nothing of the sprite, no crash
    // No pixels are checked; the call only has to return.
    render (80, 2, [&] (juce::Graphics& g)
            { lookAndFeel.drawButtonBackground (g, chrome, {}, true, true); });
}

TEST_F (LookAndFeelFixture, PlainButtonsIgnoreTheirToggleState)
{
    juce::TextButton plain ("X");
    plain.setSize (80, 30);
    const auto off = render (80, 30, [&] (juce::Graphics& g)
                             { lookAndFeel.drawButtonBackground (g, plain, {}, false, false); });
    plain.setToggleState (true, juce::dontSendNotification);
    const auto on = render (80, 30, [&] (juce::Graphics& g)
                            { lookAndFeel.drawButtonBackground (g, plain, {}, false, false); });
    // Every pixel must match, not just a sample.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ (off.getPixelAt (x, y), on.getPixelAt (x, y)) << x << ", " << y;
    // A plain button's background is the panel colour.
    EXPECT_EQ (off.getPixelAt (40, 15), LookAndFeel::panel);
}

// Property: the text shows the toggle state: bright cyan when on, dim when off, half alpha when disabled.
TEST_F (LookAndFeelFixture, ButtonTextColourFollowsToggleAndEnablement)
{
    juce::TextButton button ("MMMM");
    button.setSize (100, 40);
    // The most opaque pixel lies inside a stem, where anti-aliasing does not dilute the colour;
    // wide capitals give thick stems, and ties keep the first pixel found.
    const auto strongestInk = [&]
    {
        const auto image = render (100, 40, [&] (juce::Graphics& g)
                                   { lookAndFeel.drawButtonText (g, button, false, false); });
        juce::Colour strongest;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);
        return strongest;
    };

    struct Case
    {
        bool on, enabled;
        juce::Colour colour;
        int alpha;
    };
    for (const auto& c : {Case{false, true, LookAndFeel::textDim, 255}, Case{true, true, LookAndFeel::cyanHot, 255},
                          Case{true, false, LookAndFeel::cyanHot, 128}})
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        const auto ink = strongestInk();
        EXPECT_NEAR (ink.getAlpha(), c.alpha, 1) << "on " << c.on << " enabled " << c.enabled; // full stems; rounding
        // Only red and blue are compared with the expected colour.
        EXPECT_NEAR (ink.getRed(), c.colour.getRed(), 2) << "on " << c.on << " enabled " << c.enabled;
        EXPECT_NEAR (ink.getBlue(), c.colour.getBlue(), 2) << "on " << c.on << " enabled " << c.enabled;
    }
}

TEST_F (LookAndFeelFixture, LinearTrackAndThumbSizesAreCapped)
{
    lookAndFeel.sliderThumbImage = {}; // the flat thumb has hard edges to measure
    struct Case
    {
        int height;
        int track;
        float thumb;
    };
    // The cases put the thumb at 0.62 of the height (20 gives 12.4, 10 gives 6.2) until it is
    // capped at 22 for a height of 40. The track is 9 pixels at heights 40 and 20 and 5 at height
    // 10.
    for (const auto& c : {Case{40, 9, 22.0f}, Case{20, 9, 12.4f}, Case{10, 5, 6.2f}})
    {
        juce::Slider fader (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        const auto image = render (200, c.height, [&] (juce::Graphics& g)
                                   { lookAndFeel.drawLinearSlider (g, 0, 0, 200, c.height, 100.0f, 0.0f, 200.0f,
                                                                   juce::Slider::LinearHorizontal, fader); });
        // One pixel of tolerance: anti-aliased edges at half-pixel positions.
        EXPECT_NEAR (opaqueRunInColumn (image, 180), c.track, 1) << "height " << c.height;
        // Column 100 passes through the thumb's centre, so it measures the thumb's full height.
        EXPECT_NEAR ((float) opaqueRunInColumn (image, 100), c.thumb, 1.0f) << "height " << c.height;
    }
}

TEST_F (LookAndFeelFixture, VioletAccentColoursTheValueAndThumb)
{
    lookAndFeel.sliderThumbImage = {};
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.getProperties().set (LookAndFeel::violetAccentProperty, true);
    // Minimum position 200 and maximum 0 put the minimum at the bottom, so the value fills from y
    // 200 up to the thumb at 100.
    const auto image = render (40, 200, [&] (juce::Graphics& g)
                               { lookAndFeel.drawLinearSlider (g, 0, 0, 40, 200, 100.0f, 200.0f, 0.0f,
                                                               juce::Slider::LinearVertical, fader); });
    EXPECT_EQ (image.getPixelAt (20, 100), LookAndFeel::violet); // the thumb
    // The expected value colour is violet at alpha 0xe6 laid over the track colour 0xff15171d.
    const auto value = juce::Colour (0xff15171d).overlaidWith (LookAndFeel::violet.withAlpha ((juce::uint8) 0xe6));
    EXPECT_NEAR (image.getPixelAt (20, 180).getRed(), value.getRed(), 2); // the value part below it; 2 covers blending rounding
    EXPECT_NEAR (image.getPixelAt (20, 180).getBlue(), value.getBlue(), 2);
    // Above the thumb, the red channel matches the bare track colour, meaning no value fill is
    // drawn there.
    EXPECT_EQ (image.getPixelAt (20, 20).getRed(), 0x15); // the empty track above
}

TEST (CorvaneLookAndFeelTest, SpritesDecodeAtTheirDesignedSizes)
{
    // A const, untouched instance shows the sprites are loaded by the constructor itself.
    const LookAndFeel lookAndFeel;
    // These sizes match the embedded PNG sizes the fonts test checks.
    EXPECT_EQ (lookAndFeel.knobImage.getBounds(), juce::Rectangle<int> (630, 630));
    EXPECT_EQ (lookAndFeel.chromeOffImage.getBounds(), juce::Rectangle<int> (612, 225));
    EXPECT_EQ (lookAndFeel.chromeOnImage.getBounds(), juce::Rectangle<int> (631, 225));
    EXPECT_EQ (lookAndFeel.sliderThumbImage.getBounds(), juce::Rectangle<int> (599, 603));
    // The chrome face region the drawing reads lies inside both plates.
    for (const auto* plate : {&lookAndFeel.chromeOffImage, &lookAndFeel.chromeOnImage})
        EXPECT_TRUE (plate->getBounds().contains (juce::Rectangle<int> (40, 45, 520, 130)));
}
