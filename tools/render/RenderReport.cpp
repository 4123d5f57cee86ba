/*
 * Serialises a RenderReport as one line of JSON, writing each field under a fixed key with a fixed
 * number of decimals. Every floating-point field goes through jsonNumber, so a NaN or infinite
 * level becomes null rather than text that JSON cannot parse.
 */
#include "tools/render/RenderReport.h"

#include <cmath>

namespace
{
// Formats a finite value with the given decimals; NaN and infinity print as the JSON literal null.
juce::String jsonNumber (double value, int decimals)
{
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("null");
}
} // namespace

juce::String RenderReport::toJson() const
{
    juce::String json;
    json << "{\"inputPeakDbfs\": " << jsonNumber (inputPeakDb, 2)
         << ", \"inputRmsDbfs\": " << jsonNumber (inputRmsDb, 2)
         << ", \"outputPeakDbfs\": " << jsonNumber (outputPeakDb, 2)
         << ", \"outputRmsDbfs\": " << jsonNumber (outputRmsDb, 2)
         << ", \"correlation\": " << jsonNumber (correlation, 4)
         << ", \"sideToMidDb\": " << jsonNumber (sideToMidDb, 2)
         << ", \"monoFoldDownLevelDb\": " << jsonNumber (monoFoldDownLevelDb, 3)
         << ", \"monoFoldDownWorstBandDb\": " << jsonNumber (monoFoldDownWorstBandDb, 3)
         << ", \"monoFoldDownWorstBandHz\": " << jsonNumber (monoFoldDownWorstBandHz, 1)
         << ", \"latencySamples\": " << latencySamples
         << ", \"largestReductionDb\": " << jsonNumber (largestReductionDb, 2)
         << ", \"speedTimesRealTime\": " << jsonNumber (speedTimesRealTime, 1)
         << ", \"nonFiniteInputSamples\": " << nonFiniteInputSamples
         << ", \"inputTruncated\": " << (inputTruncated ? "true" : "false") << "}";
    return json;
}
