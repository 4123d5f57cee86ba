/*
 * Draws the render analysis into one tall RGB image made of stacked bands: a caption, a long-term
 * spectrum chart, a mono fold-down deviation chart, and timelines of correlation and side against
 * mid, plus suppressor reduction when any cut happened. draw stacks the bands with fixed heights.
 * Each chart goes through drawFrame, which paints the panel and returns a Chart holding the plot
 * area and value ranges. The axis, legend and curve helpers map values to pixels only through
 * Chart::x and Chart::y, which clamp to the area, so out-of-range or non-finite values land on an
 * edge and never outside the frame.
 */
#include "tools/render/RenderPlot.h"

#include "editor/CorvaneFonts.h"
#include "editor/CorvanePalette.h"

#include <cmath>

namespace
{
constexpr int imageWidth = 1600;
constexpr int margin = 36, gap = 22;
// draw adds these heights up to size the image, so changing one band makes the picture taller or
// shorter and leaves the other bands alone.
constexpr int captionHeight = 118, spectraHeight = 380, foldDownHeight = 250, timelineHeight = 190;
constexpr float frameInset = 14.0f, titleHeight = 30.0f, axisLabelWidth = 58.0f, axisLabelHeight = 24.0f;

constexpr double lowestHz = 20.0, highestHz = 20000.0;
constexpr double smoothingOctaves = 1.0 / 6.0; // readable curves that keep a ringing peak visible
// Curves are sampled at this many log-spaced frequencies, both to find the loudest point and to
// draw each path.
constexpr int spectrumPoints = 600;
// The spectrum chart always spans this many dB below its rounded top.
constexpr double spectrumRangeDb = 80.0;
// Fold-down deviations within these bounds pass unnoticed and are mild; beyond them they colour the sound.
constexpr double inaudibleDeviationDb = 1.0, mildDeviationDb = 3.0;
// The side-to-mid chart spans from nearly mono to more side than mid.
constexpr double sideToMidFloorDb = -40.0, sideToMidCeilingDb = 10.0;

const juce::Colour inputColour{0xffa9b0c4};
const juce::Colour goodColour{0xff3ee08f}, mildColour{0xffffc247}, badColour{0xffff4d6a};

juce::Font captionFont (float height)
{
    return CorvaneFonts::font (CorvaneFonts::Face::oxaniumBold, height);
}
juce::Font textFont (float height)
{
    return CorvaneFonts::font (CorvaneFonts::Face::barlowCondensedMedium, height);
}

juce::String frequencyText (double hz)
{
    // From 1 kHz up the text is in thousands with "k", with one decimal only below 10 kHz and only
    // when the value is not whole: 1500 gives "1.5k", 2000 gives "2k" and 500 gives "500".
    return hz >= 1000.0 ? juce::String (hz / 1000.0, hz < 10000.0 && std::fmod (hz, 1000.0) != 0.0 ? 1 : 0) + "k" : juce::String (juce::roundToInt (hz));
}

juce::String timeText (double seconds, bool minutes)
{
    // The seconds form shows a decimal only for fractions: 3 gives "3 s" and 2.5 gives "2.5 s".
    if (!minutes)
        return juce::String (seconds, seconds == std::floor (seconds) ? 0 : 1) + " s";
    // The minutes form rounds to whole seconds first: 75.4 gives "1:15".
    const auto whole = juce::roundToInt (seconds);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

// A step of 1, 2 or 5 times a power of ten that cuts the span into about `parts` pieces.
double niceStep (double span, int parts)
{
    // Example: a span of 50 in 4 parts gives raw 12.5 and power 10, and 20 is the first of 10, 20
    // and 50 that is not below it. A raw value of 7 is above 5 × 1, so the step becomes 10.
    const auto raw = span / parts;
    const auto power = std::pow (10.0, std::floor (std::log10 (raw)));
    for (auto factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power)
            return factor * power;
    return 10.0 * power;
}

double smoothedPower (const std::vector<double>& power, double binHz, double hz)
{
    // half is the ratio from the centre to each edge of a 1/6-octave window, 2^(1/12) ≈ 1.059. At
    // 1000 Hz with 10 Hz bins the window covers bins 95 to 105, and their mean is returned.
    const auto half = std::pow (2.0, smoothingOctaves / 2.0);
    auto first = (int) std::ceil (hz / half / binHz), last = (int) std::floor (hz * half / binHz);
    // Clamping keeps both indices inside the vector and keeps last at or above first. At low
    // frequencies a window narrower than a bin therefore reads one bin, never an empty range.
    first = juce::jlimit (0, (int) power.size() - 1, first);
    last = juce::jlimit (first, (int) power.size() - 1, last);
    double sum = 0.0;
    for (int bin = first; bin <= last; ++bin)
        sum += power[(size_t) bin];
    return sum / (last - first + 1);
}

double powerDb (double power)
{
    // The floor turns silence into −200 dB, not negative infinity, which would spoil the maxima
    // and the path coordinates.
    return 10.0 * std::log10 (juce::jmax (power, 1.0e-20));
}

juce::Colour deviationColour (double deviationDb)
{
    // The sign does not matter: −2 dB and +2 dB both count as mild.
    const auto size = std::abs (deviationDb);
    return size <= inaudibleDeviationDb ? goodColour : size <= mildDeviationDb ? mildColour
                                                                               : badColour;
}
} // namespace

float RenderPlot::Chart::x (double value) const
{
    // On a log axis from 20 to 20000 Hz, 200 Hz sits a third of the way across, since log 10 / log
    // 1000 = 1/3.
    const auto position = logX ? std::log (value / xMin) / std::log (xMax / xMin) : (value - xMin) / (xMax - xMin);
    return area.getX() + (float) inside (position) * area.getWidth();
}

float RenderPlot::Chart::y (double value) const
{
    // Image y grows downwards, so yMin maps to the bottom edge of the area.
    return area.getBottom() - (float) inside ((value - yMin) / (yMax - yMin)) * area.getHeight();
}

double RenderPlot::Chart::inside (double position)
{
    // A point that is not a number would reach the path and the rasteriser as one; it goes on the axis.
    return std::isfinite (position) ? juce::jlimit (0.0, 1.0, position) : 0.0;
}

juce::Image RenderPlot::draw (const RenderAnalysis& analysis, const RenderReport& report, const Caption& caption)
{
    // The reduction timeline is left out, along with its height and gap, when the suppressor never
    // cut anything.
    const auto showReduction = report.largestReductionDb > 0.0;
    // With the reduction timeline the image is 72 + 118 + 380 + 250 + 3 × 190 + 4 × 22 = 1478
    // pixels tall, and without it 1266. There is one gap before the fold-down chart and one before
    // each timeline.
    const auto height = margin * 2 + captionHeight + spectraHeight + foldDownHeight + (showReduction ? 3 : 2) * timelineHeight + (showReduction ? 4 : 3) * gap;
    juce::Image image (juce::Image::RGB, imageWidth, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (CorvanePalette::background));

    auto bounds = juce::Rectangle<int> (imageWidth, height).reduced (margin);
    auto captionArea = bounds.removeFromTop (captionHeight);
    g.setColour (juce::Colour (CorvanePalette::textPrimary));
    g.setFont (captionFont (34.0f));
    // The title takes 46 pixels, the settings take up to two lines in the next 44, and the details
    // get the 28 that remain.
    g.drawText (caption.title, captionArea.removeFromTop (46), juce::Justification::centredLeft, true);
    g.setFont (textFont (23.0f));
    g.setColour (juce::Colour (CorvanePalette::cyan));
    g.drawFittedText (caption.settings, captionArea.removeFromTop (44), juce::Justification::topLeft, 2, 1.0f);
    g.setColour (juce::Colour (CorvanePalette::textDim));
    g.drawText (caption.details, captionArea, juce::Justification::centredLeft, true);

    drawSpectra (g, bounds.removeFromTop (spectraHeight), analysis);
    bounds.removeFromTop (gap);
    drawFoldDown (g, bounds.removeFromTop (foldDownHeight), analysis, report);
    // Reduction comes last in this list, so the break drops only that chart, which matches the
    // height reserved above.
    for (auto trace : {Trace::correlation, Trace::sideToMid, Trace::reduction})
    {
        if (trace == Trace::reduction && !showReduction)
            break;
        bounds.removeFromTop (gap);
        drawTimeline (g, bounds.removeFromTop (timelineHeight), analysis, trace);
    }
    return image;
}

void RenderPlot::drawSpectra (juce::Graphics& g, juce::Rectangle<int> bounds, const RenderAnalysis& analysis)
{
    const auto binHz = analysis.getBinHz();
    const auto input = analysis.inputSpectrum(), output = analysis.outputSpectrum(), foldDown = analysis.outputFoldDownSpectrum();
    // The top frequency is the lower of 20 kHz and the highest bin, so an input with a low sample
    // rate gets a shorter axis and no empty region past its last bin.
    const auto topHz = juce::jmin (highestHz, binHz * (double) (input.size() - 1));

    double loudest = -200.0;
    // Only input and output set the scale. A louder fold-down curve is held at the top edge by the
    // clamp in Chart::y.
    for (const auto* power : {&input, &output})
        for (int i = 0; i < spectrumPoints; ++i)
            loudest = juce::jmax (loudest, powerDb (smoothedPower (*power, binHz, lowestHz * std::pow (topHz / lowestHz, i / (spectrumPoints - 1.0)))));
    // Rounds the peak up to a 10 dB line and adds 5 dB of headroom: a peak of −3.2 dB gives a top
    // of 5 dB and a bottom of −75 dB.
    const auto top = 10.0 * std::ceil (loudest / 10.0) + 5.0;

    const auto chart = drawFrame (g, bounds, "Long-term average spectrum", "1/6-octave smoothed, dB relative to a full-scale sine",
                                  lowestHz, topHz, top - spectrumRangeDb, top, true);
    drawFrequencyAxis (g, chart);
    drawValueAxis (g, chart, 10.0, "dB");

    const juce::Array<juce::Colour> colours{inputColour, juce::Colour (CorvanePalette::cyan), juce::Colour (CorvanePalette::violetHot)};
    const std::vector<double>* curves[] = {&input, &output, &foldDown};
    const float thickness[] = {2.0f, 2.6f, 1.8f};
    // The clip is limited to the plot area for the strokes and restored afterwards, so thick
    // curves near an edge do not spill onto the axis labels.
    g.saveState();
    g.reduceClipRegion (chart.area.toNearestInt());
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (colours[i]);
        g.strokePath (spectrumPath (chart, *curves[i], binHz), juce::PathStrokeType (thickness[i], juce::PathStrokeType::curved));
    }
    g.restoreState();
    drawLegend (g, chart, {"input (mean of channels)", "output (mean of L and R)", "output folded to mono"}, colours);
}

