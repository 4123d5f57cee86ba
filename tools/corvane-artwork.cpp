// Renders the editor's six images into a folder (default: resources/). Deterministic: every image
// draws from its own fixed random seed, so a rerun gives the same pixels.

#include "editor/CorvaneUlmiraArt.h"
#include "tools/artwork/ArtworkTextures.h"
#include "tools/common/PngFileWriter.h"

#include <cmath>
#include <iostream>

namespace
{
using namespace ArtworkTextures;
using juce::AffineTransform;
using juce::Colour;
using juce::Path;
using juce::Point;
using Area = juce::Rectangle<float>;

// The two accent colours. Cyan is used for the header rule, the vent lighting, the logo's glow,
// the knob pointer and the lit plate; violet for the footer rule and the main panel's glow.
const Colour cyan{0xff42d6ff};
const Colour violet{0xff8a43ff};

// Builds a circle as an ellipse in a square of side 2 × radius centred on the point. For example,
// centre (811, 544) and radius 44 give the box 767 to 855 across and 500 to 588 down.
Path circle (Point<float> centre, float radius)
{
    Path path;
    path.addEllipse (Area (2.0f * radius, 2.0f * radius).withCentre (centre));
    return path;
}

// Wraps addRoundedRectangle so a shape can be passed inline. A corner of 0 gives a plain
// rectangle, which the header and footer bands use.
Path roundedRectangle (Area area, float corner)
{
    Path path;
    path.addRoundedRectangle (area, corner);
    return path;
}

/** Fills an area with a vertical gradient through three colours: top, at the given middle position, bottom. */
void fillVerticalShade (juce::Graphics& g, const Path& shape, Area area, Colour top, double middle, Colour mid, Colour bottom)
{
    // Both gradient ends share x = 0, so the colour depends only on y, from the area's top to its
    // bottom. That keeps the shading tied to area even when the shape is larger or smaller than
    // it.
    juce::ColourGradient shade (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false);
    // middle is a proportion of that span: 0.5 puts mid halfway down, and 0.6 puts it lower.
    shade.addColour (middle, mid);
    g.setGradientFill (shade);
    g.fillPath (shape);
}

/** A bevel: the outline lit from above and shaded below. */
void strokeBevel (juce::Graphics& g, const Path& shape, Area area, float width, float lightAlpha, float shadeAlpha)
{
    juce::ColourGradient bevel (juce::Colours::white.withAlpha (lightAlpha), 0.0f, area.getY(),
                                juce::Colours::black.withAlpha (shadeAlpha), 0.0f, area.getBottom(), false);
    // The gradient runs from light at the top to fully transparent at half height, then to shade
    // at the bottom. Only the upper and lower parts of the outline show, and its sides stay clear.
    bevel.addColour (0.5, juce::Colours::white.withAlpha (0.0f));
    g.setGradientFill (bevel);
    g.strokePath (shape, juce::PathStrokeType (width));
}

/** A horizontal neon rule that fades out towards both ends. */
void neonRule (juce::Graphics& g, float y, float left, float right, Colour colour, float strength)
{
    // Seven layers are drawn from widest to narrowest. Layer 6 has a half height of 5.75 at 0.16/6
    // ≈ 0.027 of strength, layer 1 has 1.25 at 0.16, and layer 0 is a 0.35 core at full strength.
    // The bright core is therefore painted last, on top.
    for (int layer = 6; layer >= 0; --layer)
    {
        const auto halfHeight = 0.35f + 0.9f * (float) layer;
        const auto alpha = strength * (layer == 0 ? 1.0f : 0.16f / (float) layer);
        // Both ends are transparent, and the stops at 0.2 and 0.8 carry 60% of the middle alpha,
        // so every layer fades out along its length.
        juce::ColourGradient fade (colour.withAlpha (0.0f), left, y, colour.withAlpha (0.0f), right, y, false);
        fade.addColour (0.5, colour.withAlpha (alpha));
        fade.addColour (0.2, colour.withAlpha (0.6f * alpha));
        fade.addColour (0.8, colour.withAlpha (0.6f * alpha));
        g.setGradientFill (fade);
        g.fillRect (Area (left, y - halfHeight, right - left, 2.0f * halfHeight));
    }
}

/** A groove cut into the face: a dark line over a faint light lip. */
void groove (juce::Graphics& g, float y, float left, float right)
{
    // The dark line covers y - 0.5 to y + 0.5, and the half-unit lip lies directly beneath it, so
    // the light edge always sits under the dark one.
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillRect (Area (left, y - 0.5f, right - left, 1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (Area (left, y + 0.5f, right - left, 0.5f));
}

void cornerBrackets (juce::Graphics& g, Area area, Colour accent)
{
    // Each corner gets an L-shape of two 20-unit arms pointing inward, 7 units inside the area. dx
    // and dy take the sign towards the centre; for example, the top-right corner gets dx = -20 and
    // dy = +20.
    constexpr float inset = 7.0f, arm = 20.0f;
    const auto r = area.reduced (inset);
    Path brackets;
    for (const auto corner : {r.getTopLeft(), r.getTopRight(), r.getBottomLeft(), r.getBottomRight()})
    {
        const auto dx = corner.x < r.getCentreX() ? arm : -arm;
        const auto dy = corner.y < r.getCentreY() ? arm : -arm;
        brackets.startNewSubPath (corner.x + dx, corner.y);
        brackets.lineTo (corner);
        brackets.lineTo (corner.x, corner.y + dy);
    }
    strokeNeon (g, brackets, accent.withAlpha (0.85f), 1.1f, 7.0f);
}

/** A faint grid of points on the panel floor, like a printed measuring screen. */
void dotGrid (juce::Graphics& g, Area area, Colour accent)
{
    // Dots start one pitch in from the top-left and stop 4 units before the right and bottom
    // edges. Each dot is a 1 × 1 square centred on its grid point.
    constexpr float pitch = 12.0f;
    g.setColour (accent.interpolatedWith (juce::Colours::white, 0.5f).withAlpha (0.055f));
    for (auto y = area.getY() + pitch; y < area.getBottom() - 4.0f; y += pitch)
        for (auto x = area.getX() + pitch; x < area.getRight() - 4.0f; x += pitch)
            g.fillRect (Area (x - 0.5f, y - 0.5f, 1.0f, 1.0f));
}

void recessedPanel (juce::Graphics& g, Area area, Colour accent)
{
    const auto shape = roundedRectangle (area, 9.0f);
    g.setColour (Colour (0xff050608).withAlpha (0.84f)); // a ghost of the brushing shows through the floor
    g.fillPath (shape);
    {
        // The shading below is clipped to the rounded shape. Leaving this scope restores the clip
        // before the rim, the lip and the brackets are drawn, partly outside the shape.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        // A 26-unit band at the top darkens from 0.7 black to clear, standing for the shadow under
        // the recess's upper edge.
        fillVerticalShade (g, shape, area.withHeight (26.0f), juce::Colours::black.withAlpha (0.7f), 0.5,
                           juce::Colours::black.withAlpha (0.25f), juce::Colours::transparentBlack);
        // This is a linear gradient, not a radial one: the accent sits at the bottom edge and
        // fades to transparent at half height, filled over the whole clipped area.
        juce::ColourGradient floorLight (accent.withAlpha (0.05f), area.getCentreX(), area.getBottom(),
                                         juce::Colours::transparentBlack, area.getCentreX(), area.getCentreY(), false);
        g.setGradientFill (floorLight);
        g.fillRect (area);
        dotGrid (g, area, accent);
    }
    g.setColour (Colour (0xff1f232b));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.06f)); // the lip catches light below the recess
    g.fillRect (Area (area.getX() + 9.0f, area.getBottom() + 0.6f, area.getWidth() - 18.0f, 0.6f));
    cornerBrackets (g, area, accent);
}

void screw (juce::Graphics& g, Point<float> centre, juce::Random& random)
{
    constexpr float radius = 7.5f;
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    // A shadow disc, 1.6 units larger in radius and moved 0.8 units down, lies under the head.
    g.fillPath (circle (centre.translated (0.0f, 0.8f), radius + 1.6f));
    const auto head = spunMetal (32, 32, Colour (0xff3a3f49), 0.35f, -0.8f, random);
    // The 32 × 32 texture is scaled to 16 × 16 and moved back by 8 units, so its centre sits on
    // the screw and covers a head of radius 7.5.
    drawClipped (g, head, circle (centre, radius), AffineTransform::scale (0.5f).translated (centre.x - 8.0f, centre.y - 8.0f));
    strokeBevel (g, circle (centre, radius - 0.4f), Area (2.0f * radius, 2.0f * radius).withCentre (centre), 0.8f, 0.35f, 0.6f);

    Path socket; // a hex socket at a random turn, as a real screw would sit
    // A sixth of a turn covers every distinct position of a hexagon. This draw also advances the
    // shared random stream, so any draw added earlier changes every later screw.
    const auto turn = random.nextFloat() * juce::MathConstants<float>::pi / 3.0f;
    for (int i = 0; i < 6; ++i)
    {
        const auto a = turn + (float) i * juce::MathConstants<float>::pi / 3.0f;
        // Vertices lie 3 units from the centre. With sin for x and -cos for y, angle 0 is straight
        // up and the points go clockwise; for example, a = 0 gives (centre.x, centre.y - 3).
        const Point<float> p (centre.x + 3.0f * std::sin (a), centre.y - 3.0f * std::cos (a));
        i == 0 ? socket.startNewSubPath (p) : socket.lineTo (p);
    }
    socket.closeSubPath();
    g.setColour (Colour (0xff050608));
    g.fillPath (socket);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    // The same outline is stroked faintly, shifted 0.35 down, so only a sliver of light shows at
    // the socket's lower edge.
    g.strokePath (socket, juce::PathStrokeType (0.35f), AffineTransform::translation (0.0f, 0.35f));
}

void ventSlots (juce::Graphics& g, float centreX, float top)
{
    constexpr int count = 23;
    constexpr float slotWidth = 5.0f, slotHeight = 26.0f, pitch = 13.0f;
    // The row is centred on centreX. With 23 slots at pitch 13, the first sits 143 units to the
    // left, so around 480 the slots run from x 337 to 623.
    const auto firstX = centreX - 0.5f * pitch * (float) (count - 1);
    for (int i = 0; i < count; ++i)
    {
        const auto slot = Area (slotWidth, slotHeight).withCentre ({firstX + pitch * (float) i, top + 0.5f * slotHeight});
        const auto shape = roundedRectangle (slot, 2.5f);
        g.setColour (Colour (0xff020203));
        g.fillPath (shape);
        // Backlit from inside, brightest in the middle of the row.
        const auto fromMiddle = std::abs ((float) i - 0.5f * (float) (count - 1)) / (0.5f * (float) count);
        // fromMiddle is 0 for the centre slot (i = 11) and 11/11.5 ≈ 0.96 at either end, so the
        // end slots get almost no cyan.
        fillVerticalShade (g, shape, slot, juce::Colours::transparentBlack, 0.6,
                           cyan.withAlpha (0.08f * (1.0f - fromMiddle)), cyan.withAlpha (0.5f * (1.0f - fromMiddle)));
        strokeBevel (g, shape, slot, 0.7f, 0.0f, 0.0f);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        // A faint lip sits just below each slot, inset one unit at each side.
        g.fillRect (Area (slot.getX() + 1.0f, slot.getBottom() + 0.4f, slotWidth - 2.0f, 0.6f));
    }
}

// The background is an opaque RGB image at twice the editor's size. One random stream feeds the
// brushed texture first and then the four screws, and that order fixes their pixels.
juce::Image makeBackground()
{
    juce::Random random (0x5eed0001);
    juce::Image image (juce::Image::RGB, 1920, 1392, true);
    juce::Graphics g (image);
    // The brushed texture is drawn at full resolution before the scale transform, so its grain
    // stays at one pixel.
    g.drawImageAt (brushedMetal (1920, 1392, Colour (0xff1a1d24), 0.34f, random), 0, 0);
    g.addTransform (AffineTransform::scale (2.0f)); // everything below is laid out in the editor's 960 x 696 pixels

    // This radial gradient is centred at (480, 330). The top-left corner sets its radius to about
    // 582 units, so the edges darken towards 0.6 black.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, 480.0f, 330.0f, juce::Colours::black.withAlpha (0.6f),
                                   0.0f, 0.0f, true);
    g.setGradientFill (vignette);
    g.fillRect (Area (960.0f, 696.0f));

