/*
 * Carries out one command-line render, from options to files, and load must run before render.
 * load checks the arguments first, then the output targets, then the input, so command-line errors
 * come out as usage errors before any file error. It then applies a saved state and the --set
 * values, and sets the container, encoding, rate and the reader or demo buffer that render uses.
 * render streams the input through OfflineRenderer into the audio writer and a RenderAnalysis,
 * then fills the report and draws the plot. Both outputs go to AtomicFileOutputStreams, which are
 * committed only after everything has been written.
 */
#include "tools/render/RenderJob.h"

#include "processor/InputSanitiser.h"
#include "processor/SavedStateReader.h"
#include "tools/common/AtomicFileOutputStream.h"
#include "tools/common/PngFileWriter.h"
#include "tools/common/RegularFileInputStream.h"
#include "tools/render/DemoPhrase.h"
#include "tools/render/RenderAnalysis.h"
#include "tools/render/RenderPlot.h"

#include <cmath>
#include <iostream>

namespace
{
constexpr double demoSampleRate = 48000.0;
// Rates the processor is built for; beyond them its filters and frame sizes make no sense.
constexpr double lowestSampleRate = 8000.0, highestSampleRate = 384000.0;

RenderFailure ioFailure (const juce::String& message)
{
    return {RenderFailure::ioError, message};
}
RenderFailure usageFailure (const juce::String& message)
{
    return {RenderFailure::usageError, message};
}

// Under two minutes this gives seconds with two decimals, such as "6.00 s". Longer durations
// become h:mm:ss; for example, 3725 s gives "1:02:05".
juce::String durationText (double seconds)
{
    if (seconds < 120.0)
        return juce::String (seconds, 2) + " s";
    const auto whole = juce::roundToInt (seconds);
    return juce::String (whole / 3600) + ":" + juce::String (whole / 60 % 60).paddedLeft ('0', 2) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

RenderFailure cannotWrite (const juce::String& what, const juce::File& target, const juce::String& why)
{
    return ioFailure ("cannot write " + what + " '" + target.getFullPathName() + "': " + why);
}
} // namespace

RenderJob::RenderJob (RenderOptions optionsToUse)
    : options (std::move (optionsToUse)) {}

std::optional<RenderFailure> RenderJob::load()
{
    // Everything the command line alone gets wrong comes first, so that it always exits 2.
    if (auto failure = checkArguments())
        return failure;
    if (auto failure = checkOutputs())
        return failure;
    if (auto failure = openInput())
        return failure;
    if (auto failure = checkInput())
        return failure;
    if (auto failure = applyState())
        return failure;
    applyParameters();
    return std::nullopt;
}

std::optional<RenderFailure> RenderJob::checkArguments()
{
    // With no output file, container and encoding stay unset and render writes no audio.
    if (options.outputFile != juce::File())
    {
        const auto chosen = AudioFileWriter::containerFor (options.outputFile);
        if (!chosen)
            return usageFailure ("cannot tell the format of output '" + options.outputFile.getFileName() + "': name it .wav or .flac");
        container = *chosen;
        // --bits wins when given; otherwise the container's default encoding is used.
        encoding = options.encoding.value_or (AudioFileWriter::defaultEncoding (container));
        if (!AudioFileWriter::canHold (container, encoding))
            return usageFailure ("FLAC holds 16 or 24 bits; --bits 32f needs a .wav output");
    }
    if (options.plotFile != juce::File() && !options.plotFile.hasFileExtension ("png"))
        return usageFailure ("--plot draws a PNG picture: name it .png, not '" + options.plotFile.getFileName() + "'");
    // Only the IDs are checked here. Values are left to applyParameters, which sends them through
    // the parameter.
    for (const auto& entry : options.parameterValues)
        if (processor->parameters.getParameter (entry.first) == nullptr)
            return usageFailure ("unknown parameter '" + entry.first + "' (corvane-render --help lists them)");
    return std::nullopt;
}

std::optional<RenderFailure> RenderJob::checkOutputs()
{
    // Targets are checked before the input is opened, so an unwritable target fails before any
    // rendering work.
    if (options.outputFile != juce::File())
        if (const auto check = AtomicFileOutputStream::checkTarget (options.outputFile); check.failed())
            return cannotWrite ("output", options.outputFile, check.getErrorMessage());
    if (options.plotFile != juce::File())
        if (const auto check = AtomicFileOutputStream::checkTarget (options.plotFile); check.failed())
            return cannotWrite ("plot", options.plotFile, check.getErrorMessage());
    return std::nullopt;
}

std::optional<RenderFailure> RenderJob::openInput()
{
    // Without an input file, the demo phrase is rendered in memory at 48 kHz. Its length is known
    // exactly, and the phrase is mono.
    if (options.inputFile == juce::File())
    {
        demo = DemoPhrase::render (demoSampleRate);
        sampleRate = demoSampleRate;
        numChannels = demo.getNumChannels();
        expectedLength = demo.getNumSamples();
        return std::nullopt;
    }

    auto stream = std::make_unique<RegularFileInputStream> (options.inputFile);
    if (stream->getStatus().failed())
        return ioFailure ("cannot read input '" + options.inputFile.getFullPathName() + "': " + stream->getStatus().getErrorMessage());
    juce::String error;
    // On failure the reader is null and error holds the reason.
    reader = AudioFileReader::open (std::move (stream), error);
    if (reader == nullptr)
        return ioFailure ("cannot read input '" + options.inputFile.getFullPathName() + "': " + error);
    sampleRate = reader->getSampleRate();
    numChannels = reader->getNumChannels();
    expectedLength = reader->getLengthInFrames();
    // This catches a truncation the reader reports when it opens. render checks again for cuts
    // found while reading.
    return checkTruncation();
}

std::optional<RenderFailure> RenderJob::checkInput()
{
    if (numChannels > 2)
        return ioFailure ("input '" + inputName() + "' has " + juce::String (numChannels) + " channels; only mono and stereo are supported");
    // The rate limits are the ones stated at the top of this file.
    if (sampleRate < lowestSampleRate || sampleRate > highestSampleRate)
        return ioFailure ("input '" + inputName() + "' has a sample rate of " + juce::String (sampleRate) + " Hz; rates from " + juce::String (lowestSampleRate) + " to " + juce::String (highestSampleRate) + " Hz are supported");
    if (options.monoBus && numChannels != 1)
        return ioFailure ("--mono-bus needs a mono input, but '" + inputName() + "' is stereo");
    return std::nullopt;
}

std::optional<RenderFailure> RenderJob::checkTruncation()
{
    const auto why = reader != nullptr ? reader->getTruncation() : juce::String();
    // The first report sets truncated, so the warning prints once and later calls pass. Without
    // --allow-truncated, the first call fails and the job stops.
    if (why.isEmpty() || std::exchange (truncated, true))
        return std::nullopt;

    const auto what = "input is truncated: '" + options.inputFile.getFullPathName() + "': " + why;
    if (!options.allowTruncated)
        return ioFailure (what + " (--allow-truncated renders what is there)");
    std::cerr << "corvane-render: " << what << "; rendering what is there" << std::endl;
    return std::nullopt;
}

std::optional<RenderFailure> RenderJob::applyState()
{
    if (options.stateFile == juce::File())
        return std::nullopt;

    // A state is read only from a regular file, and only up to the size of the largest state the
    // processor accepts: a device or a FIFO would never end or never start.
    juce::MemoryBlock blob;
    RegularFileInputStream stream (options.stateFile);
    // The read is capped at the largest blob SavedStateReader accepts.
    if (const auto read = stream.readAll (blob, SavedStateReader::maxBlobBytes); read.failed())
        return ioFailure ("cannot read state file '" + options.stateFile.getFullPathName() + "': " + read.getErrorMessage());
    // The blob is validated first, so a file that is not a saved state is reported as an error and
    // never reaches setStateInformation.
    if (!SavedStateReader::read (blob.getData(), (int) blob.getSize(), processor->parameters).isValid())
        return ioFailure ("state file '" + options.stateFile.getFullPathName() + "' is not a saved Corvane state");
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    return std::nullopt;
}

void RenderJob::applyParameters()
{
    // Values go through the parameter, so they are clamped and snapped exactly like host automation;
    // a switch is on above 0.5, as the help says, where the framework would already switch at 0.5.
    for (auto [id, value] : options.parameterValues)
    {
        // For example, a --set value of 0.5 turns a switch off.
        if (dynamic_cast<juce::AudioParameterBool*> (processor->parameters.getParameter (id)) != nullptr)
            value = value > 0.5f ? 1.0f : 0.0f;
        processor->setParameterRawValue (id, value);
    }
}

std::optional<RenderFailure> RenderJob::render (const OfflineRenderer::Progress& progress)
{
    std::unique_ptr<AtomicFileOutputStream> stream;
    std::unique_ptr<AudioFileWriter> writer;
    if (options.outputFile != juce::File())
    {
        stream = std::make_unique<AtomicFileOutputStream> (options.outputFile);
        // An empty status message means the stream opened, and only then is the stereo writer
        // opened, with the expected length if known.
        juce::String error = stream->getStatus().getErrorMessage();
        if (error.isEmpty())
            writer = AudioFileWriter::open (*stream, container, encoding, sampleRate, 2, expectedLength, error);
        if (writer == nullptr)
            return cannotWrite ("output", options.outputFile, error);
    }

    RenderAnalysis analysis (sampleRate);
    // Without an output file, write always succeeds, so the stream still runs to the end for the
    // analysis. A failing writer->write stops the stream.
    OfflineRenderer::Sinks sinks{[&] (const juce::AudioBuffer<float>& block, int numSamples)
                                 { return writer == nullptr || writer->write (block, numSamples); },
                                 [&] (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numSamples, float reductionDb)
                                 { analysis.add (input, output, numSamples, reductionDb); }};
    // --raw turns off latency compensation, so the stored output is exactly what successive blocks
    // produced.
    const OfflineRenderer::Settings settings{sampleRate, options.blockSize, options.monoBus, !options.raw};
    const auto summary = OfflineRenderer::stream (*processor, settings, makeSource(), sinks, progress);

    // A stream cut short usually also trips the decoder where it stops; it is the cut that matters.
    if (auto failure = checkTruncation())
        return failure;
    if (!truncated && reader != nullptr && reader->getReadError().isNotEmpty())
        return ioFailure ("cannot read input '" + options.inputFile.getFullPathName() + "': " + reader->getReadError());
    // A source that delivered nothing is an error even when every read succeeded.
    if (summary.inputLength == 0)
        return ioFailure ("cannot read input '" + options.inputFile.getFullPathName() + "': it holds no audio");
    if (writer != nullptr)
    {
        // The encoder is finished before the stream, which is still not committed.
        if (const auto error = writer->finish(); error.isNotEmpty())
            return cannotWrite ("output", options.outputFile, error);
        if (const auto finished = stream->finishWriting(); finished.failed())
            return cannotWrite ("output", options.outputFile, finished.getErrorMessage());
    }

    report = analysis.report();
    report.latencySamples = summary.latencySamples;
    report.largestReductionDb = summary.largestReductionDb;
    // Speed is seconds of audio per second spent in processBlock; for example, 60 s rendered in
    // 0.5 s gives 120. It is 0 when no time was measured.
    report.speedTimesRealTime = summary.processingSeconds > 0.0 ? (double) summary.inputLength / sampleRate / summary.processingSeconds : 0.0;
    report.inputTruncated = truncated;
    report.nonFiniteInputSamples = nonFiniteInputSamples;

    // Both outputs are complete on the disk before either replaces its target: a plot that cannot
    // be written leaves the old audio in place too.
    std::unique_ptr<AtomicFileOutputStream> plotStream;
    // writePlot hands back the uncommitted plot stream. The audio is committed first, then the
    // plot.
    if (auto failure = writePlot (analysis, plotStream))
        return failure;
    if (stream != nullptr)
        if (const auto committed = stream->commit(); committed.failed())
            return cannotWrite ("output", options.outputFile, committed.getErrorMessage());
    if (plotStream != nullptr)
        if (const auto committed = plotStream->commit(); committed.failed())
            return cannotWrite ("plot", options.plotFile, committed.getErrorMessage());
    return std::nullopt;
}

OfflineRenderer::Source RenderJob::makeSource()
{
    // The processor silences samples that are not finite and limits huge ones; doing the same here
    // first lets the analysis measure exactly what the processor hears, and count what was wrong.
    if (reader != nullptr)
        return {numChannels, expectedLength.value_or (0), [this] (juce::AudioBuffer<float>& block, int numSamples)
                {
                    const auto got = reader->read (block, numSamples);
                    // The sanitiser's count of the samples it changed is added to the running
                    // total for the report.
                    nonFiniteInputSamples += InputSanitiser::sanitise (block, got);
                    return got;
                }};

    // position lives in the lambda, so each Source made here reads the demo from its start. Only
    // channel 0 is copied, since the demo is mono.
    return {numChannels, expectedLength.value_or (0), [this, position = 0] (juce::AudioBuffer<float>& block, int numSamples) mutable
            {
                const auto count = juce::jmin (numSamples, demo.getNumSamples() - position);
                block.copyFrom (0, 0, demo, 0, position, count);
                position += count;
                return count;
            }};
}

std::optional<RenderFailure> RenderJob::writePlot (const RenderAnalysis& analysis, std::unique_ptr<AtomicFileOutputStream>& plotStream) const
{
    if (options.plotFile == juce::File())
        return std::nullopt;

    juce::String details;
    // Whole kilohertz rates show no decimal, such as "48 kHz"; others show one, such as "44.1
    // kHz".
    const auto wholeKilohertz = std::fmod (sampleRate, 1000.0) == 0.0;
    details << juce::String (sampleRate / 1000.0, wholeKilohertz ? 0 : 1) << " kHz, " << (numChannels == 1 ? "mono" : "stereo")
            << " in, " << durationText (analysis.getSeconds()) << ", latency " << report.latencySamples << " samples "
            << (options.raw ? "(not compensated)" : "(compensated)") << ", block " << options.blockSize
            << (truncated ? ", input truncated" : "");
    const RenderPlot::Caption caption{"Corvane render: " + inputName(), describeChangedSettings(), details};
    // The plot stream is made here but committed by render, after the audio.
    plotStream = std::make_unique<AtomicFileOutputStream> (options.plotFile);
    const auto result = PngFileWriter::encode (RenderPlot::draw (analysis, report, caption), *plotStream);
    if (result.failed())
        return cannotWrite ("plot", options.plotFile, result.getErrorMessage());
    return std::nullopt;
}

juce::String RenderJob::describeChangedSettings() const
{
    juce::StringArray changed;
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (std::abs (ranged->getValue() - ranged->getDefaultValue()) > 1.0e-6f)
                changed.add (ranged->getParameterID() + " " + (ranged->getCurrentValueAsText() + " " + ranged->getLabel()).trim());
    // With nothing changed the caption reads "default settings".
    return changed.isEmpty() ? juce::String ("default settings") : "settings: " + changed.joinIntoString (", ");
}

juce::String RenderJob::inputName() const
{
    return options.inputFile == juce::File() ? juce::String ("built-in demo phrase") : options.inputFile.getFileName();
}
