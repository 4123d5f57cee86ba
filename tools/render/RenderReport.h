#pragma once

#include <juce_core/juce_core.h>

/** What the render tool reports about one render, as a single JSON object. Levels that do not
    exist (the dB of silence) are NaN and print as null. */
struct RenderReport
{
    double inputPeakDb = 0.0, inputRmsDb = 0.0;
    double outputPeakDb = 0.0, outputRmsDb = 0.0;
    double correlation = 0.0; // of the output's left and right, -1 to 1
    double sideToMidDb = 0.0; // energy of (L - R) / 2 against (L + R) / 2 of the output
    // The output folded to mono against the input folded to mono: the broadband level change, then,
    // with that level matched, the third-octave band that deviates most (signed) and its centre.
    double monoFoldDownLevelDb = 0.0;
    double monoFoldDownWorstBandDb = 0.0;
    double monoFoldDownWorstBandHz = 0.0;
    int latencySamples = 0;
    double largestReductionDb = 0.0;
    double speedTimesRealTime = 0.0;
    juce::int64 nonFiniteInputSamples = 0; // NaN or infinite input samples, measured and played as silence
    bool inputTruncated = false;           // rendered with --allow-truncated from a cut-off file

    /** The report as one line of JSON. */
    juce::String toJson() const;
};
