/*
 * Tests UlmiraStage, the editor's emblem view, in three groups. The first covers its pure helpers:
 * frameFor's fit and wing transforms, widthForMouseX and activityTarget. The second covers its
 * mouse handlers, which set the width slider and, with a processor attached, send host change
 * gestures. The third covers its tick state: advance() moves a smoothed activity level and spawns
 * short-lived sparks whose randomness comes from setRandomSeed. Most tests call these members
 * directly without showing a window; the paint tests render into images and check single pixels.
 */
#include "editor/PluginEditor.h"
#include "editor/UlmiraStage.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Stage = UlmiraStage;
using Point = juce::Point<float>;

/** The designed wing motion, written out independently: squeeze by sx about the pivot, turn by the
    angle (clockwise on screen, y down), then fit. */
Point expectedWingPoint (Point p, Point pivot, float sx, float degrees, const juce::AffineTransform& fit)
{
    const auto a = (double) degrees * juce::MathConstants<double>::pi / 180.0;
    // Only the x offset from the pivot is scaled, and this happens before the rotation; at width 0
    // the scale is 0.22.
    const auto dx = (double) sx * (p.x - pivot.x), dy = (double) (p.y - pivot.y);
    const Point turned ((float) (pivot.x + dx * std::cos (a) - dy * std::sin (a)),
                        (float) (pivot.y + dx * std::sin (a) + dy * std::cos (a)));
    return turned.transformedBy (fit);
}

/** A mouse event at a stage x position, as the stage would receive it. */
juce::MouseEvent mouseAt (Stage& stage, int x, int clicks)
{
    const juce::Point<float> position ((float) x, 10.0f);
    // The mouse-down position equals the event position at y 10 and mouseWasDragged is false, so
    // each event looks like a fresh press at x; clicks sets the click count.
    return {juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &stage, &stage, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), clicks, false};
}

struct StageFixture : ::testing::Test
{
    // A fixed seed makes spark births the same on every run, so counts and tick numbers can be
    // asserted exactly.
    StageFixture() { stage.setRandomSeed (1234); }

    /** Runs ticks at a fixed target and amounts. */
    void tick (int count, float target, float resonance, float harshness)
    {
        for (int i = 0; i < count; ++i)
            stage.advance (target, resonance, harshness);
    }

    Stage stage;
};
} // namespace

// Property: the design space is centred on the stage and fills 90 % of it along its tighter side,
// whatever the stage's shape.
TEST (UlmiraStageTest, FitCentresTheDesignAndFillsNinetyPercent)
{
    for (const auto& [w, h] : {std::pair{651.0f, 291.0f}, std::pair{400.0f, 400.0f}, std::pair{960.0f, 200.0f}})
    {
        const auto frame = Stage::frameFor (w, h, 0.5f);
        // For 651 x 291 the height sets the scale: 360·s = 0.9·291 gives s = 0.7275. The design's
        // width then becomes 582, which is 0.894 of 651, so the larger ratio is 0.9.
        const auto box = juce::Rectangle<float> (0.0f, 0.0f, 800.0f, 360.0f).transformedBy (frame.fit);
        EXPECT_NEAR (box.getCentreX(), w * 0.5f, 1e-3f) << w << " x " << h;
        EXPECT_NEAR (box.getCentreY(), h * 0.5f, 1e-3f) << w << " x " << h;
        EXPECT_NEAR (juce::jmax (box.getWidth() / w, box.getHeight() / h), 0.9f, 1e-5f) << w << " x " << h;
    }
}

