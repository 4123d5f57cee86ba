/*
 * Turns the render tool's argument list into a RenderOptions value and supplies its help text.
 * parse walks the arguments left to right and consumes the next argument for each option that
 * takesValue names. Number and format values go to the parse helpers, which either store into the
 * options or fill in the caller's RenderFailure. The first bad argument stops parsing, so a
 * failure always describes exactly one problem, and every failure here carries the usage exit
 * code. A repeated single-valued option overwrites the earlier one, while each --set appends.
 */
#include "tools/render/RenderOptions.h"

#include "processor/NumberText.h"
#include "processor/SavedStateReader.h"

#include <cmath>

namespace
{
// The largest processBlock size the tool accepts; far beyond any host's.
constexpr int maxBlockSize = 1 << 16;

// Every failure found while reading arguments is a usage error (exit code 2), never an I/O error.
RenderFailure usageFailure (const juce::String& message)
{
    return {RenderFailure::usageError, message};
}

// A relative path is resolved against the working directory as it is when parsing runs.
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

// A one-paragraph synopsis; the detail for each option is in optionList.
juce::String RenderCommandLine::usage()
{
    return "usage: corvane-render [--in IN] [--out OUT] [--bits 16|24|32f] [--set ID=VALUE]... [--state FILE] "
           "[--block N] [--raw] [--mono-bus] [--allow-truncated] [--report] [--plot FILE.png] [--help] [--version]";
}

juce::String RenderCommandLine::optionList()
{
    // The only computed part is the state-file limit: maxBlobBytes shifted right by 20 gives whole
    // MiB, rounded down.
    return "  --in IN            audio to render, a regular file: WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo,\n"
           "                     any rate from 8 to 384 kHz. Samples that are not finite play as silence.\n"
           "                     Without it, a built-in demo phrase of plucked guitar.\n"
           "  --out OUT          write the stereo result at the input's rate. The extension picks the format:\n"
           "                     .wav or .flac. The file appears only once it is complete.\n"
           "  --bits 16|24|32f   sample format of the output: 16- or 24-bit PCM, or 32-bit float (WAV only).\n"
           "                     Default: 32f for WAV, 24 for FLAC.\n"
           "  --set ID=VALUE     set a parameter to a value in its own unit (see the table below); repeatable.\n"
           "                     Values are clamped and snapped like host automation.\n"
           "  --state FILE       start from a state saved by the stand-alone app (a regular file of at most\n"
           "                     " +
           juce::String (SavedStateReader::maxBlobBytes >> 20) + " MiB); --set values apply after it.\n"
                                                                 "  --block N          processing block size, 1 to 65536 (default 512).\n"
                                                                 "  --raw              write what the processor produced, latency included; by default the output\n"
                                                                 "                     is lined up with the input and the suppressor's tail is flushed.\n"
                                                                 "  --mono-bus         feed a mono input through a mono input bus instead of both channels.\n"
                                                                 "  --allow-truncated  render a file that ends before its header says it should, and say so;\n"
                                                                 "                     without it such a file is an error.\n"
                                                                 "  --report           print the measurements as one JSON object on standard output.\n"
                                                                 "  --plot FILE.png    draw the spectra, the mono fold-down, the stereo image over time and the\n"
                                                                 "                     suppressor's reduction into a PNG picture. With --out, both files are\n"
                                                                 "                     replaced or neither is.\n"
                                                                 "  -h, --help         print this help and exit.\n"
                                                                 "  --version          print the version and exit.\n";
}

bool RenderCommandLine::takesValue (const juce::String& argument)
{
    // This list must name every option that parse reads a value for, or that option escapes the
    // missing-value check in parse.
    return juce::StringArray{"--in", "--out", "--set", "--state", "--block", "--bits", "--plot"}.contains (argument);
}

std::optional<RenderOptions> RenderCommandLine::parse (const juce::StringArray& arguments, RenderFailure& failure)
{
    RenderOptions options;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // The check runs before the dispatch below, so "--out" as the last argument fails with
        // "--out needs a value".
        if (takesValue (argument) && i + 1 >= arguments.size())
        {
            failure = usageFailure (argument + " needs a value");
            return std::nullopt;
        }

        auto ok = true;
        // --help and --version only set flags; parsing goes on, so a later bad argument still
        // fails.
        if (argument == "--help" || argument == "-h")
            options.showHelp = true;
        else if (argument == "--version")
            options.showVersion = true;
        else if (argument == "--in")
            options.inputFile = fileArgument (arguments[++i]);
        else if (argument == "--out")
            options.outputFile = fileArgument (arguments[++i]);
        else if (argument == "--state")
            options.stateFile = fileArgument (arguments[++i]);
        else if (argument == "--plot")
            options.plotFile = fileArgument (arguments[++i]);
        else if (argument == "--set")
            ok = parseParameterValue (arguments[++i], options, failure);
        else if (argument == "--block")
            ok = parseBlockSize (arguments[++i], options, failure);
        else if (argument == "--bits")
            ok = parseBits (arguments[++i], options, failure);
        else if (argument == "--raw")
            options.raw = true;
        else if (argument == "--mono-bus")
            options.monoBus = true;
        else if (argument == "--report")
            options.report = true;
        else if (argument == "--allow-truncated")
            options.allowTruncated = true;
        else
        {
            // Anything else, including a stray value or a misspelt option, ends parsing here.
            failure = usageFailure ("unknown argument '" + argument + "' (corvane-render --help lists the options)");
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    return options;
}

bool RenderCommandLine::parseParameterValue (const juce::String& assignment, RenderOptions& options, RenderFailure& failure)
{
    // Splits at the first "=": "a=b=c" gives the ID "a" and the value text "b=c". The ID is
    // trimmed but the value text is not.
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false);
    // An assignment without "=" or with an empty ID, such as "=3" or " =3", is rejected before the
    // value is looked at.
    if (!assignment.contains ("=") || id.isEmpty())
    {
        failure = usageFailure ("--set expects ID=VALUE, got '" + assignment + "'");
        return false;
    }
    // Only whether the text is a finite number is checked here; its range and whether the ID
    // exists are left to the code that applies the values.
    const auto value = NumberText::parseFinite (valueText);
    if (!value)
    {
        failure = usageFailure ("malformed value '" + valueText + "' for parameter '" + id + "'");
        return false;
    }
    // Values are stored as float in command-line order, so a repeated ID keeps both entries, with
    // the later one last.
    options.parameterValues.emplace_back (id, (float) *value);
    return true;
}

bool RenderCommandLine::parseBlockSize (const juce::String& text, RenderOptions& options, RenderFailure& failure)
{
    const auto value = NumberText::parseFinite (text);
    // Rejects fractions and out-of-range sizes: "512" passes, but "512.5", "0" and "70000" fail,
    // since the limit is 65536.
    if (!value || *value != std::floor (*value) || *value < 1.0 || *value > maxBlockSize)
    {
        failure = usageFailure ("--block expects a whole number from 1 to " + juce::String (maxBlockSize) + ", got '" + text + "'");
        return false;
    }
    // The cast is exact because the value is already a whole number from 1 to 65536.
    options.blockSize = (int) *value;
    return true;
}

bool RenderCommandLine::parseBits (const juce::String& text, RenderOptions& options, RenderFailure& failure)
{
    // Matching is exact text: "16" passes, while "16bit" or " 24" fail. Whether the format suits
    // the container is not checked here.
    if (text == "16")
        options.encoding = AudioFileWriter::Encoding::pcm16;
    else if (text == "24")
        options.encoding = AudioFileWriter::Encoding::pcm24;
    else if (text == "32f")
        options.encoding = AudioFileWriter::Encoding::float32;
    else
    {
        failure = usageFailure ("--bits expects 16, 24 or 32f, got '" + text + "'");
        return false;
    }
    return true;
}
