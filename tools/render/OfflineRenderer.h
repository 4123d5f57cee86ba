#pragma once

#include "processor/PluginProcessor.h"

#include <functional>

/** Drives a prepared processor over a signal in host-sized blocks, as a host bouncing a track. It
    streams: the input arrives block by block from a source and the output leaves block by block,
    so memory does not grow with the length of the signal. */
class OfflineRenderer
{
public:
    /** How to drive the processor. A mono input feeds a mono input bus when `monoBus` is set, else
        both channels of the stereo bus. With `compensateLatency` the output is shifted back by the
        reported latency and the tail is flushed with silence; otherwise it is exactly what
        successive blocks produced. */
    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        bool monoBus = false;
        bool compensateLatency = true;
    };

    /** Where the input comes from: `read` fills up to the asked number of samples of the block's
        first `numChannels` channels and returns how many it filled; fewer means the input ended.
        `expectedLength` only drives the progress report. */
    struct Source
    {
        int numChannels = 1;
        juce::int64 expectedLength = 0;
        std::function<int (juce::AudioBuffer<float>& block, int numSamples)> read;
    };

    /** Where the results go. `write` receives the output as it should be stored, stereo, in order,
        exactly as long as the input; returning false stops the render. `analyse`, when set, receives
        the input (a mono input on both channels) and the output lined up with it by the latency, in
        order, also exactly as long as the input, with the deepest reduction the suppressor reported
        while making that output (0 while it is off). */
    struct Sinks
    {
        std::function<bool (const juce::AudioBuffer<float>& block, int numSamples)> write;
        std::function<void (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& alignedOutput, int numSamples, float reductionDb)> analyse;
    };

    /** Called now and then with the fraction done, 0 to 1. */
    using Progress = std::function<void (double)>;

    /** What a streamed render learned. */
    struct Summary
    {
        juce::int64 inputLength = 0;     // samples the source delivered
        int latencySamples = 0;          // the latency the processor reported while rendering
        float largestReductionDb = 0.0f; // the deepest cut the suppressor reported
        double processingSeconds = 0.0;  // wall time spent inside processBlock
        bool stopped = false;            // the write sink asked to stop
    };

    /** Prepares the processor for the settings and renders the whole source through it. */
    static Summary stream (CorvaneAudioProcessor& processor, const Settings& settings, const Source& source, const Sinks& sinks,
                           const Progress& progress = {});

    /** A whole-buffer render, for signals already in memory. */
    struct Result
    {
        juce::AudioBuffer<float> output; // stereo, as long as the input
        int latencySamples = 0;
        float largestReductionDb = 0.0f;
        double processingSeconds = 0.0;
    };

    /** Renders a signal held in memory; the same blocks and the same output as streaming it. */
    static Result render (CorvaneAudioProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                          int blockSize, bool monoBus, bool compensateLatency, const Progress& progress = {});

private:
    static void prepare (CorvaneAudioProcessor& processor, const Settings& settings);
    static void spreadMonoInput (juce::AudioBuffer<float>& block, int numSamples, bool monoBus);
    static float reductionDb (const CorvaneAudioProcessor& processor);
};
