#include "tests/WavBytes.h"
#include "tools/render/OfflineRenderer.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sndfile.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
// the size of any file it writes (in 512-byte blocks), as a nearly full disk would; `redirect` is
// shell syntax for the tool's standard output, e.g. ">/dev/full".
Run runTool (const juce::StringArray& arguments, int fileSizeLimitBlocks = 0, const juce::String& redirect = {})
{
    const auto errors = juce::File::createTempFile ("stderr");
    const auto limit = fileSizeLimitBlocks > 0 ? "ulimit -f " + juce::String (fileSizeLimitBlocks) + "; " : juce::String();
    juce::StringArray command{"/bin/sh", "-c", limit + "e=$1; shift; exec \"$@\" 2>\"$e\" " + redirect, "sh", errors.getFullPathName(), CORVANE_RENDER_PATH};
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
                                                [] (int n)
                                                { return (short) (8000.0 * std::sin (0.05 * n)); });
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
    // The lying data chunk hides behind more chunks than any limit on the walk would allow.
    const auto hidden = folder.getChildFile ("hidden.wav");
    {
        juce::MemoryBlock plain;
        writeLyingWav (hidden, 4800, 4800 * 4 * 3);
        ASSERT_TRUE (hidden.loadFileAsData (plain));
        juce::MemoryOutputStream wav;
        wav.write (plain.getData(), 36);
        for (int i = 0; i < 5000; ++i)
            wav.write ("JUNK\0\0\0\0", 8);
        wav.write (static_cast<const char*> (plain.getData()) + 36, plain.getSize() - 36);
        ASSERT_TRUE (hidden.replaceWithData (wav.getData(), wav.getDataSize()));
    }

    const auto out = folder.getChildFile ("out.wav");
    struct Case
    {
        juce::File input;
        int framesThere;
    };
    for (const auto& c : {Case{cut, 4800}, Case{lying, 48000}, Case{flac, 0}, Case{hidden, 4800}})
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

