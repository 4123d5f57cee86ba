#pragma once

#include <juce_core/juce_core.h>

/** The render tool's --help text. The parameter table comes from the processor's own parameters,
    so it always lists exactly what --set accepts. */
class RenderHelp
{
public:
    /** Usage, one line per option, and the table of every parameter. Message thread; allocates. */
    static juce::String text();

    /** One row per parameter in host order: ID, range, unit or choices, default. */
    static juce::String parameterTable();
};
