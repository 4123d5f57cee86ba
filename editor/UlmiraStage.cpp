/*
 * Draws the animated emblem and turns mouse input on it into width changes. Two wings come from
 * buildWing, and the body paths are built in the constructor. Every paint derives a Frame from the
 * stage size and current width. The Frame holds a fit transform that centres the design plus
 * per-wing transforms that squeeze and tilt each wing about its root. A 33 ms timer eases an
 * activity level toward the processor's gain reduction, spawns and ages sparks at wing anchors,
 * and repaints only the spark areas. widthSlider and processor are set by the owner, and each use
 * checks them for null.
 */
#include "editor/UlmiraStage.h"

#include "editor/CorvaneLookAndFeel.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{
using Stage = UlmiraStage;
using LookAndFeel = CorvaneLookAndFeel;
using CorvaneUlmiraArt::addPolyline;

constexpr float designWidth = 800.0f;
constexpr float designHeight = 360.0f;
// Gain reduction of 18 dB or more counts as full activity, 1.
constexpr float fullActivityReductionDb = 18.0f;
// Each tick closes a quarter of the gap between activity and its target.
constexpr float activityStepPerTick = 0.25f;
// Sparks start at life 1, so each lasts about ten ticks, or about a third of a second at 33 ms.
constexpr float lifeLostPerTick = 0.1f;

/** The colour at a float alpha, clamped to 0..1 first. */
juce::Colour withAlphaClamped (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::AffineTransform wingTransform (juce::Point<float> pivot, float horizontalScale, float angleDegrees,
                                     const juce::AffineTransform& fit)
{
    // The pivot moves to the origin, x alone is scaled, then rotation is applied and the pivot
    // moved back. The wing root therefore stays in place, and only then does fit map design units
    // to pixels.
    return juce::AffineTransform::translation (-pivot.x, -pivot.y)
        .scaled (horizontalScale, 1.0f)
        .rotated (juce::degreesToRadians (angleDegrees))
        .translated (pivot.x, pivot.y)
        .followedBy (fit);
}

juce::Path transformedCopy (const juce::Path& path, const juce::AffineTransform& transform)
{
    // Transforming a copy first lets callers stroke it with widths in pixels rather than design
    // units.
    auto copy = path;
    copy.applyTransform (transform);
    return copy;
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}
} // namespace

Stage::UlmiraStage()
    : leftWing (CorvaneUlmiraArt::buildWing (false)),
      rightWing (CorvaneUlmiraArt::buildWing (true))
{
    // Body details are in design units and never mirrored; they are drawn by paintBody through
    // frame.fit only.
    addPolyline (bodyDetail, {{389, 121}, {376, 99}}); // antennae
    addPolyline (bodyDetail, {{411, 121}, {424, 99}});
    addPolyline (bodyDetail, {{376, 99}, {367, 92}});
    addPolyline (bodyDetail, {{424, 99}, {433, 92}});
    addPolyline (bodyDetail, {{400, 123}, {390, 154}, {400, 175}, {410, 154}, {400, 123}, {400, 305}});
    addPolyline (bodyDetail, {{389, 282}, {411, 282}}); // cross bars
    addPolyline (bodyDetail, {{388, 226}, {412, 226}});

    // The outline is closed, so it is both the body's gradient-filled shape and its stroked
    // contour.
    addPolyline (bodyOutline, {{400, 123}, {383, 147}, {389, 282}, {400, 305}, {411, 282}, {417, 147}});
    bodyOutline.closeSubPath();

    // Sparks vary from one instance to the next. setRandomSeed can replace this seed to make the
    // sequence repeatable.
    random.setSeedRandomly();
    // The stage itself takes clicks, and children are left out.
    setInterceptsMouseClicks (true, false);
    startTimer (33);
}

Stage::~UlmiraStage() = default;

