/*
 * Checks XML text in one forward pass that never backtracks. scanDocument dispatches on '&' and
 * each kind of '<' construct to helpers that advance the shared position and count elements,
 * references and distinct names against the limits. The first helper to return false ends the scan
 * with a refusal. The names array points into the scanned text, which isSafe keeps alive for the
 * whole scan.
 */
#include "processor/XmlSafetyScanner.h"

#include <cstring>

namespace
{
// Eight digits cover every character with leading zeros to spare and cannot overflow 32 bits.
constexpr int maxReferenceDigits = 8;

// The c < 128 test keeps out non-ASCII letters that isLetterOrDigit would accept, so every name is
// plain ASCII and noteName can compare raw bytes.
bool isNameChar (juce::juce_wchar c)
{
    return (c < 128 && juce::CharacterFunctions::isLetterOrDigit (c)) || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isWhitespace (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Refuses zero, the UTF-16 surrogate range and anything past the last Unicode code point; for
// example "&#xD800;" yields 0xd800 and is refused.
bool isReferableCharacter (juce::uint32 code)
{
    return code != 0 && (code < 0xd800 || code > 0xdfff) && code <= 0x10ffff;
}

// Returns -1 for anything that is not a digit in the chosen base, which makes skipNumericReference
// refuse the reference.
int digitValue (juce::juce_wchar c, bool hexadecimal)
{
    if (hexadecimal)
        return juce::CharacterFunctions::getHexDigitValue (c);
    return (c >= '0' && c <= '9') ? (int) (c - '0') : -1;
}
} // namespace

bool XmlSafetyScanner::isSafe (const juce::String& text, const Limits& limits)
{
    return XmlSafetyScanner (text.getCharPointer(), limits).scanDocument();
}

XmlSafetyScanner::XmlSafetyScanner (juce::String::CharPointerType start, const Limits& limitsToUse)
    : position (start), limits (limitsToUse)
{
    // Clamping keeps noteName inside the fixed array of maxTrackedNames entries even when a caller
    // asks for more distinct names.
    limits.maxDistinctNames = juce::jmin (limits.maxDistinctNames, maxTrackedNames);
}

bool XmlSafetyScanner::scanDocument()
{
    int depth = 0;
    while (!position.isEmpty())
    {
        bool ok = true;
        if (*position == '&')
        {
            ok = skipReference();
        }
        else if (*position != '<')
        {
            // Plain text advances one character at a time, which keeps the whole scan linear in
            // the text's length.
            ++position;
        }
        else if (startsWith ("<!--"))
        {
            position += 4;
            ok = skipPast ("-->");
        }
        else if (startsWith ("<![CDATA["))
        {
            // The parser makes an element of every section.
            position += 9;
            // The section is counted before its end is searched for, so the element limit also
            // caps how many sections the parser must build.
            ok = ++numElements <= limits.maxElements && skipPast ("]]>");
        }
        else if (startsWith ("<?"))
        {
            // The parser loops for ever on an instruction followed by text inside an element, so
            // instructions are welcome only around the root, where the declaration stands.
            position += 2;
            // At depth 0 no element is open, so only instructions before or after the root pass.
            ok = depth == 0 && skipPast ("?>");
        }
        else if (startsWith ("</"))
        {
            // Decrementing first refuses a close tag when no element is open. The tag's name is
            // skipped, not matched against the open element.
            ok = --depth >= 0 && skipPast (">");
        }
        else
        {
            bool opensElement = false;
            // A self-closing tag counts towards maxElements but not towards depth.
            ok = skipStartTag (opensElement) && (!opensElement || ++depth <= limits.maxDepth);
        }

        if (!ok)
            return false;
    }
    return true;
}

bool XmlSafetyScanner::skipStartTag (bool& opensElement)
{
    ++position; // '<'
    if (++numElements > limits.maxElements || !skipName())
        return false;

    // The limit is checked before each new attribute is read; with a limit of 8, the ninth
    // attribute is refused while attributes equals 8.
    for (int attributes = 0;; ++attributes)
    {
        // Whitespace is optional before '>' or "/>", but an attribute needs it, so text like
        // b="1"c="2" is refused.
        const auto separated = skipWhitespace();
        if (*position == '>')
        {
            ++position;
            opensElement = true;
            return true;
        }
        if (startsWith ("/>"))
        {
            position += 2;
            opensElement = false;
            return true;
        }

        // An attribute: name, '=', quoted value, after at least one space.
        if (attributes == limits.maxAttributesPerElement || !separated || !skipName())
            return false;
        skipWhitespace();
        if (*position != '=')
            return false;
        ++position;
        skipWhitespace();
        if (!skipQuotedValue())
            return false;
    }
}

bool XmlSafetyScanner::skipName()
{
    const auto start = position;
    int length = 0;
    // The loop may reach maxNameBytes + 1 characters, so an over-long name stops early and fails
    // the length test; with 64, the 65th character ends the loop and the name is refused.
    while (isNameChar (*position) && length <= limits.maxNameBytes)
    {
        ++position;
        ++length;
    }
    return length > 0 && length <= limits.maxNameBytes && noteName (start.getAddress(), length);
}

// Does a linear search over at most maxTrackedNames entries. A name already seen costs nothing
// further, and only a new one counts towards the limit.
bool XmlSafetyScanner::noteName (const char* start, int length)
{
    // Names are ASCII, so a character count is a byte count.
    for (int i = 0; i < numNames; ++i)
        if (names[(size_t) i].length == length && std::memcmp (names[(size_t) i].start, start, (size_t) length) == 0)
            return true;
    if (numNames == limits.maxDistinctNames)
        return false;
    names[(size_t) numNames++] = {start, length};
    return true;
}

bool XmlSafetyScanner::skipWhitespace()
{
    const auto start = position;
    while (isWhitespace (*position))
        ++position;
    return position != start;
}

bool XmlSafetyScanner::skipQuotedValue()
{
    // The value ends only at the same quote character, so the other kind may appear inside it.
    const auto quote = *position;
    if (quote != '"' && quote != '\'')
        return false;

    ++position;
    for (int references = 0; *position != quote;)
    {
        // The null terminator is never a quote, so text that ends inside a value reaches this test
        // and is refused.
        if (position.isEmpty())
            return false;
        if (*position == '&')
        {
            // A reference here counts against both the per-value limit and the document-wide limit
            // that skipReference checks.
            if (++references > limits.maxReferencesPerValue || !skipReference())
                return false;
        }
        else
        {
            ++position;
        }
    }
    ++position;
    return true;
}

bool XmlSafetyScanner::skipReference()
{
    ++position; // '&'
    if (++numReferences > limits.maxReferences)
        return false;
    for (const auto* predefined : {"amp;", "lt;", "gt;", "quot;", "apos;"})
    {
        if (startsWith (predefined))
        {
            position += (int) std::strlen (predefined);
            return true;
        }
    }
    // Any other named entity, such as one a document type would declare, falls through to here and
    // fails on the missing '#'.
    return skipNumericReference();
}

bool XmlSafetyScanner::skipNumericReference()
{
    if (*position != '#')
        return false;
    ++position;

    // Only a lowercase 'x' selects hexadecimal; with "&#X41;" the 'X' is not a decimal digit, and
    // the reference is refused.
    const auto hexadecimal = *position == 'x';
    if (hexadecimal)
        ++position;

    juce::uint32 code = 0;
    int digits = 0;
    // The end of text is not ';' and not a digit, so an unterminated reference fails inside the
    // loop.
    for (; *position != ';'; ++position)
    {
        const auto digit = digitValue (*position, hexadecimal);
        // Capping at eight digits keeps code within 32 bits: at most 0xFFFFFFFF in hexadecimal and
        // 99999999 in decimal.
        if (digit < 0 || ++digits > maxReferenceDigits)
            return false;
        // For example, "&#x41;" gives 4 * 16 + 1 = 65.
        code = code * (hexadecimal ? 16u : 10u) + (juce::uint32) digit;
    }
    ++position;
    // "&#;" has no digits and is refused.
    return digits > 0 && isReferableCharacter (code);
}

bool XmlSafetyScanner::skipPast (const char* terminator)
{
    // The search starts at the current position, and a found terminator is stepped over, so no
    // character is searched twice across calls.
    const auto index = position.indexOf (juce::CharPointer_ASCII (terminator));
    if (index < 0)
        return false;
    position += index + (int) std::strlen (terminator);
    return true;
}

bool XmlSafetyScanner::startsWith (const char* prefix) const
{
    // The comparison fails when the text ends before the prefix does.
    return juce::CharacterFunctions::compareUpTo (position, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}
