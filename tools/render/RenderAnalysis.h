#pragma once

#include "tools/render/WelchAverage.h"
#include "tools/render/RenderReport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Measures a render as it streams by: levels, the stereo image, the mono fold-down against the
    input's, long-term spectra and a timeline of the image and of the suppressor's reduction. Its
    memory is fixed apart from the timeline, which keeps a few numbers per 50 ms. */
class RenderAnalysis
{
public:
    /** Sums of one stretch of the output, from which its correlation and side-to-mid ratio follow. */
    struct Segment
    {
        double leftSquares = 0.0, rightSquares = 0.0, leftTimesRight = 0.0;
        int numSamples = 0;
        float reductionDb = 0.0f; // the deepest reduction while it was made

        /** Adds another stretch to this one. */
        void merge (const Segment& other);
        /** L/R correlation, -1 to 1; NaN in silence. */
        double correlation() const;
        /** Side against mid energy in dB; NaN in silence. */
        double sideToMidDb() const;
    };

    /** A third-octave band of the mono fold-downs: centre and the level-matched deviation in dB. */
    struct Band
    {
        double centreHz = 0.0, deviationDb = 0.0;
    };

    /** Sizes the spectra for the rate. Allocates. */
    explicit RenderAnalysis (double sampleRate);

    /** Adds a stereo input block and the output lined up with it, with the suppressor's deepest
        reduction while the output was made. */
    void add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numSamples, float reductionDb);

    /** The numbers of the report; the caller adds latency, speed and truncation. */
    RenderReport report() const;

    /** Timeline of the output, one segment per 50 ms. */
    const std::vector<Segment>& getTimeline() const noexcept { return timeline; }
    /** Length of a timeline segment in seconds. */
    double getSegmentSeconds() const noexcept { return segmentSamples / sampleRate; }
    /** Seconds of audio analysed. */
    double getSeconds() const noexcept { return (double) totalSamples / sampleRate; }

    /** Long-term average power per bin of the input and output, each the mean of its two channels,
        and of the two mono fold-downs. */
    std::vector<double> inputSpectrum() const;
    std::vector<double> outputSpectrum() const;
    std::vector<double> inputFoldDownSpectrum() const { return inputFold.averagePower(); }
    std::vector<double> outputFoldDownSpectrum() const { return outputFold.averagePower(); }
    /** Width of one spectrum bin in Hz. */
    double getBinHz() const noexcept { return inputFold.getBinHz(); }

    /** The output fold-down's broadband level against the input's, in dB. */
    double foldDownLevelDb() const;
    /** The third-octave bands of the fold-down that carry the input's energy (within 50 dB of its
        strongest band, inside the audio range and below the top of the spectrum), each with its
        deviation after matching the broadband level. */
    std::vector<Band> foldDownBands() const;

private:
    double sampleRate;
    int segmentSamples;
    juce::int64 totalSamples = 0;
    double inputPeak = 0.0, inputSquares = 0.0, outputPeak = 0.0, outputSquares = 0.0;
    double inputFoldSquares = 0.0, outputFoldSquares = 0.0;
    Segment whole, current;
    std::vector<Segment> timeline;
    WelchAverage inputLeft, inputRight, outputLeft, outputRight, inputFold, outputFold;
    std::vector<float> inputFoldBlock, outputFoldBlock;
};
