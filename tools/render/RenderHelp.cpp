/*
 * Builds the --help text by wrapping fixed text, including the exit statuses, around
 * RenderCommandLine's usage line and option list. The parameter table comes from a newly
 * constructed processor, with one row per ranged parameter in getParameters order. describe words
 * each row by the parameter's kind: a choice lists its indices and names, and a bool reads 0 or 1.
 * Any other ranged parameter takes its range ends and default from its own getText at 0, 1 and the
 * default.
 */
#include "tools/render/RenderHelp.h"

#include "processor/PluginProcessor.h"
#include "tools/render/RenderOptions.h"

namespace
{
// paddedRight only pads, so text longer than its column pushes the rest of the row to the right.
constexpr int idColumn = 30, rangeColumn = 18, unitColumn = 32;

// The text is padded with spaces up to width characters.
juce::String column (const juce::String& text, int width)
{
    return text.paddedRight (' ', width);
}

struct Row
{
    juce::String range, unit, defaultValue;
};

Row describe (const juce::RangedAudioParameter& parameter)
{
    const auto defaultNormalised = parameter.getDefaultValue();
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        juce::StringArray choices;
        for (int i = 0; i < choice->choices.size(); ++i)
            choices.add (juce::String (i) + " " + choice->choices[i]);
        // The normalised default is mapped back to the choice range and rounded to an index; this
        // index selects the name shown.
        const auto index = juce::roundToInt (parameter.convertFrom0to1 (defaultNormalised));
        return {"0 to " + juce::String (choice->choices.size() - 1), choices.joinIntoString (", "),
                juce::String (index) + " (" + choice->choices[index] + ")"};
    }
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return {"0 or 1", "0 off, 1 on", defaultNormalised > 0.5f ? "1 (on)" : "0 (off)"};

    // The parameter's own text, so the digits follow its step like a host's display.
    return {parameter.getText (0.0f, 16) + " to " + parameter.getText (1.0f, 16), parameter.getLabel(),
            parameter.getText (defaultNormalised, 16)};
}
} // namespace

juce::String RenderHelp::text()
{
    juce::String help;
    help << "corvane-render runs Corvane over an audio file, as a host bouncing a track would.\n\n"
         << RenderCommandLine::usage() << "\n\n"
         << "Options:\n"
         << RenderCommandLine::optionList() << "\n"
         << "Parameters for --set (values in their own unit; a switch is on above 0.5):\n"
         << parameterTable() << "\n"
         << "Exit status:\n"
         << "  0  done: every output written, the report printed.\n"
         << "  1  a file stopped the run: an input or state that cannot be read, is not supported (format,\n"
         << "     channels, rate, --mono-bus with a stereo input) or holds no audio; a truncated input without\n"
         << "     --allow-truncated; an output, plot or report that cannot be written.\n"
         << "  2  the command line is wrong in itself, whatever the files hold: an unknown option or parameter,\n"
         << "     a malformed value, an output name of the wrong kind, an argument that is not UTF-8 text.\n"
         << "An error is one line on standard error starting \"corvane-render:\" (with the usage line after a\n"
         << "command-line error), and any existing output is kept as it was.\n";
    return help;
}

juce::String RenderHelp::parameterTable()
{
    // A new processor shows the built-in defaults, whatever state a render later loads.
    CorvaneAudioProcessor processor;
    juce::String table;
    table << "  " << column ("ID", idColumn) << column ("range", rangeColumn) << column ("unit or choices", unitColumn) << "default\n";
    // Parameters that are not ranged are left out of the table.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto row = describe (*ranged);
            table << "  " << column (ranged->getParameterID(), idColumn) << column (row.range, rangeColumn)
                  << column (row.unit, unitColumn) << row.defaultValue << "\n";
        }
    return table;
}
