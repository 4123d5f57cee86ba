/*
 * Draws the editor's buttons, combo boxes, linear sliders and rotary knobs in a neon scheme, using
 * four bitmap sprites that the constructor loads from embedded data. Each drawing method checks
 * its sprite and falls back to plain vector shapes when the load failed. Two component properties
 * steer the style: one picks the chrome look for a button, the other the violet accent for a
 * linear slider. The constructor also maps the palette onto stock colour ids, which the library's
 * own painting picks up.
 */
#include "editor/CorvaneLookAndFeel.h"

#include "BinaryData.h"
#include "editor/CorvaneFonts.h"
#include "editor/CorvanePalette.h"

const juce::Colour CorvaneLookAndFeel::background{CorvanePalette::background};
const juce::Colour CorvaneLookAndFeel::panel{CorvanePalette::panel};
const juce::Colour CorvaneLookAndFeel::violet{CorvanePalette::violet};
const juce::Colour CorvaneLookAndFeel::violetHot{CorvanePalette::violetHot};
const juce::Colour CorvaneLookAndFeel::cyan{CorvanePalette::cyan};
const juce::Colour CorvaneLookAndFeel::cyanHot{CorvanePalette::cyanHot};
const juce::Colour CorvaneLookAndFeel::textPrimary{CorvanePalette::textPrimary};
const juce::Colour CorvaneLookAndFeel::textDim{CorvanePalette::textDim};

// Names of the component properties that the drawing code reads; a component without the property
// reads as false.
const juce::Identifier CorvaneLookAndFeel::chromeButtonProperty{"chromeButton"};
const juce::Identifier CorvaneLookAndFeel::violetAccentProperty{"violetAccent"};

namespace
{
const juce::Colour tickInactive{0xff3a3d46};
const juce::Colour flatChromeBody{0xff08090c};
const juce::Rectangle<int> rectFlatRect{40, 45, 520, 130}; // the face of both chrome sprites

/** The colour with its alpha byte scaled by factor, rounded and capped at 255. */
juce::Colour withAlphaScaled (juce::Colour colour, float factor)
{
    // The cap matters for factors above 1: an alpha of 200 times 1.5 is 300, stored as 255, while
    // times 0.5 gives 100.
    return colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * factor)));
}

juce::Path ellipsePath (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addEllipse (area);
    return path;
}

juce::Path roundedRectanglePath (juce::Rectangle<float> area, float cornerSize)
{
    juce::Path path;
    path.addRoundedRectangle (area, cornerSize);
    return path;
}

/** Stretches the source region of a sprite over dest, clipped to a rounded rectangle. */
void drawFlatChrome (juce::Graphics& g, const juce::Image& sprite, juce::Rectangle<int> source,
                     juce::Rectangle<float> dest, float cornerSize)
{
    if (dest.getWidth() <= 0.0f || dest.getHeight() <= 0.0f || !sprite.isValid())
        return;

    // The saved state restores the clip when the function returns, so the rounded clip never
    // affects later drawing.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (roundedRectanglePath (dest, cornerSize));

    // The destination is truncated to whole pixels before scaling, so the face can stop up to a
    // pixel short of dest's fractional edges.
    const juce::Rectangle<int> d ((int) dest.getX(), (int) dest.getY(), (int) dest.getWidth(), (int) dest.getHeight());
    // Returns when the already reduced clip does not reach the destination, which skips the image
    // work.
    if (!g.clipRegionIntersects (d))
        return;

    const auto face = sprite.getClippedImage (source);
    // Scales the cropped face from its source size to d, then moves it to d's corner. A 520 by 130
    // face drawn into a 104 by 26 body scales by 0.2 on both axes.
    g.drawImageTransformed (face, juce::AffineTransform::scale ((float) d.getWidth() / (float) source.getWidth(),
                                                                (float) d.getHeight() / (float) source.getHeight())
                                      .translated ((float) d.getX(), (float) d.getY()));
}

/** The body rectangle shared by buttons and combo boxes: inset by one pixel, never negative. */
juce::Rectangle<float> bodyArea (int width, int height)
{
    return {1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0)};
}

void drawPressOverlay (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool highlighted, bool down)
{
    if (!(highlighted || down))
        return;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (down ? 0x1a : 0x0f)));
    g.fillRoundedRectangle (r, corner);
}

