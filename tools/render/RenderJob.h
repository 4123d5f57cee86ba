#pragma once

#include "tools/render/AudioFileReader.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderReport.h"

#include <optional>

class AtomicFileOutputStream;
class RenderAnalysis;

/** One run of the render tool: open the input (or make the demo), restore the state and parameter
    values, then stream the input through the processor block by block into the output file while
    measuring it, so that memory stays flat however long the file. An existing output or plot is only
    ever replaced by a complete one, and only once both are complete. */
class RenderJob
{
public:
    explicit RenderJob (RenderOptions optionsToUse);

    /** Checks the outputs, opens the input and sets up the processor. Returns the failure that
        stops the job, if any. */
    std::optional<RenderFailure> load();

    /** Renders, measures and writes the outputs. Call after a successful load(). */
    std::optional<RenderFailure> render (const OfflineRenderer::Progress& progress = {});

    /** The measurements of the last successful run. */
    const RenderReport& getReport() const noexcept { return report; }

    /** Seconds of audio in the input, as far as its header tells; 0 when it does not. */
    double getInputSeconds() const noexcept { return (double) expectedLength.value_or (0) / sampleRate; }

private:
    std::optional<RenderFailure> checkArguments();
    std::optional<RenderFailure> checkOutputs();
    std::optional<RenderFailure> openInput();
    std::optional<RenderFailure> checkInput();
    std::optional<RenderFailure> checkTruncation();
    std::optional<RenderFailure> applyState();
    void applyParameters();
    std::optional<RenderFailure> writePlot (const RenderAnalysis& analysis, std::unique_ptr<AtomicFileOutputStream>& plotStream) const;
    OfflineRenderer::Source makeSource();
    juce::String describeChangedSettings() const;
    juce::String inputName() const;

    RenderOptions options;
    std::unique_ptr<CorvaneAudioProcessor> processor = std::make_unique<CorvaneAudioProcessor>();
    std::unique_ptr<AudioFileReader> reader; // null while rendering the demo
    juce::AudioBuffer<float> demo;
    AudioFileWriter::Container container = AudioFileWriter::Container::wav;
    AudioFileWriter::Encoding encoding = AudioFileWriter::Encoding::float32;
    double sampleRate = 48000.0;
    int numChannels = 1;
    std::optional<juce::int64> expectedLength; // empty when the input does not say
    juce::int64 nonFiniteInputSamples = 0;
    bool truncated = false;
    RenderReport report;
};