void RenderPlot::drawFoldDown (juce::Graphics& g, juce::Rectangle<int> bounds, const RenderAnalysis& analysis, const RenderReport& report)
{
    const auto bands = analysis.foldDownBands();
    // Starting at the mild bound keeps the scale at least ±4 dB, so the coloured zones stay
    // readable when every band is near zero.
    double largest = mildDeviationDb;
    for (const auto& band : bands)
        largest = juce::jmax (largest, std::abs (band.deviationDb));
    // Adds half a dB and rounds up, capped at ±24 dB. A worst band of 5.3 dB gives ±6 dB, and
    // niceStep (12, 6) then places ticks every 2 dB.
    const auto range = juce::jmin (24.0, std::ceil (largest + 0.5));

    juce::String note = "third-octave bands after matching the broadband level";
    // Report values that are not finite are left out of the note.
    if (std::isfinite (report.monoFoldDownLevelDb))
        note << "  |  level " << juce::String (report.monoFoldDownLevelDb, 2) << " dB";
    if (std::isfinite (report.monoFoldDownWorstBandDb))
        note << ", worst band " << juce::String (report.monoFoldDownWorstBandDb, 2) << " dB at " << frequencyText (report.monoFoldDownWorstBandHz) << "Hz";
    const auto chart = drawFrame (g, bounds, "Mono fold-down against the input's", note, lowestHz, highestHz, -range, range, true);
    drawFrequencyAxis (g, chart);
    drawValueAxis (g, chart, niceStep (2.0 * range, 6), "dB");

    g.setColour (goodColour.withAlpha (0.08f));
    // The shaded strip marks the ±1 dB zone counted as inaudible.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (chart.area.getX(), chart.y (inaudibleDeviationDb), chart.area.getRight(), chart.y (-inaudibleDeviationDb)));
    for (const auto& band : bands)
    {
        // Each bar reaches a factor of 1.09 either side of its centre on the log axis.
        const auto left = chart.x (band.centreHz / 1.09), right = chart.x (band.centreHz * 1.09);
        const auto zero = chart.y (0.0), value = chart.y (band.deviationDb);
        g.setColour (deviationColour (band.deviationDb));
        // One extra pixel gives a band with no deviation a visible line at zero.
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, juce::jmin (zero, value), right, juce::jmax (zero, value) + 1.0f));
    }
    if (bands.empty())
    {
        g.setColour (juce::Colour (CorvanePalette::textDim));
        g.setFont (textFont (22.0f));
        g.drawText ("no audio to compare", chart.area, juce::Justification::centred);
    }
}

