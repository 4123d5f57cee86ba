#pragma once

#include <juce_core/juce_core.h>

/** Decides, before the framework's XML parser sees a text, whether parsing it is safe.

    The parser recurses once per nested element, expands entities declared in a document type
    declaration without any limit and loops for ever on some malformed content, so hostile text can
    exhaust the stack, read files or hang. The scanner
    accepts a plain subset of XML in one pass without recursion:
    - elements with ASCII names and quoted attribute values, nested at most maxDepth deep;
    - text, comments and CDATA sections, and processing instructions outside the root element; their
      content never opens an element;
    - the five predefined entity references and numeric references to characters other than zero,
      surrogates and values above U+10FFFF.
    It refuses everything else: any document type declaration or other "<!" markup, any other entity
    reference, a close tag with no open element, an unterminated construct. Anything the scanner
    accepts, the parser reads with the same structure. */
class XmlSafetyScanner
{
public:
    /** True when the text may be parsed. Linear in the text's length; allocates nothing. */
    static bool isSafe (const juce::String& text, int maxDepth);

private:
    explicit XmlSafetyScanner (juce::String::CharPointerType start) : position (start) {}

    bool scanDocument (int maxDepth);
    bool skipStartTag (bool& opensElement);
    bool skipName();
    bool skipWhitespace();
    bool skipQuotedValue();
    bool skipReference();
    bool skipNumericReference();
    bool skipPast (const char* terminator);
    bool startsWith (const char* prefix) const;

    juce::String::CharPointerType position;
};