Stage::Frame Stage::frameFor (float stageWidth, float stageHeight, float widthValue)
{
    Frame frame;
    // Uses 90% of the smaller fit ratio. At 651 x 291, the ratios are 291/360 = 0.808 and 651/800
    // = 0.814, so the scale is 0.9 × 0.808 = 0.7275.
    frame.scale = 0.9f * juce::jmin (stageHeight / designHeight, stageWidth / designWidth);
    // Puts the design centre (400, 180) at the stage centre. At 651 x 291 the offsets are 325.5 -
    // 291 = 34.5 and 145.5 - 130.95 = 14.55.
    frame.fit = juce::AffineTransform::scale (frame.scale)
                    .translated (stageWidth / 2.0f - 400.0f * frame.scale, stageHeight / 2.0f - 180.0f * frame.scale);
    // Width 0 gives openness 0.18, 0.5 gives 0.59 and 1 gives 1.0. Openness drives the rim's
    // brightness.
    frame.openness = 0.18f + 0.82f * widthValue;
    // At width 0 the wing shrinks to 22% wide and tilts -13 degrees. At 0.5 it is 0.635 wide at -5
    // degrees, and at 1 it is 1.05 wide at +3 degrees.
    const auto horizontalScale = 0.22f + 0.83f * widthValue;
    const auto angleDegrees = 16.0f * widthValue - 13.0f;
    frame.leftWing = wingTransform ({394.0f, 185.0f}, horizontalScale, angleDegrees, frame.fit);
    // The right pivot mirrors the left one about x = 400 and uses the negated angle, so both wings
    // tilt symmetrically.
    frame.rightWing = wingTransform ({406.0f, 185.0f}, horizontalScale, -angleDegrees, frame.fit);
    return frame;
}

double Stage::widthForMouseX (int x, float stageWidth)
{
    const auto margin = 0.08f * stageWidth;
    const auto span = juce::jmax (stageWidth - 2.0f * margin, 1.0f);
    // An 8% margin on each side maps to the ends. At width 651 the margin is 52.08 and the span
    // 546.84, so x = 325 gives about 0.499. The value is clamped to 0..1, and the span's floor of
    // 1 avoids dividing by zero.
    return (double) (juce::jlimit (0.0f, span, (float) x - margin) / span);
}

void Stage::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
}

float Stage::currentWidth() const
{
    // Without a slider the emblem is posed at the default width of 0.5.
    return widthSlider != nullptr ? (float) widthSlider->getValue() : 0.5f;
}

void Stage::paint (juce::Graphics& g)
{
    // The draw order sets the stacking: wings first, the body over them, and sparks on top.
    const auto frame = frameFor ((float) getWidth(), (float) getHeight(), currentWidth());
    paintWing (g, leftWing, frame.leftWing, frame.openness);
    paintWing (g, rightWing, frame.rightWing, frame.openness);
    paintBody (g, frame);
    paintSparks (g, frame);
}

