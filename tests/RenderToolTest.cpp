#include "tests/WavBytes.h"
#include "tools/render/OfflineRenderer.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sndfile.h>
#include <sys/stat.h>

// Runs the built corvane-render program as a user would and checks its files and exit codes.
namespace
{
struct Run
{
    int exitCode = -1;
    juce::String out, err; // standard output and standard error, apart
};

// The tool runs under a shell that sends its standard error to a file, so that a Debug build's
// banner or any warning never mixes into the JSON on standard output. `fileSizeLimitBlocks` caps
// the size of any file it writes (in 512-byte blocks), as a nearly full disk would.
Run runTool (const juce::StringArray& arguments, int fileSizeLimitBlocks = 0)
{
    const auto errors = juce::File::createTempFile ("stderr");
    const auto limit = fileSizeLimitBlocks > 0 ? "ulimit -f " + juce::String (fileSizeLimitBlocks) + "; " : juce::String();
    juce::StringArray command{"/bin/sh", "-c", limit + "e=$1; shift; exec \"$@\" 2>\"$e\"", "sh", errors.getFullPathName(), CORVANE_RENDER_PATH};
    command.addArray (arguments);

    juce::ChildProcess process;
    Run run;
    if (process.start (command, juce::ChildProcess::wantStdOut))
    {
        run.out = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        run.exitCode = (int) process.getExitCode();
    }
    run.err = errors.loadFileAsString();
    errors.deleteFile();
    return run;
}

// Writes through libsndfile, which also makes the formats the tool does not write (AIFF, Ogg).
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int format)
{
    SF_INFO info{};
    info.samplerate = (int) sampleRate;
    info.channels = buffer.getNumChannels();
    info.format = format;
    auto* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (sound, nullptr) << sf_strerror (nullptr);
    std::vector<float> interleaved ((size_t) buffer.getNumSamples() * (size_t) info.channels);
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        for (int ch = 0; ch < info.channels; ++ch)
            interleaved[(size_t) (n * info.channels + ch)] = buffer.getSample (ch, n);
    EXPECT_EQ (sf_writef_float (sound, interleaved.data(), buffer.getNumSamples()), buffer.getNumSamples());
    sf_close (sound);
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    writeAudio (file, buffer, sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
}

struct Audio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int format = 0;
};

Audio readAudio (const juce::File& file)
{
    SF_INFO info{};
    auto* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (sound == nullptr)
        return {};
    std::vector<float> interleaved ((size_t) info.frames * (size_t) info.channels);
    sf_readf_float (sound, interleaved.data(), info.frames);
    sf_close (sound);
    Audio audio{juce::AudioBuffer<float> (info.channels, (int) info.frames), (double) info.samplerate, info.format};
    for (int n = 0; n < (int) info.frames; ++n)
        for (int ch = 0; ch < info.channels; ++ch)
            audio.buffer.setSample (ch, n, interleaved[(size_t) (n * info.channels + ch)]);
    return audio;
}

juce::AudioBuffer<float> noiseAndTone (int numChannels, int length)
{
    juce::Random random (3);
    juce::AudioBuffer<float> buffer (numChannels, length);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, 0.4f * (float) std::sin (0.33 * i + ch) + 0.1f * (random.nextFloat() - 0.5f));
    return buffer;
}

// A 16-bit stereo WAV of `frames` frames whose data chunk claims `claimedBytes`.
void writeLyingWav (const juce::File& file, int frames, juce::uint32 claimedBytes)
{
    const auto wav = test_files::pcm16WavBytes (2, 48000, claimedBytes, frames * 2,
                                                [] (int n) { return (short) (8000.0 * std::sin (0.05 * n)); });
    ASSERT_TRUE (file.replaceWithData (wav.getData(), wav.getSize()));
}

struct RenderToolTest : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    int hiddenFiles() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"); }
};
} // namespace

