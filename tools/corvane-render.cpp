#include "tools/common/TemporaryFileRegistry.h"
#include "tools/render/RenderHelp.h"
#include "tools/render/RenderJob.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace
{
// Long renders show a progress bar, but only to a person watching a terminal.
constexpr double progressBarMinimumSeconds = 20.0;

OfflineRenderer::Progress progressBar (double inputSeconds)
{
    if (!isatty (STDERR_FILENO) || inputSeconds < progressBarMinimumSeconds)
        return {};

    return [lastShown = -1] (double fraction) mutable
    {
        const auto percent = (int) (fraction * 100.0);
        if (percent == lastShown)
            return;
        lastShown = percent;
        const auto filled = percent / 2;
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (50 - filled), ' ') << "] "
                  << percent << "%" << (percent >= 100 ? "\n" : "") << std::flush;
    };
}

// Standard output may be a full disk or a closed pipe: what was promised there must arrive.
int printed (std::ostream& stream, const juce::String& text)
{
    stream << text << std::flush;
    if (stream)
        return 0;
    std::cerr << "corvane-render: cannot write to standard output" << std::endl;
    return RenderFailure::ioError;
}

// An argument as printable ASCII, every other byte written as \xNN.
juce::String escaped (const char* bytes)
{
    juce::String text;
    for (; *bytes != 0; ++bytes)
    {
        const auto byte = (juce::uint8) *bytes;
        text << (byte >= 0x20 && byte < 0x7f ? juce::String::charToString ((juce::juce_wchar) byte) : "\\x" + juce::String::toHexString (byte).paddedLeft ('0', 2));
    }
    return text;
}

// File names reach the tool as bytes; the framework holds them as Unicode text, so bytes that are
// not UTF-8 would name some other file.
std::optional<RenderFailure> readArguments (int argc, char* argv[], juce::StringArray& arguments)
{
    for (int i = 1; i < argc; ++i)
    {
        const auto bytes = (int) std::strlen (argv[i]);
        if (!juce::CharPointer_UTF8::isValidString (argv[i], bytes))
            return RenderFailure{RenderFailure::usageError, "argument '" + escaped (argv[i]) + "' is not UTF-8 text; this tool takes UTF-8 file names only"};
        arguments.add (juce::String::fromUTF8 (argv[i], bytes));
    }
    return std::nullopt;
}
} // namespace

int main (int argc, char* argv[])
{
    // Past a file size limit a write should fail and be reported, not kill the tool mid-file; an
    // interrupted run leaves no temporary file behind.
    std::signal (SIGXFSZ, SIG_IGN);
    TemporaryFileRegistry::removeOnTerminationSignals();
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    RenderFailure failure;
    std::optional<RenderOptions> options;
    if (const auto unreadable = readArguments (argc, argv, arguments))
        failure = *unreadable;
    else
        options = RenderCommandLine::parse (arguments, failure);
    if (!options)
    {
        std::cerr << "corvane-render: " << failure.message << "\n"
                  << RenderCommandLine::usage() << std::endl;
        return failure.exitCode;
    }
    if (options->showHelp)
        return printed (std::cout, RenderHelp::text());
    if (options->showVersion)
        return printed (std::cout, juce::String ("corvane-render ") + CORVANE_VERSION + "\n");

    RenderJob job (*options);
    auto jobFailure = job.load();
    if (!jobFailure)
        jobFailure = job.render (progressBar (job.getInputSeconds()));
    if (jobFailure)
    {
        std::cerr << "corvane-render: " << jobFailure->message << std::endl;
        return jobFailure->exitCode;
    }

    return options->report ? printed (std::cout, job.getReport().toJson() + "\n") : 0;
}
