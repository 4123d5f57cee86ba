#include "processor/XmlSafetyScanner.h"

namespace
{
// Eight digits cover every character with leading zeros to spare and cannot overflow 32 bits.
constexpr int maxReferenceDigits = 8;

bool isNameChar (juce::juce_wchar c)
{
    return (c < 128 && juce::CharacterFunctions::isLetterOrDigit (c)) || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isWhitespace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isReferableCharacter (juce::uint32 code)
{
    return code != 0 && (code < 0xd800 || code > 0xdfff) && code <= 0x10ffff;
}

int digitValue (juce::juce_wchar c, bool hexadecimal)
{
    if (hexadecimal)
        return juce::CharacterFunctions::getHexDigitValue (c);
    return (c >= '0' && c <= '9') ? (int) (c - '0') : -1;
}
} // namespace

bool XmlSafetyScanner::isSafe (const juce::String& text, int maxDepth)
{
    return XmlSafetyScanner (text.getCharPointer()).scanDocument (maxDepth);
}

bool XmlSafetyScanner::scanDocument (int maxDepth)
{
    int depth = 0;
    while (! position.isEmpty())
    {
        bool ok = true;
        if (*position == '&')
        {
            ok = skipReference();
        }
        else if (*position != '<')
        {
            ++position;
        }
        else if (startsWith ("<!--"))
        {
            position += 4;
            ok = skipPast ("-->");
        }
        else if (startsWith ("<![CDATA["))
        {
            position += 9;
            ok = skipPast ("]]>");
        }
        else if (startsWith ("<?"))
        {
            // The parser loops for ever on an instruction followed by text inside an element, so
            // instructions are welcome only around the root, where the declaration stands.
            position += 2;
            ok = depth == 0 && skipPast ("?>");
        }
        else if (startsWith ("</"))
        {
            ok = --depth >= 0 && skipPast (">");
        }
        else
        {
            bool opensElement = false;
            ok = skipStartTag (opensElement) && (! opensElement || ++depth <= maxDepth);
        }

        if (! ok)
            return false;
    }
    return true;
}

bool XmlSafetyScanner::skipStartTag (bool& opensElement)
{
    ++position; // '<'
    if (! skipName())
        return false;

    for (;;)
    {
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
        if (! separated || ! skipName())
            return false;
        skipWhitespace();
        if (*position != '=')
            return false;
        ++position;
        skipWhitespace();
        if (! skipQuotedValue())
            return false;
    }
}

bool XmlSafetyScanner::skipName()
{
    const auto start = position;
    while (isNameChar (*position))
        ++position;
    return position != start;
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
    const auto quote = *position;
    if (quote != '"' && quote != '\'')
        return false;

    ++position;
    while (*position != quote)
    {
        if (position.isEmpty())
            return false;
        if (*position == '&')
        {
            if (! skipReference())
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
    for (const auto* predefined : { "amp;", "lt;", "gt;", "quot;", "apos;" })
    {
        if (startsWith (predefined))
        {
            position += (int) std::strlen (predefined);
            return true;
        }
    }
    return skipNumericReference();
}

bool XmlSafetyScanner::skipNumericReference()
{
    if (*position != '#')
        return false;
    ++position;

    const auto hexadecimal = *position == 'x';
    if (hexadecimal)
        ++position;

    juce::uint32 code = 0;
    int digits = 0;
    for (; *position != ';'; ++position)
    {
        const auto digit = digitValue (*position, hexadecimal);
        if (digit < 0 || ++digits > maxReferenceDigits)
            return false;
        code = code * (hexadecimal ? 16u : 10u) + (juce::uint32) digit;
    }
    ++position;
    return digits > 0 && isReferableCharacter (code);
}

bool XmlSafetyScanner::skipPast (const char* terminator)
{
    const auto index = position.indexOf (juce::CharPointer_ASCII (terminator));
    if (index < 0)
        return false;
    position += index + (int) std::strlen (terminator);
    return true;
}

bool XmlSafetyScanner::startsWith (const char* prefix) const
{
    return juce::CharacterFunctions::compareUpTo (position, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}