void Stage::paintWing (juce::Graphics& g, const CorvaneUlmiraArt::WingPaths& wing, const juce::AffineTransform& transform,
                       float openness) const
{
    const auto bounds = wing.membrane.getBounds().transformedBy (transform);
    // The gradient runs horizontally across the transformed wing bounds, from its right edge to
    // its left edge at mid-height, with an extra stop at 0.42.
    juce::ColourGradient membraneFill (juce::Colour (0x8c372353), bounds.getRight(), bounds.getCentreY(),
                                       juce::Colour (0xe608090d), bounds.getX(), bounds.getCentreY(), false);
    membraneFill.addColour (0.42, juce::Colour (0xd615121e));
    g.setGradientFill (membraneFill);
    g.fillPath (wing.membrane, transform);

    // The rim is stroked in pixels, so it stays crisp however far the wing is squeezed.
    const auto edge = transformedCopy (wing.edge, transform);
    // A wide, faint stroke under a thin, brighter one makes a glow. Both fade with openness, so at
    // width 0 the core is at 0.18 alpha.
    g.setColour (withAlphaClamped (LookAndFeel::violet, 0.5f * openness));
    g.strokePath (edge, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (withAlphaClamped (LookAndFeel::violetHot, openness));
    g.strokePath (edge, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colour (0x8fccc6da));
    g.strokePath (wing.veins, juce::PathStrokeType (1.0f), transform);
    g.setColour (juce::Colour (0x40ccc6da));
    g.strokePath (wing.fineVeins, juce::PathStrokeType (1.0f), transform);

    // In adaptive mode the dashed traces brighten with openness. Otherwise they sit at a fixed
    // faint 0.1 alpha.
    if (openness > 0.01f || adaptiveMode)
    {
        const float dashLengths[]{3.0f, 10.0f};
        juce::Path dashed;
        // Dashes are 3 px on and 10 px off, measured in pixels because the trace is transformed
        // before dashing.
        juce::PathStrokeType (1.25f).createDashedStroke (dashed, transformedCopy (wing.trace, transform), dashLengths, 2,
                                                         {}, 1.0f);
        g.setColour (adaptiveMode ? withAlphaClamped (LookAndFeel::cyanHot, 0.52f * openness)
                                  : LookAndFeel::cyanHot.withAlpha (0.1f));
        g.fillPath (dashed);
    }
}

void Stage::paintBody (juce::Graphics& g, const Frame& frame) const
{
    const auto ox = frame.fit.getTranslationX();
    // The body gradient spans the body's own x range, 383 to 417 in design units, mapped to
    // pixels. y stays 0, so it varies only across the body.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff08090c), ox + 383.0f * frame.scale, 0.0f,
                                             juce::Colour (0xff2a2d35), ox + 417.0f * frame.scale, 0.0f, false));
    g.fillPath (bodyOutline, frame.fit);

    g.setColour (juce::Colour (0xccaeb4bf));
    g.strokePath (bodyDetail, juce::PathStrokeType (1.1f), frame.fit);
    g.setColour (juce::Colour (0xffd6d9df));
    g.strokePath (bodyOutline, juce::PathStrokeType (1.4f), frame.fit);

    const auto head = headCentre.transformedBy (frame.fit);
    // The head is a halo 3.4 radii across under a core 2 radii across, both scaled with the frame.
    const auto r = frame.scale * headRadius;
    fillCircle (g, head, 3.4f * r, LookAndFeel::violet.withAlpha (0.35f));
    fillCircle (g, head, 2.0f * r, juce::Colour (0xffeeeeee));
}

void Stage::paintSparks (juce::Graphics& g, const Frame& frame) const
{
    for (const auto& spark : sparks)
    {
        const auto p = spark.position.transformedBy (spark.onRightWing ? frame.rightWing : frame.leftWing);
        const auto colour = spark.fromHarshness ? LookAndFeel::violetHot : LookAndFeel::cyanHot;
        // The radius shrinks with life: life 1 gives scale × 2.75 and life 0.1 gives scale ×
        // 1.175. Changing it here needs the same change in sparkBounds.
        const auto radius = frame.scale * (2.0f + 3.5f * spark.life) * 0.5f;
        fillCircle (g, p, 2.0f * radius, withAlphaClamped (colour, spark.life));
        fillCircle (g, p, 4.0f * radius, withAlphaClamped (colour, 0.35f * spark.life)); // softer halo over the core
    }
}

// Only the sparks change from one tick to the next (the width and the mode repaint the stage when
// they change), so a tick repaints where sparks were and where they are, and nothing at all while
// none are alive or the stage cannot be seen: an idle or hidden editor costs no drawing.
void Stage::timerCallback()
{
    // The area is taken before advance moves sparks and again after, so old spots are cleared and
    // new ones drawn.
    auto changed = sparkArea();
    if (processor != nullptr)
    {
        // The louder channel's reduction drives activity. A suppressor that is inactive gives a
        // target of 0.
        const auto target = activityTarget (processor->isSuppressorActive(), processor->latestReductionDb (0),
                                            processor->latestReductionDb (1));
        advance (target, processor->parameters.getRawParameterValue (ParameterIds::resonanceAmount)->load(),
                 processor->parameters.getRawParameterValue (ParameterIds::harshnessAmount)->load());
    }
    changed.add (sparkArea());

    if (!changed.isEmpty() && isShowing())
        for (const auto& area : changed)
            repaint (area);
}

juce::RectangleList<int> Stage::sparkArea() const
{
    juce::RectangleList<int> area;
    if (sparks.empty())
        return area;

    const auto frame = frameFor ((float) getWidth(), (float) getHeight(), currentWidth());
    for (const auto& spark : sparks)
        area.add (sparkBounds (spark, frame).getSmallestIntegerContainer().expanded (1));
    return area;
}

