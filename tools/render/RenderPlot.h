#pragma once

#include "tools/render/RenderAnalysis.h"

#include <juce_graphics/juce_graphics.h>

/** Draws the analysis of a render as one picture: the long-term spectra of the input, the output
    and its mono fold-down; the fold-down's deviation from the input's per third-octave band; the
    correlation and side-to-mid ratio over time; and the suppressor's reduction over time when it
    was on. Dark, like the plug-in's panel. */
class RenderPlot
{
public:
    /** The text above the charts. */
    struct Caption
    {
        juce::String title;    // e.g. the input's file name
        juce::String settings; // the settings that differ from the defaults
        juce::String details;  // rate, length, latency
    };

    /** Draws the picture. Message thread (fonts); allocates. */
    static juce::Image draw (const RenderAnalysis& analysis, const RenderReport& report, const Caption& caption);

private:
    enum class Trace
    {
        correlation,
        sideToMid,
        reduction
    };

    struct Chart
    {
        juce::Rectangle<float> area;
        double xMin, xMax, yMin, yMax;
        bool logX;

        float x (double value) const;
        float y (double value) const;
        static double inside (double position);
    };

    static void drawSpectra (juce::Graphics& g, juce::Rectangle<int> bounds, const RenderAnalysis& analysis);
    static void drawFoldDown (juce::Graphics& g, juce::Rectangle<int> bounds, const RenderAnalysis& analysis, const RenderReport& report);
    static void drawTimeline (juce::Graphics& g, juce::Rectangle<int> bounds, const RenderAnalysis& analysis, Trace trace);

    static Chart drawFrame (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, const juce::String& note,
                            double xMin, double xMax, double yMin, double yMax, bool logX);
    static void drawFrequencyAxis (juce::Graphics& g, const Chart& chart);
    static void drawTimeAxis (juce::Graphics& g, const Chart& chart);
    static void drawValueAxis (juce::Graphics& g, const Chart& chart, double step, const juce::String& unit);
    static void drawLegend (juce::Graphics& g, const Chart& chart, const juce::StringArray& names, const juce::Array<juce::Colour>& colours);
    static juce::Path spectrumPath (const Chart& chart, const std::vector<double>& power, double binHz);
};