// Every error names the problem on one line, with no other line from a decoder, and leaves an
// existing output file exactly as it was, with no temporary file behind. Exit 2 means the command
// line is wrong whatever the files hold, and is found before any file is read; exit 1 means a file
// let the run down. Nothing blocks: a FIFO or a device is refused before it is read.
TEST_F (RenderToolTest, ErrorsExitCleanlyAndWriteNothing)
{
    const auto stereo = folder.getChildFile ("stereo.wav"), mono = folder.getChildFile ("mono.wav");
    const auto quad = folder.getChildFile ("quad.wav"), junk = folder.getChildFile ("junk.wav");
    const auto slow = folder.getChildFile ("slow.wav"), pipe = folder.getChildFile ("pipe.wav");
    const auto out = folder.getChildFile ("existing.wav"), sub = folder.getChildFile ("sub");
    const auto sparse = folder.getChildFile ("sparse.state"), empty = folder.getChildFile ("empty.wav");
    const auto mp3 = folder.getChildFile ("noise.wav"), au = folder.getChildFile ("claims.au");
    writeWav (stereo, noiseAndTone (2, 1000), 48000.0);
    writeWav (mono, noiseAndTone (1, 1000), 48000.0);
    writeWav (quad, noiseAndTone (4, 1000), 48000.0);
    writeWav (slow, noiseAndTone (1, 1000), 100.0);
    writeWav (empty, juce::AudioBuffer<float> (2, 0), 48000.0);
    junk.replaceWithText ("not audio");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (out.replaceWithText ("keep me"));
    ASSERT_TRUE (sub.createDirectory());
    // A state file of 4 GiB and 1,907 bytes that costs no disk space.
    ASSERT_TRUE (sparse.create());
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), (off_t) (4LL << 30) + 1907), 0);
    // Random bytes after an MPEG frame header, and an AU file whose data claims 4 GB.
    juce::MemoryOutputStream mpeg, sun;
    juce::Random random (7);
    mpeg.write ("\xff\xfb\x90\x64", 4);
    for (int i = 0; i < 80000; ++i)
        mpeg.writeByte ((char) random.nextInt (256));
    for (const auto word : {0x2e736e64, 24, -2, 3, 8000, 1})
        sun.writeIntBigEndian (word);
    for (int i = 0; i < 4000; ++i)
        sun.writeShortBigEndian ((short) (i * 5));
    ASSERT_TRUE (mp3.replaceWithData (mpeg.getData(), mpeg.getDataSize()));
    ASSERT_TRUE (au.replaceWithData (sun.getData(), sun.getDataSize()));
    const auto wavWith = [this] (const char* name, int channels, int rate)
    {
        const auto file = folder.getChildFile (name);
        const auto bytes = test_files::pcm16WavBytes (channels, rate, 4000, 2000, [] (int n)
                                                      { return (short) n; });
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file.getFullPathName();
    };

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
        {{"--in", folder.getChildFile ("missing.wav").getFullPathName(), "--set", "noSuchParameter=1", "--out", o}, 2, "noSuchParameter"},
        {{"--in", sub.getFullPathName(), "--out", o}, 1, "it is a folder"},
        {{"--in", pipe.getFullPathName(), "--out", o}, 1, "pipe"},
        {{"--in", "/dev/zero", "--out", o}, 1, "device"},
        {{"--in", quad.getFullPathName(), "--out", o}, 1, "4 channels"},
        {{"--in", wavWith ("three.wav", 3, 48000), "--out", o}, 1, "3 channels"},
        {{"--in", wavWith ("many.wav", 65535, 48000), "--out", o}, 1, "many.wav"},
        {{"--in", slow.getFullPathName(), "--out", o}, 1, "sample rate"},
        {{"--in", wavWith ("rate1.wav", 2, 1), "--out", o}, 1, "rate1.wav"},
        {{"--in", wavWith ("rate0.wav", 2, 0), "--out", o}, 1, "rate0.wav"},
        {{"--in", stereo.getFullPathName(), "--mono-bus", "--out", o}, 1, "--mono-bus"},
        {{"--in", empty.getFullPathName(), "--out", o}, 1, "no audio"},
        {{"--in", mp3.getFullPathName(), "--out", o}, 1, "not a WAV, AIFF, FLAC or Ogg Vorbis file"},
        {{"--in", au.getFullPathName(), "--out", o}, 1, "not a WAV, AIFF, FLAC or Ogg Vorbis file"},
        {{"--state", junk.getFullPathName(), "--out", o}, 1, "junk.wav"},
        {{"--state", sub.getFullPathName(), "--out", o}, 1, "it is a folder"},
        {{"--state", pipe.getFullPathName(), "--out", o}, 1, "pipe"},
        {{"--state", "/dev/zero", "--out", o}, 1, "device"},
        {{"--state", "/dev/urandom", "--out", o}, 1, "device"},
        {{"--state", sparse.getFullPathName(), "--out", o}, 1, "4294969203 bytes"},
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
        // One line of complaint; the usage line and a Debug build's banner may come with it, but
        // nothing else.
        juce::StringArray complaints;
        for (const auto& line : juce::StringArray::fromLines (run.err.trimEnd()))
            if (!line.startsWith ("JUCE v") && !line.startsWith ("usage: corvane-render"))
                complaints.add (line);
        EXPECT_EQ (complaints.size(), 1) << run.err;
        EXPECT_TRUE (complaints[0].startsWith ("corvane-render:")) << run.err;
        EXPECT_EQ (out.loadFileAsString(), "keep me") << c.arguments.joinIntoString (" ");
    }
    folder.getSiblingFile (folder.getFileName() + ".wav").deleteRecursively();
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 16);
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