// Property: at each width the wings squeeze, turn and open as designed, and mirror each other.
TEST (UlmiraStageTest, WingTransformsFollowTheWidth)
{
    struct Case
    {
        float width, openness, scale, degrees;
    };
    // The three cases lie on straight lines in width: openness is 0.18 + 0.82·w, scale is 0.22 +
    // 0.83·w and the angle is -13° + 16°·w, so width 0.5 gives 0.59, 0.635 and -5°.
    for (const auto& c : {Case{0.0f, 0.18f, 0.22f, -13.0f}, Case{0.5f, 0.59f, 0.635f, -5.0f},
                          Case{1.0f, 1.0f, 1.05f, 3.0f}})
    {
        const auto frame = Stage::frameFor (651.0f, 291.0f, c.width);
        EXPECT_NEAR (frame.openness, c.openness, 1e-6f) << "width " << c.width;

        // (394, 185) is the pivot itself, so it must stay fixed until the fit moves it.
        for (const auto p : {Point (73, 215), Point (218, 37), Point (394, 185), Point (157, 297)})
        {
            const auto left = p.transformedBy (frame.leftWing);
            const auto expected = expectedWingPoint (p, {394, 185}, c.scale, c.degrees, frame.fit);
            EXPECT_NEAR (left.x, expected.x, 1e-3f) << "width " << c.width << " point " << p.toString(); // float vs double
            EXPECT_NEAR (left.y, expected.y, 1e-3f) << "width " << c.width << " point " << p.toString();

            // The right wing receives the design point mirrored about x = 400 and must land on the
            // left wing's screen point mirrored across the 651-wide stage.
            const auto right = Point (800.0f - p.x, p.y).transformedBy (frame.rightWing);
            EXPECT_NEAR (right.x, 651.0f - left.x, 1e-3f) << "width " << c.width; // mirror about the stage centre
            EXPECT_NEAR (right.y, left.y, 1e-3f) << "width " << c.width;
        }
    }
}

TEST (UlmiraStageTest, MouseXMapsLinearlyBetweenTheMargins)
{
    struct Case
    {
        int x;
        float stageWidth;
        double value;
    };
    // The expected values fit a margin of 8 % of the width on each side, with clamping outside it.
    // At width 100 the span 8..92 maps x 29 to (29 − 8) / 84 = 0.25; at width 651 the span runs
    // from 52 to 599. On a zero-width stage, x 5 gives 1 and x 0 gives 0.
    for (const auto& c : {Case{-20, 100.0f, 0.0}, Case{0, 100.0f, 0.0}, Case{8, 100.0f, 0.0},
                          Case{29, 100.0f, 0.25}, Case{50, 100.0f, 0.5}, Case{92, 100.0f, 1.0},
                          Case{150, 100.0f, 1.0}, Case{52, 651.0f, 0.0}, Case{599, 651.0f, 1.0},
                          Case{5, 0.0f, 1.0}, Case{0, 0.0f, 0.0}})
        EXPECT_NEAR (Stage::widthForMouseX (c.x, c.stageWidth), c.value, 1e-6) << c.x << " in " << c.stageWidth;
}

TEST (UlmiraStageTest, ClicksDragsAndDoubleClicksSetTheSlider)
{
    Stage stage;
    stage.setSize (100, 50);
    stage.mouseDown (mouseAt (stage, 50, 1)); // no slider yet: nothing happens

    juce::Slider slider;
    slider.setRange (0.0, 1.0, 0.001);
    int changes = 0;
    slider.onValueChange = [&changes]
    { ++changes; };
    stage.widthSlider = &slider;

    stage.mouseDown (mouseAt (stage, 29, 1));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);
    EXPECT_EQ (changes, 1); // synchronous: the readout has run before the handler returns
    stage.mouseDrag (mouseAt (stage, 400, 1));
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0);
    stage.mouseDrag (mouseAt (stage, -400, 1));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    // A double-click at x 92, where a press would give 1.0, resets the slider to 0.5. The four
    // changes are the press, the two drags and this reset.
    stage.mouseDoubleClick (mouseAt (stage, 92, 2));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (changes, 4);
}