void drawFlatKnob (juce::Graphics& g, juce::Rectangle<float> knob, bool enabled)
{
    // The gradient's top colour is given as hue, saturation and brightness, with lower brightness
    // when disabled. The gradient runs vertically through the knob's centre to a fixed dark
    // bottom.
    const juce::Colour top (0.6041667f, 0.121212125f, enabled ? 0.25882354f : 0.15529414f, (juce::uint8) 255);
    g.setGradientFill (juce::ColourGradient (top, knob.getCentreX(), knob.getY(), juce::Colour (0xff101113),
                                             knob.getCentreX(), knob.getBottom(), false));
    g.fillEllipse (knob);
    g.setColour (juce::Colour (0xb2000000));
    g.drawEllipse (knob, 1.2f);
}
} // namespace

// Each image is decoded from embedded bytes. A failed load leaves an invalid image, which every
// drawing method below tests before use.
CorvaneLookAndFeel::CorvaneLookAndFeel()
    : knobImage (juce::ImageFileFormat::loadFrom (BinaryData::Forgelknob_png, BinaryData::Forgelknob_pngSize)),
      chromeOffImage (juce::ImageFileFormat::loadFrom (BinaryData::Forgelrectoff_png, BinaryData::Forgelrectoff_pngSize)),
      chromeOnImage (juce::ImageFileFormat::loadFrom (BinaryData::Forgelrecton_png, BinaryData::Forgelrecton_pngSize)),
      sliderThumbImage (juce::ImageFileFormat::loadFrom (BinaryData::Tessorslider_thumb_png,
                                                         BinaryData::Tessorslider_thumb_pngSize))
{
    // These colours serve the stock ids that the library reads when it paints text boxes, popup
    // menus, labels and anything these overrides leave to the base class.
    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::Slider::backgroundColourId, panel);
    setColour (juce::Slider::trackColourId, cyan);
    setColour (juce::Slider::thumbColourId, cyan);
    setColour (juce::Slider::textBoxTextColourId, textPrimary);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff07080b));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x80000000));
    setColour (juce::ComboBox::backgroundColourId, panel);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, textPrimary);
    setColour (juce::ComboBox::arrowColourId, cyanHot);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff0d0f14));
    setColour (juce::PopupMenu::textColourId, textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, cyan.withAlpha ((juce::uint8) 0x47));
    setColour (juce::PopupMenu::highlightedTextColourId, textPrimary);
    setColour (juce::Label::textColourId, textPrimary);
    setColour (juce::TextButton::buttonColourId, panel);
    setColour (juce::TextButton::textColourOffId, textDim);
    setColour (juce::TextButton::textColourOnId, cyanHot);
}

void CorvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Both button styles share the inset body and a corner radius of 22% of its height.
    const auto r = bodyArea (button.getWidth(), button.getHeight());
    const auto corner = 0.22f * r.getHeight();
    const auto on = button.getToggleState();
    const auto enabled = button.isEnabled();

    // Buttons without the chrome property get a flat panel, a faint cyan outline and the press
    // overlay, then return.
    if (!static_cast<bool> (button.getProperties()[chromeButtonProperty]))
    {
        g.setColour (panel);
        g.fillRoundedRectangle (r, corner);
        g.setColour (cyan.withAlpha ((juce::uint8) 0x59));
        g.drawRoundedRectangle (r, corner, 1.0f);
        drawPressOverlay (g, r, corner, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // A toggled-on chrome button gets a cyan glow around its body, with a radius that scales with
    // the button height.
    if (on)
        juce::DropShadow (cyan.withAlpha ((juce::uint8) 0x4c), juce::roundToInt (0.35f * r.getHeight()), {})
            .drawForPath (g, roundedRectanglePath (r, corner));

    const auto& sprite = on ? chromeOnImage : chromeOffImage;
    if (sprite.isValid())
    {
        // Opacity stays set on the graphics context, so it is put back to 1 before the overlay and
        // outline are drawn.
        g.setOpacity (enabled ? 1.0f : 0.5f);
        drawFlatChrome (g, sprite, rectFlatRect, r, corner);
        g.setOpacity (1.0f);
    }
    else
    {
        g.setColour (flatChromeBody);
        g.fillRoundedRectangle (r, corner);
    }

    drawPressOverlay (g, r, corner, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // An on button gets the bright outline at 1.6 px and an off button a translucent cyan at 1.1
    // px; disabled halves either alpha.
    const auto outline = on ? cyanHot : cyan.withAlpha ((juce::uint8) 0x73);
    g.setColour (withAlphaScaled (outline, enabled ? 1.0f : 0.5f));
    g.drawRoundedRectangle (r, corner, on ? 1.6f : 1.1f);
}

juce::Font CorvaneLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return CorvaneFonts::font (CorvaneFonts::Face::barlowCondensedMedium, 0.44f * (float) buttonHeight);
}

void CorvaneLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto colour = button.getToggleState() ? cyanHot : textDim;
    // Toggled text uses bright cyan and untoggled text dim grey. Disabled halves the alpha, so 255
    // becomes 128 after rounding.
    g.setColour (withAlphaScaled (colour, button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // The text is centred in the whole button, and the final argument shortens it with an ellipsis
    // when it does not fit.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

juce::Font CorvaneLookAndFeel::getPopupMenuFont()
{
    return CorvaneFonts::font (CorvaneFonts::Face::barlowCondensedLight, 15.0f);
}

void CorvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                       int, juce::ComboBox& box)
{
    const auto r = bodyArea (width, height);
    const auto corner = 0.22f * r.getHeight();
    const auto enabled = box.isEnabled();

    // Combo boxes always use the off sprite, dimmed to 60% when disabled. The fallback fill is
    // translucent when disabled.
    if (chromeOffImage.isValid())
    {
        g.setOpacity (enabled ? 1.0f : 0.6f);
        drawFlatChrome (g, chromeOffImage, rectFlatRect, r, corner);
        g.setOpacity (1.0f);
    }
    else
    {
        g.setColour (enabled ? flatChromeBody : juce::Colour (0x9908090c));
        g.fillRoundedRectangle (r, corner);
    }

    g.setColour (cyanHot.withAlpha (!enabled ? 0.35f : (isButtonDown ? 1.0f : 0.75f)));
    g.drawRoundedRectangle (r, corner, 1.3f);

    // The chevron is sized by s, which is 26% of the height, and is centred 1.1 s from the right
    // edge. At a height of 30, s is 7.8 and the chevron is about 6.6 px wide, centred 8.58 px from
    // the right.
    const auto s = 0.26f * (float) height;
    const auto cx = (float) width - 1.1f * s;
    const auto cy = 0.5f * (float) height;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 0.42f * s, cy - 0.2f * s);
    chevron.lineTo (cx, cy + 0.28f * s);
    chevron.lineTo (cx + 0.42f * s, cy - 0.2f * s);
    g.setColour (cyanHot);
    // The stroke is 16% of s but never thinner than 1.3 px, with rounded joints and ends.
    g.strokePath (chevron, juce::PathStrokeType (juce::jmax (0.16f * s, 1.3f), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

juce::Font CorvaneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return CorvaneFonts::font (CorvaneFonts::Face::barlowCondensedMedium, 0.46f * (float) box.getHeight());
}

juce::Font CorvaneLookAndFeel::getLabelFont (juce::Label& label)
{
    // Labels keep the font they were given rather than a look-and-feel default.
    return label.getFont();
}

void CorvaneLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto vertical = style == juce::Slider::LinearVertical;
    const auto violetAccent = static_cast<bool> (slider.getProperties()[violetAccentProperty]);
    const auto fill = violetAccent ? violet : cyan;
    const auto glow = violetAccent ? violetHot : cyanHot;
    const auto enabled = slider.isEnabled();

    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    // The track is half the cross dimension thick, capped at 9 px. A slider 40 px tall gets a 9 px
    // track, and one 12 px tall gets a 6 px track.
    const auto t = juce::jmin (0.5f * (vertical ? fw : fh), 9.0f);
    const auto track = vertical ? juce::Rectangle<float> (fx + (fw - t) / 2.0f, fy, t, fh)
                                : juce::Rectangle<float> (fx, fy + (fh - t) / 2.0f, fw, t);
    const auto corner = t / 2.0f;

    g.setColour (juce::Colour (0xff15171d));
    g.fillRoundedRectangle (track, corner);

    // The value bar is the track cut at the thumb position, clamped so it never overhangs the
    // track.
    auto value = track;
    // Vertical sliders fill from the thumb down to the bottom, and horizontal ones from the left
    // end to the thumb.
    if (vertical)
    {
        const auto p = juce::jlimit (track.getY(), track.getBottom(), sliderPos);
        value = value.withTop (p); // height max(bottom - p, 0), as p is clamped to the track
    }
    else
    {
        const auto p = juce::jlimit (track.getX(), track.getRight(), sliderPos);
        value = value.withWidth (juce::jmax (p - track.getX(), 0.0f));
    }
    g.setColour (enabled ? fill.withAlpha ((juce::uint8) 0xe6) : textDim.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (value, corner);

    g.setColour (juce::Colour (0x99000000));
    g.drawRoundedRectangle (track, corner, 1.0f);

    // The thumb is a square sized from the cross dimension, capped at 26 px when vertical and 22
    // px when horizontal. It is centred on the unclamped slider position.
    const auto size = vertical ? juce::jmin (0.6f * fw, 26.0f) : juce::jmin (0.62f * fh, 22.0f);
    const auto centre = vertical ? juce::Point<float> (fx + fw / 2.0f, sliderPos)
                                 : juce::Point<float> (sliderPos, fy + fh / 2.0f);
    const auto thumb = juce::Rectangle<float> (size, size).withCentre (centre);

    if (sliderThumbImage.isValid())
    {
        g.setOpacity (enabled ? 1.0f : 0.5f);
        g.drawImage (sliderThumbImage, thumb, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
        // The glow is drawn only for enabled sliders and only with the sprite. The fallback thumb
        // is a plain disc, grey when disabled.
        if (enabled)
            juce::DropShadow (glow.withAlpha ((juce::uint8) 0x66), juce::roundToInt (0.16f * size), {})
                .drawForPath (g, ellipsePath (thumb));
    }
    else
    {
        g.setColour (enabled ? fill : tickInactive);
        g.fillEllipse (thumb);
    }
}

void CorvaneLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Here sliderPos is a 0..1 proportion, mapped linearly onto the rotary angle range.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto radius = (float) juce::jmin (width, height) / 2.0f;
    const auto cx = (float) x + (float) width / 2.0f;
    const auto cy = (float) y + (float) height / 2.0f;
    const auto diameter = 2.0f * 0.82f * radius;
    const auto knob = juce::Rectangle<float> (cx - diameter / 2.0f, cy - diameter / 2.0f, diameter, diameter);
    const auto enabled = slider.isEnabled();

    // Draws 21 evenly spaced ticks from the start angle to the end angle, each running from 90% of
    // the radius to the rim. Angle 0 points up and angles grow clockwise, because y grows
    // downwards.
    for (int i = 0; i <= 20; ++i)
    {
        const auto a = rotaryStartAngle + ((float) i / 20.0f) * (rotaryEndAngle - rotaryStartAngle);
        // The small tolerance keeps the tick at exactly the value lit despite float rounding; a
        // disabled knob lights none.
        const auto lit = enabled && a <= angle + 0.001f;
        g.setColour (lit ? cyan : tickInactive);
        g.drawLine (cx + 0.9f * radius * std::sin (a), cy - 0.9f * radius * std::cos (a), cx + radius * std::sin (a),
                    cy - radius * std::cos (a), 1.6f);
    }

    if (!knobImage.isValid())
    {
        drawFlatKnob (g, knob, enabled);
        return;
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        // The sprite is clipped to a circle inset by 2% of the diameter on each side, and the
        // scoped state undoes the clip, rotation and opacity afterwards.
        const auto inset = 0.02f * diameter;
        const auto clipSize = juce::jmax (diameter - 2.0f * inset, 0.0f);
        g.reduceClipRegion (ellipsePath ({knob.getX() + inset, knob.getY() + inset, clipSize, clipSize}));
        // The sprite's pointer stands straight up, which is the middle of the rotary range.
        g.addTransform (juce::AffineTransform::rotation (angle - (rotaryStartAngle + rotaryEndAngle) / 2.0f, cx, cy));
        // The rotation is measured from mid-range. For a range of -2.4 to 2.4 rad, the lowest
        // value turns the sprite by -2.4 rad, and mid-range leaves it upright.
        g.setOpacity (enabled ? 1.0f : 0.5f);
        g.drawImage (knobImage, knob, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }

    // The 1 px rim is offset by half a pixel and its size shrunk by 1, so the stroke stays inside
    // the knob's bounds.
    const auto rimSize = juce::jmax (diameter - 1.0f, 0.0f);
    g.setColour (juce::Colour (0x80000000));
    g.drawEllipse ({knob.getX() + 0.5f, knob.getY() + 0.5f, rimSize, rimSize}, 1.0f);
}