// A FLAC may leave its length unknown: it renders whole, not as truncated, into a WAV that is not
// RF64. A complete FLAC damaged in the middle is damaged, not truncated, and fails.
TEST_F (RenderToolTest, FlacOfUnknownLengthAndDamagedFlacAreToldApart)
{
    const auto unknown = folder.getChildFile ("unknown.flac"), damaged = folder.getChildFile ("damaged.flac");
    const auto out = folder.getChildFile ("out.wav");
    writeAudio (unknown, noiseAndTone (2, 48000), 48000.0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (unknown.loadFileAsData (bytes));
    // STREAMINFO follows "fLaC" and its 4-byte header; its 36-bit total of samples ends 18 bytes in.
    bytes[8 + 13] = (char) (bytes[8 + 13] & 0xf0);
    for (int i = 14; i < 18; ++i)
        bytes[(size_t) (8 + i)] = 0;
    ASSERT_TRUE (unknown.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto run = runTool ({"--in", unknown.getFullPathName(), "--out", out.getFullPathName(), "--report"});
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_FALSE ((bool) juce::JSON::parse (run.out)["inputTruncated"]) << run.out;
    const auto written = readAudio (out);
    EXPECT_EQ (written.buffer.getNumSamples(), 48000);
    EXPECT_NE (written.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64); // small enough for a plain header

    writeAudio (damaged, noiseAndTone (2, 96000), 48000.0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    ASSERT_TRUE (damaged.loadFileAsData (bytes));
    for (size_t i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 4000; ++i)
        bytes[i] = (char) 0xff;
    ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (out.replaceWithText ("keep me"));
    const auto broken = runTool ({"--in", damaged.getFullPathName(), "--out", out.getFullPathName()});
    EXPECT_EQ (broken.exitCode, 1);
    EXPECT_FALSE (broken.err.contains ("truncated")) << broken.err;
    EXPECT_TRUE (broken.err.contains ("damaged")) << broken.err;
    EXPECT_EQ (out.loadFileAsString(), "keep me");
}

// Samples that are not finite play as silence, and the report and the plot measure exactly that:
// every figure stays a number, and the report counts what was wrong.
TEST_F (RenderToolTest, NonFiniteInputIsMeasuredAsTheProcessorHearsIt)
{
    auto input = noiseAndTone (2, 24000);
    const auto in = folder.getChildFile ("poisoned.wav"), clean = folder.getChildFile ("clean.wav");
    const auto plot = folder.getChildFile ("plot.png");
    input.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 12000, std::numeric_limits<float>::infinity());
    input.setSample (0, 20000, -std::numeric_limits<float>::infinity());
    writeWav (in, input, 48000.0);
    for (const auto& [channel, sample] : {std::pair{0, 100}, std::pair{1, 12000}, std::pair{0, 20000}})
        input.setSample (channel, sample, 0.0f);
    writeWav (clean, input, 48000.0);

    const auto poisoned = runTool ({"--in", in.getFullPathName(), "--report", "--plot", plot.getFullPathName()});
    ASSERT_EQ (poisoned.exitCode, 0) << poisoned.err;
    const auto expected = runTool ({"--in", clean.getFullPathName(), "--report"});
    const auto report = juce::JSON::parse (poisoned.out), reference = juce::JSON::parse (expected.out);
    EXPECT_EQ ((int) report["nonFiniteInputSamples"], 3) << poisoned.out;
    EXPECT_EQ ((int) reference["nonFiniteInputSamples"], 0) << expected.out;
    for (const auto* figure : {"inputPeakDbfs", "inputRmsDbfs", "outputRmsDbfs", "correlation", "monoFoldDownLevelDb",
                               "monoFoldDownWorstBandDb", "monoFoldDownWorstBandHz"})
        EXPECT_EQ (report[figure].toString(), reference[figure].toString()) << figure;
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (plot).isValid());
}

// The audio and the plot are both replaced or neither is: a plot that cannot be written (here past
// a file size limit that the small audio output stays under) leaves the old audio in place.
TEST_F (RenderToolTest, APlotThatCannotBeWrittenKeepsTheOldAudio)
{
    const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out.wav"), plot = folder.getChildFile ("plot.png");
    writeWav (in, noiseAndTone (1, 2000), 48000.0);
    ASSERT_TRUE (out.replaceWithText ("keep me"));
    ASSERT_TRUE (plot.replaceWithText ("keep me too"));
    const auto run = runTool ({"--in", in.getFullPathName(), "--out", out.getFullPathName(), "--plot", plot.getFullPathName()}, 64);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("cannot write plot")) << run.err;
    EXPECT_EQ (out.loadFileAsString(), "keep me");
    EXPECT_EQ (plot.loadFileAsString(), "keep me too");
    EXPECT_EQ (hiddenFiles(), 0);
}

// A replaced file keeps its permissions, and every legal name works, up to 255 bytes.
TEST_F (RenderToolTest, ReplacedFilesKeepTheirModeAndLongNamesWork)
{
    const auto in = folder.getChildFile ("in.wav");
    writeWav (in, noiseAndTone (1, 1000), 48000.0);
    for (const auto mode : {0600, 0640, 0604})
    {
        const auto out = folder.getChildFile ("out.wav");
        ASSERT_TRUE (out.replaceWithText ("old"));
        ASSERT_EQ (::chmod (out.getFullPathName().toRawUTF8(), (mode_t) mode), 0);
        ASSERT_EQ (runTool ({"--in", in.getFullPathName(), "--out", out.getFullPathName()}).exitCode, 0);
        struct stat info
        {
        };
        ASSERT_EQ (::stat (out.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, (mode_t) mode);
        EXPECT_GT (info.st_size, 1000);
    }
    for (const auto bytes : {233, 234, 254, 255})
    {
        // Two-byte characters too, so that a shortened temporary name must not split one.
        const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), (bytes - 4) / 2) + ((bytes - 4) % 2 ? "a" : "") + ".wav";
        ASSERT_EQ ((int) name.getNumBytesAsUTF8(), bytes);
        const auto out = folder.getChildFile (name);
        const auto run = runTool ({"--in", in.getFullPathName(), "--out", out.getFullPathName()});
        EXPECT_EQ (run.exitCode, 0) << bytes << ": " << run.err;
        EXPECT_TRUE (out.existsAsFile()) << bytes;
    }
    EXPECT_EQ (hiddenFiles(), 0);
}