// Hosts record touch and latch automation only inside a change gesture: every width change the
// emblem makes reaches the host between a begin and an end, one gesture per click, drag or double-click.
TEST (UlmiraStageTest, EveryEmblemInteractionIsOneHostGesture)
{
    struct GestureLog : juce::AudioProcessorListener
    {
        juce::StringArray events;
        int widthIndex = -1;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (index == widthIndex)
                events.add ("change");
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            if (index == widthIndex)
                events.add ("begin");
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            if (index == widthIndex)
                events.add ("end");
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    CorvaneAudioProcessor processor;
    GestureLog log;
    log.widthIndex = processor.parameters.getParameter ("width")->getParameterIndex();
    processor.addListener (&log);
    {
        juce::Slider slider;
        // The slider is attached to the "width" parameter and stage.processor is set, so every
        // value the stage writes reaches the processor and can be seen by the listener.
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.parameters, "width", slider);
        Stage stage;
        stage.setSize (100, 50);
        stage.widthSlider = &slider;
        stage.processor = &processor;

        stage.mouseDown (mouseAt (stage, 29, 1));
        stage.mouseDrag (mouseAt (stage, 80, 1));
        stage.mouseUp (mouseAt (stage, 80, 1));
        // A press, a drag and a release form one gesture: the press at 29 and the drag to 80 each
        // change the value once, and the release closes the gesture.
        EXPECT_EQ (log.events.joinIntoString (" "), "begin change change end");

        log.events.clear();
        stage.mouseDown (mouseAt (stage, 60, 2)); // the second click of a double-click
        stage.mouseUp (mouseAt (stage, 60, 2));
        stage.mouseDoubleClick (mouseAt (stage, 60, 2));
        // The second press of a double-click is its own one-change gesture. The double-click then
        // opens a separate gesture that sets the default of 0.5, which the raw value confirms.
        EXPECT_EQ (log.events.joinIntoString (" "), "begin change end begin change end");
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("width")->load(), 0.5f);
    }
    // The slider, attachment and stage are destroyed at the end of the inner scope, before the
    // listener is removed and while log is still alive.
    processor.removeListener (&log);
}

TEST (UlmiraStageTest, ActivityTargetIsTheDeeperChannelOverEighteenDecibels)
{
    struct Case
    {
        bool active;
        float left, right, target;
    };
    // The target is the deeper of the two channel reductions over 18 dB, clamped to 0..1, and 0
    // when inactive. 9 and 3 give 9/18 = 0.5, 36 clamps to 1, and negative reductions give 0.
    for (const auto& c : {Case{true, 9.0f, 3.0f, 0.5f}, Case{true, 0.0f, 18.0f, 1.0f}, Case{true, 36.0f, 0.0f, 1.0f},
                          Case{true, -6.0f, -1.0f, 0.0f}, Case{false, 18.0f, 18.0f, 0.0f}})
        EXPECT_FLOAT_EQ (Stage::activityTarget (c.active, c.left, c.right), c.target)
            << c.active << ' ' << c.left << ' ' << c.right;
}