void RenderPlot::drawTimeline (juce::Graphics& g, juce::Rectangle<int> bounds, const RenderAnalysis& analysis, Trace trace)
{
    // The span is at least one segment long, so an empty render still has a nonzero time span to
    // divide by.
    const auto seconds = juce::jmax (analysis.getSeconds(), analysis.getSegmentSeconds());
    const auto isCorrelation = trace == Trace::correlation, isReduction = trace == Trace::reduction;
    const auto& timeline = analysis.getTimeline();

    // Starting at 6 dB and rounding up to a multiple of 3 keeps the reduction scale at least 0 to
    // 6 dB; a deepest cut of 7.5 dB gives 0 to 9 dB.
    double deepest = 6.0;
    for (const auto& segment : timeline)
        deepest = juce::jmax (deepest, (double) segment.reductionDb);
    const auto yMin = isCorrelation ? -1.0 : isReduction ? 0.0
                                                         : sideToMidFloorDb;
    const auto yMax = isCorrelation ? 1.0 : isReduction ? 3.0 * std::ceil (deepest / 3.0)
                                                        : sideToMidCeilingDb;
    const auto* title = isCorrelation ? "Correlation of left and right over time" : isReduction ? "Suppressor reduction over time"
                                                                                                : "Side against mid over time";
    const auto* note = isCorrelation ? "+1 mono, 0 unrelated, -1 cancels in mono" : isReduction ? "deepest cut in any bin, dB"
                                                                                                : "energy of (L-R)/2 against (L+R)/2, dB";
    const auto chart = drawFrame (g, bounds, title, note, 0.0, seconds, yMin, yMax, false);
    drawTimeAxis (g, chart);
    drawValueAxis (g, chart, isCorrelation ? 0.5 : niceStep (yMax - yMin, 4), isCorrelation ? "" : "dB");

    // Each pixel column merges the segments it covers, so long files keep every peak.
    const auto columns = juce::roundToInt (chart.area.getWidth());
    // Correlation fills from its zero line, so negative stretches hang below it; the dB traces
    // fill up from the chart floor.
    const auto baseline = chart.y (isCorrelation ? 0.0 : yMin);
    juce::Path fill, line;
    bool drawing = false;
    for (int column = 0; column < columns; ++column)
    {
        // Column c starts at segment floor (c / columns × seconds / segmentSeconds). This layout
        // gives 1442 columns, so an hour of 0.1 s segments would merge about 25 segments per
        // column.
        const auto first = (size_t) ((double) column / columns * seconds / analysis.getSegmentSeconds());
        // last is at least first + 1, so in a short file where several columns share one segment,
        // every column still reads that segment.
        const auto last = juce::jmax (first + 1, (size_t) ((double) (column + 1) / columns * seconds / analysis.getSegmentSeconds()));
        RenderAnalysis::Segment merged;
        // Indices past the end of the timeline are skipped; merged then stays empty and the column
        // becomes a gap.
        for (auto i = first; i < juce::jmin (last, timeline.size()); ++i)
            merged.merge (timeline[i]);
        const auto value = isCorrelation ? merged.correlation() : isReduction ? (double) merged.reductionDb
                                                                              : merged.sideToMidDb();
        const auto px = chart.area.getX() + (float) column + 0.5f;
        // An empty or non-finite column breaks the line, and the next valid point starts a new
        // subpath rather than bridging the gap.
        if (!std::isfinite (value) || merged.numSamples == 0)
        {
            drawing = false;
            continue;
        }
        const auto py = chart.y (value);
        // Each column adds a one-pixel-wide bar between baseline and value; the extra half pixel
        // keeps a value sitting on the baseline visible.
        fill.addRectangle (px - 0.5f, juce::jmin (py, baseline), 1.0f, std::abs (baseline - py) + 0.5f);
        drawing ? line.lineTo (px, py) : line.startNewSubPath (px, py);
        drawing = true;
    }
    const auto colour = isReduction ? juce::Colour (CorvanePalette::violetHot) : juce::Colour (CorvanePalette::cyan);
    g.setColour (colour.withAlpha (0.25f));
    g.fillPath (fill);
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (2.0f));
}

