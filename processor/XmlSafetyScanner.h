#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Decides, before the framework's XML parser sees a text, whether parsing it is safe.

    The parser recurses once per nested element, expands entities declared in a document type
    declaration without any limit and loops for ever on some malformed content, so hostile text can
    exhaust the stack, read files or hang. Its costs can also grow with the square of the text: each
    reference in an attribute value copies the whole value read so far, and each new tag or attribute
    name is inserted into the framework's process-wide sorted string pool, where it stays. The
    scanner accepts a plain subset of XML in one pass without recursion:
    - at most maxElements elements and CDATA sections; elements with ASCII names and quoted
      attribute values, nested at most maxDepth deep, with at most maxAttributesPerElement
      attributes each;
    - at most maxDistinctNames different tag and attribute names in the whole text, none longer than
      maxNameBytes;
    - text, comments and CDATA sections, and processing instructions outside the root element; their
      content never opens an element;
    - the five predefined entity references and numeric references to characters other than zero,
      surrogates and values above U+10FFFF, at most maxReferences in all and at most
      maxReferencesPerValue in one attribute value.
    It refuses everything else: any document type declaration or other "<!" markup, any other entity
    reference, a close tag with no open element, an unterminated construct. Anything the scanner
    accepts, the parser reads with the same structure, in time linear in the text's length, and the
    limits on elements and references bound the parser's work per element and per reference. */
class XmlSafetyScanner
{
public:
    /** The most distinct names any limits may allow; the scanner keeps them without allocating. */
    static constexpr int maxTrackedNames = 64;

    /** What the scanner lets through. */
    struct Limits
    {
        int maxDepth = 32;
        int maxElements = 1024;
        int maxAttributesPerElement = 8;
        int maxReferences = 256;
        int maxReferencesPerValue = 16;
        int maxDistinctNames = 32; // at most maxTrackedNames
        int maxNameBytes = 64;
    };

    /** True when the text may be parsed. Linear in the text's length; allocates nothing. */
    static bool isSafe (const juce::String& text, const Limits& limits);

private:
    struct Name
    {
        const char* start = nullptr;
        int length = 0;
    };

    XmlSafetyScanner (juce::String::CharPointerType start, const Limits& limitsToUse);

    bool scanDocument();
    bool skipStartTag (bool& opensElement);
    bool skipName();
    bool skipWhitespace();
    bool skipQuotedValue();
    bool skipReference();
    bool skipNumericReference();
    bool skipPast (const char* terminator);
    bool startsWith (const char* prefix) const;
    bool noteName (const char* start, int length);

    juce::String::CharPointerType position;
    Limits limits;
    std::array<Name, maxTrackedNames> names{};
    int numNames = 0, numElements = 0, numReferences = 0;
};