juce::Rectangle<float> Stage::sparkBounds (const Spark& spark, const Frame& frame)
{
    const auto centre = spark.position.transformedBy (spark.onRightWing ? frame.rightWing : frame.leftWing);
    const auto radius = frame.scale * (2.0f + 3.5f * spark.life) * 0.5f;
    return juce::Rectangle<float> (4.0f * radius, 4.0f * radius).withCentre (centre); // the halo, as paintSparks draws it
}

float Stage::activityTarget (bool suppressorActive, float reductionDbLeft, float reductionDbRight)
{
    const auto reductionDb = suppressorActive ? juce::jmax (reductionDbLeft, reductionDbRight) : 0.0f;
    // For example, reductions of 4.5 and 9 dB give 9/18 = 0.5, and 27 dB clamps to 1.
    return juce::jlimit (0.0f, 1.0f, reductionDb / fullActivityReductionDb);
}

void Stage::advance (float targetActivity, float resonanceAmount, float harshnessAmount)
{
    // From 0 toward a target of 1, activity goes 0.25, 0.4375, 0.578 and so on, rising and falling
    // smoothly.
    activity += (targetActivity - activity) * activityStepPerTick;

    // Below 0.02 nothing spawns. Above it, each enabled suppressor gets one chance per tick at
    // probability activity × 0.5, so full activity spawns each kind half the time.
    if (activity > 0.02f)
    {
        if (resonanceAmount > 0.001f && random.nextFloat() < activity * 0.5f)
            spawnSpark (false);
        if (harshnessAmount > 0.001f && random.nextFloat() < activity * 0.5f)
            spawnSpark (true);
    }
    // Sparks age on every tick, even with nothing spawning, so they die out once activity falls.
    ageSparks();
}

void Stage::spawnSpark (bool fromHarshness)
{
    // A fair coin picks the wing. Within it the anchor is uniform, so the root, listed twice, is
    // favoured.
    const auto onRightWing = random.nextBool();
    const auto& anchors = (onRightWing ? rightWing : leftWing).anchors;
    if (anchors.empty())
        return;

    const auto anchor = anchors[(size_t) random.nextInt ((int) anchors.size())];
    // The jitter is ±8 design units in the wing's own space, so a spark moves with the wing as the
    // width changes.
    const auto jitterX = 16.0f * random.nextFloat() - 8.0f;
    const auto jitterY = 16.0f * random.nextFloat() - 8.0f;
    sparks.push_back ({anchor + juce::Point<float> (jitterX, jitterY), 1.0f, onRightWing, fromHarshness});
}

void Stage::ageSparks()
{
    for (auto& spark : sparks)
        spark.life -= lifeLostPerTick;
    // Removes every spark whose life has reached zero or below in one pass.
    sparks.erase (std::remove_if (sparks.begin(), sparks.end(), [] (const Spark& s)
                                  { return s.life <= 0.0f; }),
                  sparks.end());
}

// Each interaction is one change gesture, like a slider drag, so hosts record touch and latch
// automation from the emblem too.
void Stage::mouseDown (const juce::MouseEvent& event)
{
    // The gesture opens before the first value is set, so the host sees the whole drag inside one
    // gesture.
    setWidthGesture (true);
    setWidthFromMouse (event);
}

void Stage::mouseDrag (const juce::MouseEvent& event)
{
    setWidthFromMouse (event);
}

void Stage::mouseUp (const juce::MouseEvent&)
{
    setWidthGesture (false);
}

void Stage::mouseDoubleClick (const juce::MouseEvent&)
{
    if (widthSlider == nullptr)
        return;
    setWidthGesture (true);
    // Resets to 0.5, shown as 100%, the same value as the slider's own double-click return.
    widthSlider->setValue (0.5, juce::sendNotificationSync);
    setWidthGesture (false);
}

void Stage::setWidthGesture (bool open)
{
    // The flag keeps begin and end calls paired. It changes only when the width parameter exists.
    if (open == widthGestureOpen || processor == nullptr)
        return;
    if (auto* width = processor->parameters.getParameter (ParameterIds::width))
    {
        widthGestureOpen = open;
        if (open)
            width->beginChangeGesture();
        else
            width->endChangeGesture();
    }
}

void Stage::setWidthFromMouse (const juce::MouseEvent& event)
{
    if (widthSlider != nullptr)
        widthSlider->setValue (widthForMouseX (event.x, (float) getWidth()), juce::sendNotificationSync);
}