RenderPlot::Chart RenderPlot::drawFrame (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, const juce::String& note,
                                         double xMin, double xMax, double yMin, double yMax, bool logX)
{
    auto area = bounds.toFloat();
    g.setColour (juce::Colour (CorvanePalette::panel));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (juce::Colour (CorvanePalette::violet).withAlpha (0.5f));
    g.drawRoundedRectangle (area.reduced (0.5f), 10.0f, 1.0f);

    // After the inset, the heading takes 30 pixels, value labels take 58 on the left, axis labels
    // 24 at the bottom, and 8 pixels separate the heading from the plot. What is left is the plot
    // area in the returned Chart.
    area.reduce (frameInset, frameInset);
    auto heading = area.removeFromTop (titleHeight);
    g.setColour (juce::Colour (CorvanePalette::textPrimary));
    g.setFont (captionFont (21.0f));
    g.drawText (title, heading, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (CorvanePalette::textDim));
    g.setFont (textFont (19.0f));
    g.drawText (note, heading, juce::Justification::centredRight, true);

    area.removeFromLeft (axisLabelWidth);
    area.removeFromBottom (axisLabelHeight);
    area.removeFromTop (8.0f);
    g.setColour (juce::Colour (CorvanePalette::background).withAlpha (0.6f));
    g.fillRect (area);
    return {area, xMin, xMax, yMin, yMax, logX};
}

