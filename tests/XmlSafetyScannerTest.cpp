/*
 * Checks XmlSafetyScanner::isSafe against a table of XML snippets, each paired with the verdict
 * expected under one fixed set of limits. Each Case runs as its own parameterised test and is
 * named by its name field. The helper functions build documents that sit exactly at a limit or one
 * past it, so each limit is tested on both sides of its boundary.
 */
#include "processor/XmlSafetyScanner.h"

#include <gtest/gtest.h>

namespace
{
// One table row. The name becomes the gtest test name, so it must be unique and use only letters,
// digits and underscores.
struct Case
{
    const char* name;
    juce::String text;
    bool safe;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a parameter, so
// failure reports show the case name rather than the object's raw bytes.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

// A shallow depth limit keeps the nesting cases short; the other limits are the saved state's own.
constexpr XmlSafetyScanner::Limits limits{4, 1024, 8, 256, 16, 32, 64};

// Only the savedState case uses this, so a declaration ahead of the root is shown to be accepted.
const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// An element with `count` attributes named a0, a1, ...
juce::String withAttributes (int count)
{
    // For example, withAttributes (8) yields <P a0="1" ... a7="1"/>, which has exactly eight
    // attributes.
    juce::String element = "<P";
    for (int i = 0; i < count; ++i)
        element << " a" << i << "=\"1\"";
    return element + "/>";
}

// A root, with the given attributes, holding elements of `count` - 1 further tag names.
juce::String withDistinctNames (int count, const juce::String& rootAttributes = {})
{
    // Counting P as the first name, withDistinctNames (32) uses P and n1 to n31, which is 32
    // names. With attributes a and b, withDistinctNames (31) uses P and n1 to n30 plus a and b,
    // which is 33 names.
    juce::String document = "<P" + rootAttributes + ">";
    for (int i = 1; i < count; ++i)
        document << "<n" << i << "/>";
    return document + "</P>";
}

// Puts count references into a single attribute value. In the table, 16 is accepted and 17 is
// refused.
juce::String valueWithReferences (int count)
{
    return "<P a=\"" + juce::String::repeatedString ("x&amp;", count) + "\"/>";
}
} // namespace

// The fixture has no members; it exists only to carry Case as the parameter type.
struct XmlSafetyScannerTest : ::testing::TestWithParam<Case>
{
};

// What the framework writes and what a careful hand edit adds is accepted; everything that could
// make the parser recurse deeper than the limit, expand a declared entity or desynchronise from the
// scanner is refused.
TEST_P (XmlSafetyScannerTest, AcceptsPlainXmlAndRefusesWhatTheParserCannotBeTrustedWith)
{
    // Streaming the text means a failure shows the exact input along with the mismatched verdict.
    EXPECT_EQ (XmlSafetyScanner::isSafe (GetParam().text, limits), GetParam().safe) << GetParam().text;
}

// The counts in the table are off by one at each boundary. elementsBeyondTheLimit has P plus 1024
// children, which is 1025 elements. cdataSectionsCountAsElements has P plus 512 pairs, which is
// 1025 items. referencesBeyondTheLimit has one reference in the attribute and 256 in the text,
// which is 257 references.
INSTANTIATE_TEST_SUITE_P (
    Cases, XmlSafetyScannerTest,
    ::testing::Values (
        Case{"savedState", declaration + "<PARAMETERS><PARAM id=\"width\" value=\"0.5\"/><PARAM id=\"depth\" value=\"1\"/></PARAMETERS>", true},
        Case{"singleQuotesAndSpaces", "<P a = 'x' b=\"y\" >\n\t<Q c='1' />\r\n</P >", true},
        Case{"predefinedAndNumericReferences", "<P a=\"&amp;&lt;&gt;&quot;&apos;&#9;&#x41;&#1114111;\">&amp;&#x10FFFF;</P>", true},
        Case{"markupInsideQuotesCommentsCdataAndInstructions", "<?pi <a><a><a><a><a>?><a b=\"/><a><a><a><a><a>\"><!-- <a><a><a><a><a> --><![CDATA[<a><a><a><a><a>]]></a><?pi?>", true},
        Case{"instructionInsideAnElement", "<P><?pi?>text</P>", false},
        Case{"referencesInsideCommentsAndCdataAreText", "<P><!-- &bogus; --><![CDATA[&bogus;]]></P>", true},
        Case{"depthAtTheLimit", "<a><a><a><a/><a></a></a></a></a>", true},
        Case{"depthBeyondTheLimit", "<a><a><a><a><a></a></a></a></a></a>", false},
        Case{"selfClosingNeverOpens", "<a>" + juce::String::repeatedString ("<b/>", 1000) + "</a>", true},
        Case{"slashGreaterInTextDoesNotClose", "<a>/><a>/><a>/><a>/><a>/>", false},
        Case{"slashGreaterInAttributeDoesNotClose", "<a b=\"/>\"><a b=\"/>\"><a b=\"/>\"><a b=\"/>\"><a b=\"/>\">", false},
        Case{"documentType", "<!DOCTYPE P [<!ENTITY a \"&#x61;\">]><P>&a;</P>", false},
        Case{"documentTypeAfterTheRoot", "<P/><!DOCTYPE P>", false},
        Case{"otherDeclaration", "<P><!ELEMENT x ANY></P>", false},
        Case{"undeclaredEntity", "<P>&a;</P>", false},
        Case{"entityInAttribute", "<P a=\"&xxe;\"/>", false},
        Case{"uppercasePredefinedEntity", "<P>&AMP;</P>", false},
        Case{"ampersandWithoutSemicolon", "<P>&amp</P>", false},
        Case{"numericReferenceAtTheEnd", "<P>&#x41", false},
        Case{"emptyNumericReference", "<P>&#;&#x;</P>", false},
        Case{"referenceToZero", "<P>&#0;</P>", false},
        Case{"referenceToSurrogate", "<P>&#xD800;</P>", false},
        Case{"referenceBeyondUnicode", "<P>&#x110000;</P>", false},
        Case{"referenceWithTooManyDigits", "<P>&#x0000000041;</P>", false},
        Case{"closeWithoutOpen", "</a><a><a><a><a><a>", false},
        Case{"spaceBeforeTagName", "< a>", false},
        Case{"unquotedAttribute", "<a b=c>", false},
        Case{"attributeWithoutSpace", "<a b=\"1\"c=\"2\"/>", false},
        Case{"commentInsideTag", "<a <!-- > --> b=\"1\"/>", false},
        Case{"unterminatedComment", "<P><!-- ", false},
        Case{"unterminatedCdata", "<P><![CDATA[ ", false},
        Case{"unterminatedInstruction", "<P><? ", false},
        Case{"unterminatedQuote", "<P a=\"", false},
        Case{"unterminatedTag", "<P a=\"1\"", false},
        Case{"nonAsciiName", juce::String::fromUTF8 ("<P\xc3\xa9/>"), false},
        Case{"attributesAtTheLimit", withAttributes (8), true},
        Case{"attributesBeyondTheLimit", withAttributes (9), false},
        Case{"referencesInAValueAtTheLimit", valueWithReferences (16), true},
        Case{"referencesInAValueBeyondTheLimit", valueWithReferences (17), false},
        Case{"referencesAtTheLimit", "<P>" + juce::String::repeatedString ("&amp;", 256) + "</P>", true},
        Case{"referencesBeyondTheLimit", "<P a=\"&lt;\">" + juce::String::repeatedString ("&amp;", 256) + "</P>", false},
        Case{"elementsAtTheLimit", "<P>" + juce::String::repeatedString ("<n/>", 1023) + "</P>", true},
        Case{"elementsBeyondTheLimit", "<P>" + juce::String::repeatedString ("<n/>", 1024) + "</P>", false},
        Case{"cdataSectionsCountAsElements", "<P>" + juce::String::repeatedString ("<n/><![CDATA[x]]>", 512) + "</P>", false},
        Case{"distinctNamesAtTheLimit", withDistinctNames (32), true},
        Case{"distinctNamesBeyondTheLimit", withDistinctNames (33), false},
        Case{"repeatedNamesCountOnce", "<P>" + juce::String::repeatedString ("<n a=\"1\" b=\"2\"/>", 1000) + "</P>", true},
        Case{"attributeNamesCountWithTagNames", withDistinctNames (31, " a=\"1\" b=\"2\""), false},
        Case{"nameAtTheLengthLimit", "<" + juce::String::repeatedString ("n", 64) + "/>", true},
        Case{"nameBeyondTheLengthLimit", "<P " + juce::String::repeatedString ("n", 65) + "=\"1\"/>", false}),
    [] (const ::testing::TestParamInfo<Case>& c)
    { return std::string (c.param.name); });