// Ctrl-C, SIGTERM and SIGHUP in the middle of a long render end the tool by that signal, with the
// old output kept and no temporary file left. The input is ten minutes of silence in a sparse file.
TEST_F (RenderToolTest, InterruptedRendersLeaveNoTemporaryFile)
{
    const auto in = folder.getChildFile ("long.wav"), out = folder.getChildFile ("out.wav");
    constexpr juce::uint32 dataBytes = 48000u * 2u * 2u * 600u;
    const auto header = test_files::pcm16WavBytes (2, 48000, dataBytes, 0, [] (int)
                                                   { return (short) 0; });
    ASSERT_TRUE (in.replaceWithData (header.getData(), header.getSize()));
    ASSERT_EQ (::truncate (in.getFullPathName().toRawUTF8(), (off_t) (header.getSize() + dataBytes)), 0);

    for (const auto signalNumber : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE (signalNumber);
        ASSERT_TRUE (out.replaceWithText ("keep me"));
        const auto path = juce::String (CORVANE_RENDER_PATH);
        const char* argv[] = {path.toRawUTF8(), "--in", in.getFullPathName().toRawUTF8(), "--out", out.getFullPathName().toRawUTF8(), nullptr};
        const auto child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            ::execv (argv[0], const_cast<char**> (argv));
            ::_exit (127);
        }

        // Waits for the temporary file, so that the signal comes in the middle of writing it.
        for (int wait = 0; wait < 2000 && hiddenFiles() == 0; ++wait)
            juce::Thread::sleep (5);
        EXPECT_EQ (hiddenFiles(), 1);
        juce::Thread::sleep (100);
        ::kill (child, signalNumber);
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << status;
        EXPECT_EQ (hiddenFiles(), 0);
        EXPECT_EQ (out.loadFileAsString(), "keep me");
    }
}

// Switches are on above 0.5, as the help says; numbers with exponents too long for any reader
// saturate instead of wrapping around to small values.
TEST_F (RenderToolTest, SetValuesFollowTheHelp)
{
    const auto in = folder.getChildFile ("in.wav");
    const auto input = noiseAndTone (2, 3000);
    writeWav (in, input, 48000.0);
    const auto render = [&] (const juce::String& assignment)
    {
        const auto out = folder.getChildFile ("out.wav");
        const auto run = runTool ({"--in", in.getFullPathName(), "--out", out.getFullPathName(), "--set", assignment});
        EXPECT_EQ (run.exitCode, 0) << assignment << ": " << run.err;
        return readAudio (out).buffer;
    };
    const auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < a.getNumSamples(); ++n)
                if (a.getSample (ch, n) != b.getSample (juce::jmin (ch, b.getNumChannels() - 1), n))
                    return false;
        return true;
    };

    struct Case
    {
        const char* assignment;
        bool bypassed;
    };
    for (const auto& c : {Case{"bypass=0.5", false}, Case{"bypass=0.500001", true}, Case{"bypass=1", true}, Case{"bypass=0", false}})
        EXPECT_EQ (same (render (c.assignment), input), c.bypassed) << c.assignment;

    const auto widest = render ("width=1e9");
    for (const auto* huge : {"width=5e4294967295", "width=1e2147483648", "width=1e400"})
        EXPECT_TRUE (same (render (huge), widest)) << huge;
    EXPECT_TRUE (same (render ("width=1e-2147483648"), render ("width=0")));
}

// What was promised on standard output must arrive: a full disk there is an error.
TEST_F (RenderToolTest, StandardOutputThatCannotBeWrittenIsAnError)
{
    for (const auto* option : {"--report", "--help", "--version"})
    {
        const auto run = runTool ({option}, 0, ">/dev/full");
        EXPECT_EQ (run.exitCode, 1) << option;
        EXPECT_TRUE (run.err.contains ("cannot write to standard output")) << run.err;
    }
}

// A name that is not UTF-8 cannot be held as the framework's text; it is refused as such, not
// mistaken for a name of an unknown format.
TEST_F (RenderToolTest, ArgumentsThatAreNotUtf8AreRefused)
{
    juce::ChildProcess process;
    const auto script = "cd \"$1\" && exec \"$0\" --out \"$(printf 'out\\377.wav')\" 2>&1";
    ASSERT_TRUE (process.start (juce::StringArray{"/bin/sh", "-c", script, CORVANE_RENDER_PATH, folder.getFullPathName()}));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    EXPECT_EQ (process.getExitCode(), 2u);
    EXPECT_TRUE (output.contains ("out\\xff.wav") && output.contains ("not UTF-8")) << output;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
