#include "processor/XmlSafetyScanner.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* name;
    juce::String text;
    bool safe;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

constexpr int depthLimit = 4;

const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
} // namespace

struct XmlSafetyScannerTest : ::testing::TestWithParam<Case>
{
};

// What the framework writes and what a careful hand edit adds is accepted; everything that could
// make the parser recurse deeper than the limit, expand a declared entity or desynchronise from the
// scanner is refused.
TEST_P (XmlSafetyScannerTest, AcceptsPlainXmlAndRefusesWhatTheParserCannotBeTrustedWith)
{
    EXPECT_EQ (XmlSafetyScanner::isSafe (GetParam().text, depthLimit), GetParam().safe) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, XmlSafetyScannerTest,
    ::testing::Values (
        Case { "savedState", declaration + "<PARAMETERS><PARAM id=\"width\" value=\"0.5\"/><PARAM id=\"depth\" value=\"1\"/></PARAMETERS>", true },
        Case { "singleQuotesAndSpaces", "<P a = 'x' b=\"y\" >\n\t<Q c='1' />\r\n</P >", true },
        Case { "predefinedAndNumericReferences", "<P a=\"&amp;&lt;&gt;&quot;&apos;&#9;&#x41;&#1114111;\">&amp;&#x10FFFF;</P>", true },
        Case { "markupInsideQuotesCommentsCdataAndInstructions", "<?pi <a><a><a><a><a>?><a b=\"/><a><a><a><a><a>\"><!-- <a><a><a><a><a> --><![CDATA[<a><a><a><a><a>]]></a><?pi?>", true },
        Case { "instructionInsideAnElement", "<P><?pi?>text</P>", false },
        Case { "referencesInsideCommentsAndCdataAreText", "<P><!-- &bogus; --><![CDATA[&bogus;]]></P>", true },
        Case { "depthAtTheLimit", "<a><a><a><a/><a></a></a></a></a>", true },
        Case { "depthBeyondTheLimit", "<a><a><a><a><a></a></a></a></a></a>", false },
        Case { "selfClosingNeverOpens", "<a>" + juce::String::repeatedString ("<b/>", 1000) + "</a>", true },
        Case { "slashGreaterInTextDoesNotClose", "<a>/><a>/><a>/><a>/><a>/>", false },
        Case { "slashGreaterInAttributeDoesNotClose", "<a b=\"/>\"><a b=\"/>\"><a b=\"/>\"><a b=\"/>\"><a b=\"/>\">", false },
        Case { "documentType", "<!DOCTYPE P [<!ENTITY a \"&#x61;\">]><P>&a;</P>", false },
        Case { "documentTypeAfterTheRoot", "<P/><!DOCTYPE P>", false },
        Case { "otherDeclaration", "<P><!ELEMENT x ANY></P>", false },
        Case { "undeclaredEntity", "<P>&a;</P>", false },
        Case { "entityInAttribute", "<P a=\"&xxe;\"/>", false },
        Case { "uppercasePredefinedEntity", "<P>&AMP;</P>", false },
        Case { "ampersandWithoutSemicolon", "<P>&amp</P>", false },
        Case { "numericReferenceAtTheEnd", "<P>&#x41", false },
        Case { "emptyNumericReference", "<P>&#;&#x;</P>", false },
        Case { "referenceToZero", "<P>&#0;</P>", false },
        Case { "referenceToSurrogate", "<P>&#xD800;</P>", false },
        Case { "referenceBeyondUnicode", "<P>&#x110000;</P>", false },
        Case { "referenceWithTooManyDigits", "<P>&#x0000000041;</P>", false },
        Case { "closeWithoutOpen", "</a><a><a><a><a><a>", false },
        Case { "spaceBeforeTagName", "< a>", false },
        Case { "unquotedAttribute", "<a b=c>", false },
        Case { "attributeWithoutSpace", "<a b=\"1\"c=\"2\"/>", false },
        Case { "commentInsideTag", "<a <!-- > --> b=\"1\"/>", false },
        Case { "unterminatedComment", "<P><!-- ", false },
        Case { "unterminatedCdata", "<P><![CDATA[ ", false },
        Case { "unterminatedInstruction", "<P><? ", false },
        Case { "unterminatedQuote", "<P a=\"", false },
        Case { "unterminatedTag", "<P a=\"1\"", false },
        Case { "nonAsciiName", juce::String::fromUTF8 ("<P\xc3\xa9/>"), false }),
    [] (const ::testing::TestParamInfo<Case>& c) { return std::string (c.param.name); });