    // The header spans y 0 to 78 and the footer 616 to 696; the grooves and neon rules below sit
    // on their inner edges.
    const Area header (0.0f, 0.0f, 960.0f, 78.0f), footer (0.0f, 616.0f, 960.0f, 80.0f);
    for (const auto& band : {header, footer})
    {
        fillVerticalShade (g, roundedRectangle (band, 0.0f), band, juce::Colours::white.withAlpha (0.05f), 0.5,
                           juce::Colours::white.withAlpha (0.015f), juce::Colours::black.withAlpha (0.12f));
    }
    groove (g, 78.5f, 0.0f, 960.0f);
    neonRule (g, 77.0f, 120.0f, 840.0f, cyan, 0.55f);
    groove (g, 615.5f, 0.0f, 960.0f);
    neonRule (g, 617.0f, 300.0f, 660.0f, violet, 0.35f);

    // The draw order layers the glow: a broad violet glow goes under the left panel's translucent
    // floor, and a smaller one is painted over it.
    fillRadialGlow (g, {341.0f, 318.0f}, 300.0f, violet.withAlpha (0.10f));
    recessedPanel (g, {16.0f, 83.0f, 651.0f, 521.0f}, violet);
    fillRadialGlow (g, {341.0f, 318.0f}, 220.0f, violet.withAlpha (0.07f)); // the emblem's own halo
    recessedPanel (g, {679.0f, 83.0f, 265.0f, 529.0f}, cyan);
    // Grooves divide the right panel at y 174 and 477, and cross the lower part of the left panel
    // at 553.
    groove (g, 174.0f, 695.0f, 928.0f);
    groove (g, 477.0f, 695.0f, 928.0f);
    groove (g, 553.0f, 60.0f, 622.0f);