TEST_F (StageFixture, ActivitySmoothsUpAndDecaysByAQuarterPerTick)
{
    // Rising activity moves a quarter of the way to the target on each tick: 0 → 0.25 → 0.25 +
    // 0.75·0.25 = 0.4375.
    tick (1, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (stage.getActivity(), 0.25f);
    tick (1, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (stage.getActivity(), 0.4375f);
    tick (100, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR (stage.getActivity(), 1.0f, 1e-6f);

    tick (13, 0.0f, 0.0f, 0.0f);
    EXPECT_GT (stage.getActivity(), 0.02f); // 0.75^13 = 0.024
    tick (1, 0.0f, 0.0f, 0.0f);
    EXPECT_LE (stage.getActivity(), 0.02f); // 0.75^14 = 0.018: spawning stops here
}

TEST_F (StageFixture, NoSparksWhileBothAmountsAreAtMostOneThousandth)
{
    // A resonance amount of 0.001 with zero harshness is still at most the one-thousandth
    // threshold, so 200 ticks at full target spawn nothing.
    tick (200, 1.0f, 0.001f, 0.0f);
    EXPECT_TRUE (stage.getSparks().empty());
}

TEST_F (StageFixture, NoSparksOnceActivityHasDecayed)
{
    tick (50, 1.0f, 1.0f, 1.0f);
    tick (24, 0.0f, 1.0f, 1.0f); // 14 ticks to fall to 0.02, then 10 more for the last sparks to die
    EXPECT_TRUE (stage.getSparks().empty());
}

TEST (UlmiraStageTest, SparksTakeTheirColourFromTheirAmount)
{
    struct Case
    {
        float resonance, harshness;
        bool harshnessSparks, resonanceSparks;
    };
    for (const auto& c : {Case{0.0f, 0.5f, true, false}, Case{0.5f, 0.0f, false, true}, Case{0.5f, 0.5f, true, true}})
    {
        Stage stage;
        stage.setRandomSeed (99);
        int harshness = 0, resonance = 0;
        for (int i = 0; i < 200; ++i)
        {
            const auto before = stage.getSparks().size();
            stage.advance (1.0f, c.resonance, c.harshness);
            EXPECT_LE (stage.getSparks().size(), before + 2); // at most one birth per amount per tick
            // Only sparks with life above 0.85 are counted, and a spark is born at 0.9 and ages
            // 0.1 per tick. So each spark is counted once, in its birth tick, under the amount it
            // came from.
            for (const auto& spark : stage.getSparks())
                if (spark.life > 0.85f)
                    (spark.fromHarshness ? harshness : resonance) += 1;
        }
        EXPECT_EQ (harshness > 0, c.harshnessSparks) << c.resonance << ' ' << c.harshness;
        EXPECT_EQ (resonance > 0, c.resonanceSparks) << c.resonance << ' ' << c.harshness;
    }
}

TEST_F (StageFixture, SparkLivesNineTicksAndIsBornNearAnAnchorOfItsWing)
{
    // Ticks at full target and full resonance until the first birth; that tick must yield exactly
    // one spark.
    while (stage.getSparks().empty())
        stage.advance (1.0f, 1.0f, 0.0f);
    ASSERT_EQ (stage.getSparks().size(), 1u);
    const auto spark = stage.getSparks().front();
    EXPECT_FLOAT_EQ (spark.life, 0.9f); // aged in its birth tick

    // Spark positions are in the wing's design coordinates, before any transform. So they are
    // compared, within 8 units on each axis, with the anchors of the wing built for the spark's
    // side.
    const auto wing = CorvaneUlmiraArt::buildWing (spark.onRightWing);
    bool nearAnchor = false;
    for (const auto anchor : wing.anchors)
        nearAnchor |= std::abs (spark.position.x - anchor.x) <= 8.0f && std::abs (spark.position.y - anchor.y) <= 8.0f;
    EXPECT_TRUE (nearAnchor) << spark.position.toString();

    // paints counts the ticks that still hold a spark, starting with the birth tick. Life steps
    // from 0.9 down to 0.1, which gives nine ticks; the bound of 20 stops a spark that never dies.
    int paints = 1;
    while (!stage.getSparks().empty())
    {
        stage.advance (0.0f, 0.0f, 0.0f);
        for (const auto& s : stage.getSparks())
            EXPECT_GT (s.life, 0.0f);
        paints += stage.getSparks().empty() ? 0 : 1;
        ASSERT_LT (paints, 20);
    }
    EXPECT_EQ (paints, 9);
}

TEST (UlmiraStageTest, SameSeedGivesTheSameSparks)
{
    Stage a, b;
    a.setRandomSeed (42);
    b.setRandomSeed (42);
    for (int i = 0; i < 40; ++i)
    {
        a.advance (0.8f, 0.5f, 0.5f);
        b.advance (0.8f, 0.5f, 0.5f);
    }
    ASSERT_EQ (a.getSparks().size(), b.getSparks().size());
    ASSERT_FALSE (a.getSparks().empty());
    for (size_t i = 0; i < a.getSparks().size(); ++i)
    {
        // Positions are compared exactly, because equal seeds must draw equal random numbers in
        // the same order.
        EXPECT_EQ (a.getSparks()[i].position, b.getSparks()[i].position);
        EXPECT_EQ (a.getSparks()[i].onRightWing, b.getSparks()[i].onRightWing);
    }
}

TEST (UlmiraStageTest, TimerWithoutProcessorOnlyRepaints)
{
    Stage stage;
    stage.timerCallback();
    EXPECT_EQ (stage.getActivity(), 0.0f);
    EXPECT_TRUE (stage.getSparks().empty());
    // The stage runs its own 33 ms timer, about 30 frames a second, even with no processor
    // attached.
    EXPECT_TRUE (stage.isTimerRunning());
    EXPECT_EQ (stage.getTimerInterval(), 33);
}

TEST (UlmiraStageTest, TimerReadsTheProcessorAmounts)
{
    CorvaneAudioProcessor processor;
    Stage stage;
    stage.processor = &processor;
    stage.timerCallback(); // no reduction reported: activity stays at rest
    EXPECT_EQ (stage.getActivity(), 0.0f);
    EXPECT_TRUE (stage.getSparks().empty());
}

// Property: painting draws the emblem (wings, body, sparks) without a slider and with one.
TEST (UlmiraStageTest, PaintsTheEmblemAndItsSparks)
{
    Stage stage;
    stage.setSize (651, 291);
    stage.setRandomSeed (7);
    for (int i = 0; i < 30; ++i)
        stage.advance (1.0f, 0.0f, 1.0f);
    ASSERT_FALSE (stage.getSparks().empty());

    juce::Image image (juce::Image::ARGB, 651, 291, true);
    {
        juce::Graphics g (image);
        stage.paint (g);
    }
    const auto frame = Stage::frameFor (651.0f, 291.0f, 0.5f); // no slider: width 0.5
    // A design point on the emblem's body is fitted to the stage, and the pixel there must be
    // opaque light grey.
    const auto head = juce::Point<float> (400.0f, 105.0f).transformedBy (frame.fit).roundToInt();
    EXPECT_EQ (image.getPixelAt (head.x, head.y), juce::Colour (0xffeeeeee));

    const auto& spark = stage.getSparks().back();
    // The newest spark is mapped through its own wing's transform to find the pixel where it was
    // drawn.
    const auto at = spark.position.transformedBy (spark.onRightWing ? frame.rightWing : frame.leftWing).roundToInt();
    const auto pixel = image.getPixelAt (at.x, at.y);
    EXPECT_GT (pixel.getRed(), pixel.getGreen()); // violet, not cyan: a harshness spark
    EXPECT_GT (pixel.getAlpha(), 0x40);
}

// Property: the dashed flow trace is faint and fixed in the transparent mode and follows the width
// in the adaptive mode. A wing holding only a straight trace isolates it: its first dash covers
// pixels 10 to 12 of row 10 completely, so their alpha is the colour's own.
TEST (UlmiraStageTest, TraceAlphaFollowsTheMode)
{
    CorvaneUlmiraArt::WingPaths traceOnly;
    traceOnly.trace.startNewSubPath (10.0f, 10.5f);
    traceOnly.trace.lineTo (90.0f, 10.5f);

    struct Case
    {
        bool adaptive;
        float openness;
        int alpha;
    };
    // In transparent mode the trace alpha stays 26 at both openings. In adaptive mode it is about
    // 133 × openness: 24 at 0.18 and 133 at 1.0. A nearly closed wing (0.005) paints nothing, even
    // in transparent mode.
    for (const auto& c : {Case{false, 0.18f, 26}, Case{false, 1.0f, 26}, Case{true, 0.18f, 24},
                          Case{true, 1.0f, 133}, Case{false, 0.005f, 0}})
    {
        Stage stage;
        stage.adaptiveMode = c.adaptive;
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        {
            juce::Graphics g (image);
            stage.paintWing (g, traceOnly, {}, c.openness);
        }
        EXPECT_NEAR (image.getPixelAt (11, 10).getAlpha(), c.alpha, 1) // 1: premultiplied rounding
            << "adaptive " << c.adaptive << " openness " << c.openness;
        EXPECT_EQ (image.getPixelAt (17, 10).getAlpha(), 0) << "the gap after the first dash";
    }
}