void RenderPlot::drawFrequencyAxis (juce::Graphics& g, const Chart& chart)
{
    g.setFont (textFont (18.0f));
    // Gridlines at 1, 2 and 5 per decade from 10 Hz to 50 kHz, drawn only inside the chart's
    // range, with the decade lines brighter.
    for (double decade = 10.0; decade <= 10000.0; decade *= 10.0)
        for (auto factor : {1.0, 2.0, 5.0})
        {
            const auto hz = decade * factor;
            if (hz < chart.xMin || hz > chart.xMax)
                continue;
            const auto x = chart.x (hz);
            g.setColour (juce::Colour (CorvanePalette::textDim).withAlpha (factor == 1.0 ? 0.35f : 0.15f));
            g.drawVerticalLine (juce::roundToInt (x), chart.area.getY(), chart.area.getBottom());
            g.setColour (juce::Colour (CorvanePalette::textDim));
            // Only the 1 kHz label carries "Hz", so the unit appears once on the axis.
            g.drawText (frequencyText (hz) + (factor == 1.0 && hz == 1000.0 ? "Hz" : ""), juce::Rectangle<float> (x - 30.0f, chart.area.getBottom() + 2.0f, 60.0f, axisLabelHeight - 2.0f),
                        juce::Justification::centred);
        }
}