    // A shallow well that seats the output knob.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillPath (circle ({811.0f, 544.0f}, 44.0f));
    strokeBevel (g, circle ({811.0f, 544.0f}, 44.0f), Area (88.0f, 88.0f).withCentre ({811.0f, 544.0f}), 0.8f, 0.0f, 0.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // A faint ring shifted half a unit down forms the lower lip of the well.
    g.strokePath (circle ({811.0f, 544.5f}, 44.0f), juce::PathStrokeType (0.6f));

    ventSlots (g, 480.0f, 643.0f);
    // Screws sit 22 units in from each corner. This order fixes which random values each screw
    // receives.
    for (const auto corner : {Point<float> (22.0f, 22.0f), {938.0f, 22.0f}, {22.0f, 674.0f}, {938.0f, 674.0f}})
        screw (g, corner, random);
    return image;
}

/** Removes the mask's coverage from the target's alpha: cuts gaps into the logo. */
void punchOut (juce::Image& target, const juce::Image& mask)
{
    // Both images are read over the target's size, so the mask must be at least as large. Each
    // alpha is scaled by one minus the mask's alpha; for example, a mask alpha of 0.25 keeps 75%.
    juce::Image::BitmapData out (target, juce::Image::BitmapData::readWrite);
    juce::Image::BitmapData cut (mask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < target.getHeight(); ++y)
        for (int x = 0; x < target.getWidth(); ++x)
        {
            const auto kept = 1.0f - cut.getPixelColour (x, y).getFloatAlpha();
            out.setPixelColour (x, y, out.getPixelColour (x, y).withMultipliedAlpha (kept));
        }
}

juce::Image makeLogo()
{
    juce::Image logo (juce::Image::ARGB, 592, 380, true);
    // mark maps the artwork's own coordinates into the 592 × 380 image. It moves the point (400,
    // 172) to the image centre (296, 190) and scales by 1.2 about it.
    const auto mark = AffineTransform::translation (-400.0f, -172.0f).scaled (1.2f).translated (296.0f, 190.0f);
    // Each wing is squeezed to 68% of its width and tilted about its pivot at y 185, then placed
    // by mark, so the wings and the body share one placement.
    const auto wingTransform = [&mark] (float pivotX, float angle)
    {
        return AffineTransform::translation (-pivotX, -185.0f)
            .scaled (0.68f, 1.0f)
            .rotated (angle)
            .translated (pivotX, 185.0f)
            .followedBy (mark);
    };
    const auto left = CorvaneUlmiraArt::buildWing (false), right = CorvaneUlmiraArt::buildWing (true);
    // The pivots 394 and 406 lie on either side of the body's axis at x 400, and the angles mirror
    // each other at ±0.07 radians.
    const auto leftPlace = wingTransform (394.0f, -0.07f), rightPlace = wingTransform (406.0f, 0.07f);

    // The body runs from its top point (400, 118) down to the tail (400, 312). A 14-unit circle
    // spanning y 98 to 112 forms the head above it. All of it is built in artwork coordinates,
    // then moved by mark.
    Path body;
    body.startNewSubPath (400.0f, 118.0f);
    for (const auto p : {Point<float> (385.0f, 148.0f), {390.0f, 285.0f}, {400.0f, 312.0f}, {410.0f, 285.0f}, {415.0f, 148.0f}})
        body.lineTo (p);
    body.closeSubPath();
    body.addEllipse (393.0f, 98.0f, 14.0f, 14.0f);
    body.applyTransform (mark);

    Path silhouette;
    silhouette.addPath (left.membrane, leftPlace);
    silhouette.addPath (right.membrane, rightPlace);
    silhouette.addPath (body);
    {
        juce::Graphics g (logo);
        // The glow is drawn first, so the fill then covers it wherever the silhouette itself lies.
        strokeNeon (g, silhouette, cyan.withAlpha (0.7f), 2.0f, 30.0f);
        const auto bounds = silhouette.getBounds();
        // The shade spans the silhouette's own bounds, so the lightest tone stays at its top
        // whatever the wing angles are.
        fillVerticalShade (g, silhouette, bounds, Colour (0xfff7f9fc), 0.55, Colour (0xffe3e7ee), Colour (0xffb9c1cf));
        // Veins as a soft grey, not cut out: at header size a cut would break up into speckle.
        g.setColour (Colour (0xff8e97a8));
        const juce::PathStrokeType vein (7.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
        // The veins are stored untransformed with each wing, so each set is stroked with the same
        // placement as its membrane.
        for (const auto& [wing, place] : {std::pair (&left, leftPlace), std::pair (&right, rightPlace)})
            g.strokePath (wing->veins, vein, place);
    }

    // The mask is the body outline stroked 9 units wide, 4.5 units on either side of its edge, in
    // an image the same size as the logo. punchOut clears the logo wherever that stroke lands.
    juce::Image gap (juce::Image::ARGB, 592, 380, true);
    {
        juce::Graphics g (gap); // a clear gap between the body and the wings
        g.setColour (juce::Colours::black);
        g.strokePath (body, juce::PathStrokeType (9.0f));
    }
    punchOut (logo, gap);
    return logo;
}

juce::Image makeKnob()
{
    juce::Random random (0x5eed0002);
    // The centre is at 315. The skirt reaches a radius of about 314, the knurled ring starts at
    // 282, and the cap face has a radius of 276.
    juce::Image knob (juce::Image::ARGB, 630, 630, true);
    juce::Graphics g (knob);
    const Point<float> centre (315.0f, 315.0f);

    drawClipped (g, spunMetal (630, 630, Colour (0xff12151a), 0.25f, -0.7f, random), circle (centre, 314.5f), {});
    for (int i = 0; i < 90; ++i) // knurled grip around the skirt
    {
        // There are 90 ridges, 4° apart. Angle 0 points straight up because x uses sin and y uses
        // -cos.
        const auto a = (float) i * juce::MathConstants<float>::twoPi / 90.0f;
        const Point<float> inner (centre.x + 282.0f * std::sin (a), centre.y - 282.0f * std::cos (a));
        const Point<float> outer (centre.x + 314.0f * std::sin (a), centre.y - 314.0f * std::cos (a));
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine ({inner, outer}, 6.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // Each ridge's faint highlight is offset 4 units to the right of the dark line.
        g.drawLine ({inner.translated (4.0f, 0.0f), outer.translated (4.0f, 0.0f)}, 2.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (circle (centre, 313.0f), juce::PathStrokeType (3.0f));

    const auto faceArea = Area (552.0f, 552.0f).withCentre (centre);
    const auto face = circle (centre, 276.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillPath (circle (centre.translated (0.0f, 8.0f), 282.0f)); // the cap's shadow on the skirt
    // This second texture draws from the same random stream after the skirt's, so swapping these
    // calls would change both.
    drawClipped (g, spunMetal (630, 630, Colour (0xff1c2029), 0.32f, -0.55f, random), face, {});
    fillVerticalShade (g, face, faceArea, juce::Colours::white.withAlpha (0.07f), 0.5, juce::Colours::transparentWhite,
                       juce::Colours::black.withAlpha (0.35f));
    strokeBevel (g, circle (centre, 273.0f), faceArea, 6.0f, 0.30f, 0.7f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (face, juce::PathStrokeType (2.0f));

    Path pointer;
    // The pointer runs straight up from radius 118 to 248. The wide dark stroke is drawn first, so
    // the narrower neon lies inside it.
    pointer.startNewSubPath (centre.x, centre.y - 248.0f);
    pointer.lineTo (centre.x, centre.y - 118.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f)); // the engraved slot the light sits in
    g.strokePath (pointer, juce::PathStrokeType (26.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    strokeNeon (g, pointer, cyan, 13.0f, 46.0f);

    // A dimple of radius 40 at the centre is dark at the top and faintly light at the bottom, so
    // it reads as a hollow.
    const auto dimple = circle (centre, 40.0f);
    const auto dimpleArea = Area (80.0f, 80.0f).withCentre (centre);
    fillVerticalShade (g, dimple, dimpleArea, juce::Colours::black.withAlpha (0.45f), 0.5, juce::Colours::black.withAlpha (0.2f),
                       juce::Colours::white.withAlpha (0.06f));
    strokeBevel (g, dimple, dimpleArea, 2.0f, 0.0f, 0.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.strokePath (dimple, juce::PathStrokeType (1.5f), AffineTransform::translation (0.0f, 2.0f));
    return knob;
}

// Both plates share one 520 × 130 face at (40, 45) in a 225-high image. width only changes the
// empty margin to the right, and seed gives each plate its own brushing.
juce::Image makeChromePlate (int width, bool lit, juce::int64 seed)
{
    juce::Random random (seed);
    juce::Image plate (juce::Image::ARGB, width, 225, true);
    juce::Graphics g (plate);
    const Area faceArea (40.0f, 45.0f, 520.0f, 130.0f); // the only region the editor draws
    const auto face = roundedRectangle (faceArea, 28.0f);

    // The lit plate gets a cyan glow around its face; the unlit one gets a drop shadow 8 units
    // down with a radius of 30.
    if (lit)
        strokeNeon (g, face, cyan.withAlpha (0.6f), 3.0f, 60.0f);
    else
        juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 30, {0, 8}).drawForPath (g, face);

    // The brushed texture is made exactly face-sized and moved to the face's corner before it is
    // clipped to the rounded outline.
    drawClipped (g, brushedMetal (520, 130, Colour (lit ? 0xff1b2029 : 0xff1c1f26), 0.28f, random), face,
                 AffineTransform::translation (faceArea.getPosition()));
    fillVerticalShade (g, face, faceArea, juce::Colours::white.withAlpha (0.12f), 0.45, juce::Colours::transparentWhite,
                       juce::Colours::black.withAlpha (0.4f));
    if (lit)
    {
        // The faint cyan wash and the inner neon ring, 7 units inside the face, are clipped to the
        // face so that none of it spills over the edge.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (face);
        g.setColour (cyan.withAlpha (0.06f));
        g.fillPath (face);
        strokeNeon (g, roundedRectangle (faceArea.reduced (7.0f), 22.0f), cyan, 4.0f, 26.0f);
    }
    strokeBevel (g, roundedRectangle (faceArea.reduced (2.0f), 26.0f), faceArea, 3.0f, 0.35f, 0.6f);
    // The grey outline is weaker on the lit plate, where it would otherwise dim the glow.
    g.setColour (Colour (0xff6a707c).withAlpha (lit ? 0.5f : 0.9f)); // the thin grey bevel round the plate
    g.strokePath (face, juce::PathStrokeType (2.0f));
    return plate;
}

juce::Image makeSliderThumb()
{
    juce::Random random (0x5eed0005);
    juce::Image thumb (juce::Image::ARGB, 599, 603, true);
    juce::Graphics g (thumb);
    // The outer rim fills the 599 × 603 image with a 3-unit margin. The disc sits 40 units inside
    // the rim, and the dimple is a 120-unit circle at the disc's centre.
    const Area outerArea (3.0f, 3.0f, 593.0f, 597.0f);
    const auto outer = [&]
    { Path p; p.addEllipse (outerArea); return p; }();
    const auto innerArea = outerArea.reduced (40.0f);
    const auto inner = [&]
    { Path p; p.addEllipse (innerArea); return p; }();

    fillVerticalShade (g, outer, outerArea, Colour (0xff23262d), 0.5, Colour (0xff0b0c0f), Colour (0xff040506));
    strokeBevel (
        g, [&]
        { Path p; p.addEllipse (outerArea.reduced (3.0f)); return p; }(),
        outerArea, 5.0f, 0.22f, 0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillPath (inner, AffineTransform::translation (0.0f, 7.0f)); // the disc stands proud of the rim
    drawClipped (g, spunMetal (599, 603, Colour (0xff3a404b), 0.3f, -0.6f, random), inner, {});
    fillVerticalShade (g, inner, innerArea, juce::Colours::white.withAlpha (0.10f), 0.5, juce::Colours::transparentWhite,
                       juce::Colours::black.withAlpha (0.3f));
    strokeBevel (g, inner, innerArea, 6.0f, 0.45f, 0.6f);

    const auto dimpleArea = Area (120.0f, 120.0f).withCentre (innerArea.getCentre());
    const auto dimple = [&]
    { Path p; p.addEllipse (dimpleArea); return p; }();
    fillVerticalShade (g, dimple, dimpleArea, juce::Colours::black.withAlpha (0.35f), 0.5, juce::Colours::black.withAlpha (0.12f),
                       juce::Colours::white.withAlpha (0.08f));
    strokeBevel (g, dimple, dimpleArea, 2.0f, 0.0f, 0.0f);
    return thumb;
}
} // namespace

int main (int argc, char** argv)
{
    // An optional first argument names the output folder, resolved against the working directory;
    // further arguments are ignored.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "resources");
    folder.createDirectory();

    // All six images are rendered before the first one is written, each one drawing from its own
    // seed.
    const std::pair<const char*, juce::Image> images[]{
        {"background.png", makeBackground()},
        {"ulmira_logo.png", makeLogo()},
        {"Forgelknob.png", makeKnob()},
        {"Forgelrectoff.png", makeChromePlate (612, false, 0x5eed0003)},
        {"Forgelrecton.png", makeChromePlate (631, true, 0x5eed0004)},
        {"Tessorslider_thumb.png", makeSliderThumb()},
    };

    // Writing stops at the first failure and exits with code 1, so no later images are written.
    // Each success prints the image's name and pixel size.
    for (const auto& [name, image] : images)
    {
        if (const auto written = PngFileWriter::write (image, folder.getChildFile (name)); written.failed())
        {
            std::cerr << "could not write " << name << ": " << written.getErrorMessage() << '\n';
            return 1;
        }
        std::cout << name << ' ' << image.getWidth() << 'x' << image.getHeight() << '\n';
    }
    return 0;
}