// --raw writes exactly what successive processBlock calls produce for the same settings.
TEST_F (RenderToolTest, RawOutputEqualsDrivingTheProcessorDirectly)
{
    const auto input = noiseAndTone (2, 20000);
    const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out.wav");
    writeWav (in, input, 44100.0);

    const juce::StringArray settings{"--set", "width=0.8", "--set", "widenerMode=1", "--set", "resonanceAmount=0.6",
                                     "--set", "harshnessAmount=0.3", "--set", "quality=1"};
    auto arguments = juce::StringArray{"--in", in.getFullPathName(), "--out", out.getFullPathName(), "--raw", "--block", "300"};
    arguments.addArray (settings);
    const auto run = runTool (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    CorvaneAudioProcessor processor;
    for (int i = 1; i < settings.size(); i += 2)
        processor.setParameterRawValue (settings[i].upToFirstOccurrenceOf ("=", false, false),
                                        settings[i].fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    const auto expected = OfflineRenderer::render (processor, input, 44100.0, 300, false, false).output;

    const auto written = readAudio (out);
    EXPECT_EQ (written.sampleRate, 44100.0);
    EXPECT_EQ (written.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ (written.buffer.getNumChannels(), 2);
    ASSERT_EQ (written.buffer.getNumSamples(), input.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (written.buffer.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
}

// The default output is shifted back by the latency, with the tail flushed through: sample i of
// the compensated render is sample i + latency of the raw one.
TEST_F (RenderToolTest, CompensatedOutputIsAlignedWithTheInput)
{
    const auto input = noiseAndTone (1, 10000);
    const auto in = folder.getChildFile ("mono.wav"), raw = folder.getChildFile ("raw.wav"), aligned = folder.getChildFile ("aligned.wav");
    writeWav (in, input, 48000.0);

    for (const auto& [file, extra] : {std::pair{raw, juce::String ("--raw")}, std::pair{aligned, juce::String ("--report")}})
    {
        const auto run = runTool ({"--in", in.getFullPathName(), "--out", file.getFullPathName(), "--mono-bus",
                                   "--set", "resonanceAmount=0.5", extra});
        ASSERT_EQ (run.exitCode, 0) << run.err;
        if (extra == "--report")
        {
            const auto report = juce::JSON::parse (run.out);
            EXPECT_EQ ((int) report["latencySamples"], 1024) << run.out;
            EXPECT_TRUE ((double) report["speedTimesRealTime"] > 0.0);
            EXPECT_NEAR ((double) report["correlation"], 1.0, 0.05); // a mono source stays nearly mono at the default width
        }
    }

    const auto rawOut = readAudio (raw).buffer, alignedOut = readAudio (aligned).buffer;
    ASSERT_EQ (alignedOut.getNumSamples(), input.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i + 1024 < input.getNumSamples(); ++i)
            ASSERT_EQ (alignedOut.getSample (ch, i), rawOut.getSample (ch, i + 1024)) << ch << " " << i;
    EXPECT_GT (alignedOut.getRMSLevel (0, input.getNumSamples() - 1024, 1024), 0.05f); // the flushed tail
}

// Every input format renders to the same audio as the same samples in a float WAV, and every
// output format holds that audio to within its resolution.
TEST_F (RenderToolTest, ReadsAndWritesEveryFormat)
{
    // 16-bit sources, so that AIFF and FLAC hold the reference's samples exactly.
    auto input = noiseAndTone (2, 24000);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < input.getNumSamples(); ++n)
            input.setSample (ch, n, std::round (input.getSample (ch, n) * 32768.0f) / 32768.0f);
    const auto reference = folder.getChildFile ("reference.wav"), expected = folder.getChildFile ("expected.wav");
    writeWav (reference, input, 48000.0);
    ASSERT_EQ (runTool ({"--in", reference.getFullPathName(), "--out", expected.getFullPathName()}).exitCode, 0);
    const auto wanted = readAudio (expected).buffer;

    struct Case
    {
        const char* input;
        int inputFormat;
        float inputTolerance;
        const char* output;
        const char* bits;
        int outputFormat;
        float outputTolerance;
    };
    const Case cases[] = {
        // Lossless inputs give the same output bit for bit; Vorbis is lossy, so only close.
        {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.0f, "out16.wav", "16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0f / 32768.0f},
        {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.0f, "out24.wav", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0f / 8388608.0f},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.0f, "out16.flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0f / 32768.0f},
        {"in.w.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.0f, "out.flac", nullptr, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0f / 8388608.0f},
        {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.03f, "outf.wav", "32f", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        const auto in = folder.getChildFile (c.input), out = folder.getChildFile (c.output);
        writeAudio (in, input, 48000.0, c.inputFormat);
        juce::StringArray arguments{"--in", in.getFullPathName(), "--out", out.getFullPathName()};
        if (c.bits != nullptr)
            arguments.addArray ({"--bits", c.bits});
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        const auto written = readAudio (out);
        EXPECT_EQ (written.format, c.outputFormat);
        ASSERT_EQ (written.buffer.getNumSamples(), wanted.getNumSamples());
        double largestError = 0.0, squaredError = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < wanted.getNumSamples(); ++n)
            {
                const auto error = (double) written.buffer.getSample (ch, n) - wanted.getSample (ch, n);
                largestError = juce::jmax (largestError, std::abs (error));
                squaredError += error * error;
            }
        // Lossless: within one step of the output's resolution. Vorbis only keeps what is audible,
        // so its error is judged as a level: the signal's RMS is about 0.29, the tolerance 0.03.
        if (c.inputTolerance == 0.0f)
            EXPECT_LE (largestError, c.outputTolerance);
        else
            EXPECT_LE (std::sqrt (squaredError / (2.0 * wanted.getNumSamples())), c.inputTolerance);
    }
}

// A file shorter than its header says is refused unless the user asks for what is there.
TEST_F (RenderToolTest, TruncatedInputsAreRefusedOrRenderedOnRequest)
{
    const auto cut = folder.getChildFile ("cut.wav"), lying = folder.getChildFile ("lying.wav"), flac = folder.getChildFile ("cut.flac");
    writeLyingWav (cut, 4800, 4800 * 4 * 2);   // half the data is missing
    writeLyingWav (lying, 48000, 0xfffffff0u); // a one-second file that claims 4 GB
    writeAudio (flac, noiseAndTone (2, 96000), 48000.0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    juce::MemoryBlock flacBytes;
    ASSERT_TRUE (flac.loadFileAsData (flacBytes));
    ASSERT_TRUE (flac.replaceWithData (flacBytes.getData(), flacBytes.getSize() / 2)); // FLAC declares its length in frames

    const auto out = folder.getChildFile ("out.wav");
    struct Case
    {
        juce::File input;
        int framesThere;
    };
    for (const auto& c : {Case{cut, 4800}, Case{lying, 48000}, Case{flac, 0}})
    {
        SCOPED_TRACE (c.input.getFileName());
        ASSERT_TRUE (out.replaceWithText ("keep me"));
        const auto refused = runTool ({"--in", c.input.getFullPathName(), "--out", out.getFullPathName()});
        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_TRUE (refused.err.contains ("input is truncated: ")) << refused.err;
        EXPECT_TRUE (refused.err.contains ("--allow-truncated")) << refused.err;
        EXPECT_EQ (out.loadFileAsString(), "keep me");

        const auto allowed = runTool ({"--in", c.input.getFullPathName(), "--out", out.getFullPathName(), "--allow-truncated", "--report"});
        EXPECT_EQ (allowed.exitCode, 0) << allowed.err;
        EXPECT_TRUE (allowed.err.contains ("input is truncated: ")) << allowed.err;
        EXPECT_TRUE ((bool) juce::JSON::parse (allowed.out)["inputTruncated"]) << allowed.out;
        const auto rendered = readAudio (out).buffer.getNumSamples();
        if (c.framesThere > 0)
            EXPECT_EQ (rendered, c.framesThere);
        else
            EXPECT_TRUE (rendered > 0 && rendered < 96000) << rendered;
    }
    EXPECT_EQ (hiddenFiles(), 0);
}

// Every error names the problem on one line, exits 2 for usage and 1 for I/O, and leaves an
// existing output file exactly as it was, with no temporary file behind.
TEST_F (RenderToolTest, ErrorsExitCleanlyAndWriteNothing)
{
    const auto stereo = folder.getChildFile ("stereo.wav"), mono = folder.getChildFile ("mono.wav");
    const auto quad = folder.getChildFile ("quad.wav"), junk = folder.getChildFile ("junk.wav");
    const auto slow = folder.getChildFile ("slow.wav"), pipe = folder.getChildFile ("pipe.wav");
    const auto out = folder.getChildFile ("existing.wav");
    writeWav (stereo, noiseAndTone (2, 1000), 48000.0);
    writeWav (mono, noiseAndTone (1, 1000), 48000.0);
    writeWav (quad, noiseAndTone (4, 1000), 48000.0);
    writeWav (slow, noiseAndTone (1, 1000), 100.0);
    junk.replaceWithText ("not audio");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (out.replaceWithText ("keep me"));

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        const char* mentions;
    };
    const auto o = out.getFullPathName();
    const Case cases[] = {
        {{"--set", "noSuchParameter=1", "--out", o}, 2, "noSuchParameter"},
        {{"--set", "width=wide", "--out", o}, 2, "wide"},
        {{"--set", "width=nan", "--out", o}, 2, "nan"},
        {{"--set", "width", "--out", o}, 2, "ID=VALUE"},
        {{"--block", "0", "--out", o}, 2, "--block"},
        {{"--bits", "12", "--out", o}, 2, "--bits"},
        {{"--bits", "32f", "--out", folder.getChildFile ("float.flac").getFullPathName()}, 2, "FLAC"},
        {{"--out", folder.getChildFile ("song.mp3").getFullPathName()}, 2, "song.mp3"},
        {{"--plot", folder.getChildFile ("plot.jpg").getFullPathName()}, 2, "plot.jpg"},
        {{"--frobnicate", "--out", o}, 2, "--help"},
        {{"--out"}, 2, "--out"},
        {{"--in", folder.getChildFile ("missing.wav").getFullPathName(), "--out", o}, 1, "missing.wav"},
        {{"--in", junk.getFullPathName(), "--out", o}, 1, "junk.wav"},
        {{"--in", quad.getFullPathName(), "--out", o}, 2, "4 channels"},
        {{"--in", slow.getFullPathName(), "--out", o}, 2, "sample rate"},
        {{"--in", stereo.getFullPathName(), "--mono-bus", "--out", o}, 2, "--mono-bus"},
        {{"--state", junk.getFullPathName(), "--out", o}, 1, "junk.wav"},
        {{"--in", mono.getFullPathName(), "--out", folder.getChildFile ("no/such/folder.wav").getFullPathName()}, 1, "folder.wav"},
        {{"--in", mono.getFullPathName(), "--out", folder.getFullPathName() + ".wav"}, 1, "folder"},
        {{"--in", mono.getFullPathName(), "--out", pipe.getFullPathName()}, 1, "not a regular file"},
    };
    ASSERT_TRUE (folder.getSiblingFile (folder.getFileName() + ".wav").createDirectory());
    for (const auto& c : cases)
    {
        const auto run = runTool (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (run.err.contains (c.mentions)) << run.err;
        // One line of complaint; a Debug build's banner may come with it, but no second complaint.
        const auto lines = juce::StringArray::fromLines (run.err);
        EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const juce::String& line)
                                  { return line.startsWith ("corvane-render:"); }),
                   1)
            << run.err;
        EXPECT_EQ (out.loadFileAsString(), "keep me") << c.arguments.joinIntoString (" ");
    }
    folder.getSiblingFile (folder.getFileName() + ".wav").deleteRecursively();
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 7);
    EXPECT_EQ (hiddenFiles(), 0);
}

// A disk that fills up mid-file is an error: exit 1, the old file kept, no temporary file left.
// A file size limit makes every write past it fail, as a full disk does.
TEST_F (RenderToolTest, FullDiskIsReportedAndLeavesNothing)
{
    const auto out = folder.getChildFile ("existing.wav"), plot = folder.getChildFile ("plot.png");
    struct Case
    {
        juce::StringArray arguments;
        juce::File target;
    };
    const Case cases[] = {{{"--out", out.getFullPathName()}, out}, {{"--plot", plot.getFullPathName()}, plot}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.getFileName());
        ASSERT_TRUE (c.target.replaceWithText ("keep me"));
        const auto run = runTool (c.arguments, 64); // 32 KB; the demo's render and plot are far larger
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains ("cannot write") && run.err.contains (c.target.getFileName())) << run.err;
        EXPECT_EQ (c.target.loadFileAsString(), "keep me");
        EXPECT_EQ (hiddenFiles(), 0);
    }
}

// --help lists every option and all 43 parameters from the processor itself; --version answers.
TEST_F (RenderToolTest, HelpListsEveryOptionAndParameter)
{
    for (const auto* flag : {"--help", "-h"})
    {
        const auto run = runTool ({flag});
        EXPECT_EQ (run.exitCode, 0);
        for (const auto* option : {"--in", "--out", "--bits", "--set", "--state", "--block", "--raw", "--mono-bus",
                                   "--allow-truncated", "--report", "--plot", "--help", "--version"})
            EXPECT_TRUE (run.out.contains (option)) << option;

        CorvaneAudioProcessor processor;
        ASSERT_EQ (processor.getParameters().size(), 43);
        for (auto* parameter : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            const auto rows = juce::StringArray::fromLines (run.out);
            const auto row = std::find_if (rows.begin(), rows.end(), [&] (const juce::String& line)
                                           { return line.trim().upToFirstOccurrenceOf (" ", false, false) == id; });
            ASSERT_NE (row, rows.end()) << id;
            EXPECT_TRUE (row->contains (parameter->getLabel())) << *row;
        }
        EXPECT_TRUE (run.out.contains ("Adaptive Side V2") && run.out.contains ("Studio"));
    }
    const auto version = runTool ({"--version"});
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_TRUE (version.out.startsWith ("corvane-render " + juce::String (CORVANE_VERSION))) << version.out;
}

// A saved state and --set values are applied before playback starts, clamped like automation.
TEST_F (RenderToolTest, StateAndSetValuesAreApplied)
{
    CorvaneAudioProcessor source;
    source.parameters.getParameter ("width")->setValueNotifyingHost (0.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto stateFile = folder.getChildFile ("narrow.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    // Width 0 from the state leaves the demo untouched; --set after it widens again.
    const auto narrow = juce::JSON::parse (runTool ({"--state", stateFile.getFullPathName(), "--report"}).out);
    EXPECT_NEAR ((double) narrow["monoFoldDownLevelDb"], 0.0, 1e-3);
    EXPECT_TRUE (narrow["sideToMidDb"].isVoid() || (double) narrow["sideToMidDb"] < -100.0);

    const auto wide = juce::JSON::parse (runTool ({"--state", stateFile.getFullPathName(), "--set", "width=7", "--set", "widenerMode=1", "--report"}).out);
    EXPECT_GT ((double) wide["sideToMidDb"], -30.0);
}

// --plot writes a picture that can be read back, sized for a screen, next to the audio.
TEST_F (RenderToolTest, PlotIsAReadablePicture)
{
    const auto plot = folder.getChildFile ("report.png");
    const auto run = runTool ({"--plot", plot.getFullPathName(), "--set", "width=0.9", "--set", "resonanceAmount=0.5"});
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto image = juce::ImageFileFormat::loadFrom (plot);
    ASSERT_TRUE (image.isValid());
    EXPECT_GE (image.getWidth(), 1200);
    EXPECT_GE (image.getHeight(), 1000);
    EXPECT_EQ (hiddenFiles(), 0);
}