void RenderPlot::drawTimeAxis (juce::Graphics& g, const Chart& chart)
{
    // Beyond two minutes the ticks fall on whole-minute steps: 600 s gives niceStep (10, 10) = 1,
    // one tick a minute, while 30 s gives niceStep (30, 10) = 5 s.
    const auto minutes = chart.xMax > 120.0;
    const auto step = minutes ? 60.0 * niceStep (chart.xMax / 60.0, 10) : niceStep (chart.xMax, 10);
    g.setFont (textFont (18.0f));
    // The small tolerance keeps the last tick when repeated additions land just short of xMax.
    for (double t = 0.0; t <= chart.xMax + 1.0e-9; t += step)
    {
        const auto x = chart.x (t);
        g.setColour (juce::Colour (CorvanePalette::textDim).withAlpha (0.2f));
        g.drawVerticalLine (juce::roundToInt (x), chart.area.getY(), chart.area.getBottom());
        g.setColour (juce::Colour (CorvanePalette::textDim));
        g.drawText (timeText (t, minutes), juce::Rectangle<float> (x - 40.0f, chart.area.getBottom() + 2.0f, 80.0f, axisLabelHeight - 2.0f), juce::Justification::centred);
    }
}

void RenderPlot::drawValueAxis (juce::Graphics& g, const Chart& chart, double step, const juce::String& unit)
{
    g.setFont (textFont (18.0f));
    // Ticks start at the first multiple of step at or above yMin, so they line up with zero, and
    // the zero line is drawn stronger.
    for (auto value = std::ceil (chart.yMin / step) * step; value <= chart.yMax + 1.0e-9; value += step)
    {
        const auto y = chart.y (value);
        g.setColour (juce::Colour (CorvanePalette::textDim).withAlpha (std::abs (value) < 1.0e-9 ? 0.45f : 0.18f));
        g.drawHorizontalLine (juce::roundToInt (y), chart.area.getX(), chart.area.getRight());
        g.setColour (juce::Colour (CorvanePalette::textDim));
        // A step below 1, such as the 0.5 used for correlation, shows one decimal.
        const auto text = juce::String (value, step < 1.0 ? 1 : 0) + (unit.isEmpty() ? "" : " " + unit);
        g.drawText (text, juce::Rectangle<float> (chart.area.getX() - axisLabelWidth, y - 10.0f, axisLabelWidth - 6.0f, 20.0f), juce::Justification::centredRight);
    }
}

void RenderPlot::drawLegend (juce::Graphics& g, const Chart& chart, const juce::StringArray& names, const juce::Array<juce::Colour>& colours)
{
    g.setFont (textFont (19.0f));
    // The legend sits 10 pixels inside the top-right corner of the plot, one 24-pixel row per
    // name.
    auto row = juce::Rectangle<float> (chart.area.getRight() - 250.0f, chart.area.getY() + 10.0f, 240.0f, 24.0f);
    for (int i = 0; i < names.size(); ++i)
    {
        g.setColour (colours[i]);
        g.fillRect (row.getX(), row.getCentreY() - 1.5f, 26.0f, 3.0f);
        g.setColour (juce::Colour (CorvanePalette::textPrimary));
        g.drawText (names[i], row.withTrimmedLeft (36.0f), juce::Justification::centredLeft, true);
        row.translate (0.0f, 24.0f);
    }
}

juce::Path RenderPlot::spectrumPath (const Chart& chart, const std::vector<double>& power, double binHz)
{
    juce::Path path;
    for (int i = 0; i < spectrumPoints; ++i)
    {
        // Points are log-spaced from xMin to xMax, the same sampling that drawSpectra uses to find
        // the loudest level.
        const auto hz = chart.xMin * std::pow (chart.xMax / chart.xMin, i / (spectrumPoints - 1.0));
        const juce::Point<float> point (chart.x (hz), chart.y (powerDb (smoothedPower (power, binHz, hz))));
        i == 0 ? path.startNewSubPath (point) : path.lineTo (point);
    }
    return path;
}
