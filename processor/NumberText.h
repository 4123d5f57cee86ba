#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

/** Reads text that must be a finite number and nothing else (surrounding spaces allowed), with the
    standard library's std::from_chars, which does not depend on the C locale and never wraps
    around: a number beyond the range of double saturates to the largest double of its sign, one
    too small to represent becomes zero. Used wherever numbers come from users or files. */
namespace NumberText
{
/** The number, or nothing when the text is empty, malformed, "inf" or "nan". */
std::optional<double> parseFinite (const juce::String& text);

/** The same for plain bytes. */
std::optional<double> parseFinite (std::string_view text);
} // namespace NumberText
