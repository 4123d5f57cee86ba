#include "processor/PluginProcessor.h"
#include "processor/SavedStateReader.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace
{
juce::MemoryBlock stateOf (CorvaneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Wraps bytes in the binary header exactly as the framework writes it.
juce::MemoryBlock blobFromBytes (const std::string& bytes, std::optional<int> storedLength = {})
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (storedLength.value_or ((int) bytes.size()));
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock blobFromXmlText (const juce::String& xml, std::optional<int> storedLength = {})
{
    return blobFromBytes (xml.toStdString(), storedLength);
}

juce::String paramXml (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Runs a check on a thread with a 256 KB stack: any parsing that recurses once per byte or element
// of hostile input overflows it and fails the test instead of passing on a roomy main stack.
void onSmallStack (std::function<void()> check)
{
    struct SmallStackThread : juce::Thread
    {
        explicit SmallStackThread (std::function<void()> c)
            : juce::Thread ("small stack", 256 * 1024), body (std::move (c)) {}
        void run() override { body(); }
        std::function<void()> body;
    };
    SmallStackThread thread (std::move (check));
    ASSERT_TRUE (thread.startThread());
    thread.waitForThreadToExit (-1);
}

// Hands bytes to the processor from the very end of a readable page followed by an unreadable one,
// as a host's buffer may lie: a single byte read past the end faults.
class GuardedBuffer
{
public:
    explicit GuardedBuffer (const juce::MemoryBlock& bytes)
        : pageBytes ((size_t) sysconf (_SC_PAGESIZE)), pages (mmap (nullptr, 2 * pageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        jassert (bytes.getSize() <= pageBytes);
        mprotect (static_cast<char*> (pages) + pageBytes, pageBytes, PROT_NONE);
        data = static_cast<char*> (pages) + pageBytes - bytes.getSize();
        bytes.copyTo (data, 0, bytes.getSize());
    }
    ~GuardedBuffer() { munmap (pages, 2 * pageBytes); }
    const void* get() const { return data; }

private:
    size_t pageBytes;
    void* pages;
    char* data = nullptr;
};

float raw (CorvaneAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

void randomiseAll (CorvaneAudioProcessor& p, juce::Random& random)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

// Every parameter holds a finite value inside its own range.
void expectSane (CorvaneAudioProcessor& p)
{
    for (auto* parameter : p.parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto value = p.parameters.getRawParameterValue (ranged->paramID)->load();
        ASSERT_TRUE (std::isfinite (value)) << ranged->paramID;
        ASSERT_GE (value, ranged->getNormalisableRange().start) << ranged->paramID;
        ASSERT_LE (value, ranged->getNormalisableRange().end) << ranged->paramID;
    }
}
} // namespace

TEST (ProcessorStateTest, FreshBlobHasTheFrameworkLayoutAndEveryDefault)
{
    CorvaneAudioProcessor processor;
    const auto blob = stateOf (processor);
    const auto* bytes = static_cast<const char*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.substring (0, 80);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 43);
    for (auto* param : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        auto* child = xml->getChildByAttribute ("id", ranged->paramID);
        ASSERT_NE (child, nullptr) << ranged->paramID;
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), ranged->convertFrom0to1 (ranged->getDefaultValue()));
    }
}

TEST (ProcessorStateTest, SaveChangeRestoreBringsBackEveryValueByteExact)
{
    juce::Random random (42);
    CorvaneAudioProcessor processor;
    randomiseAll (processor, random);
    const auto saved = stateOf (processor);

    randomiseAll (processor, random);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateOf (processor), saved);

    CorvaneAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateOf (other), saved);
}

// A state saved before the zero-latency switch existed has no entry for it: a fresh instance plays
// it with the switch off and the latency the state's quality needs.
TEST (ProcessorStateTest, StateFromBeforeTheZeroLatencySwitchLoadsWithItOff)
{
    CorvaneAudioProcessor older;
    older.setParameterRawValue ("resonanceAmount", 0.6f);
    older.setParameterRawValue ("quality", 1.0f);
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (older).getData(), (int) stateOf (older).getSize());
    ASSERT_NE (xml, nullptr);
    xml->removeChildElement (xml->getChildByAttribute ("id", "zeroLatency"), true);
    ASSERT_EQ (xml->getNumChildElements(), 42);
    juce::MemoryBlock oldBlob;
    juce::AudioProcessor::copyXmlToBinary (*xml, oldBlob);

    CorvaneAudioProcessor restored;
    restored.setStateInformation (oldBlob.getData(), (int) oldBlob.getSize());
    EXPECT_EQ (raw (restored, "zeroLatency"), 0.0f);
    EXPECT_EQ (raw (restored, "resonanceAmount"), 0.6f);
    restored.prepareToPlay (48000.0, 512);
    EXPECT_EQ (restored.getLatencySamples(), 2048);
}

// A host reads back exactly the state's normalised values, whatever it set before: 0 or 1 for a
// switch (a switch left at 0.36 by the host is already off, and must also read 0), the choice's
// position for a choice.
TEST (ProcessorStateTest, RestoreSetsEveryNormalisedValueExactly)
{
    juce::Random random (7);
    for (int round = 0; round < 20; ++round)
    {
        CorvaneAudioProcessor processor;
        randomiseAll (processor, random);
        const auto saved = stateOf (processor);
        // What the state holds, as the host's normalised values.
        std::vector<float> expected;
        for (auto* parameter : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            expected.push_back (ranged->convertTo0to1 (processor.parameters.getRawParameterValue (ranged->paramID)->load()));
        }

        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        processor.setStateInformation (saved.getData(), (int) saved.getSize());

        for (auto* parameter : processor.getParameters())
            EXPECT_EQ (parameter->getValue(), expected[(size_t) parameter->getParameterIndex()])
                << parameter->getName (100) << ", round " << round;
    }
}

TEST (ProcessorStateTest, RootTagIsMatchedIgnoringCase)
{
    CorvaneAudioProcessor processor;
    const auto lower = blobFromXmlText ("<parameters>" + paramXml ("width", "0.9") + "</parameters>");
    processor.setStateInformation (lower.getData(), (int) lower.getSize());
    EXPECT_FLOAT_EQ (raw (processor, "width"), 0.9f);

    const auto other = blobFromXmlText ("<SETTINGS>" + paramXml ("width", "0.1") + "</SETTINGS>");
    processor.setStateInformation (other.getData(), (int) other.getSize());
    EXPECT_FLOAT_EQ (raw (processor, "width"), 0.9f);
}

// Missing entries keep their values, unknown IDs do nothing, out-of-range values clamp, a number
// with an exponent too long for any reader saturates instead of wrapping around, and a value that is
// not a finite number is treated like a missing entry.
TEST (ProcessorStateTest, PartialUnknownOutOfRangeAndNonFiniteValues)
{
    CorvaneAudioProcessor processor;
    processor.setParameterRawValue ("depth", 0.8f);
    processor.setParameterRawValue ("motion", 0.9f);
    processor.setParameterRawValue ("monoSafety", 0.1f);

    juce::String body;
    body << paramXml ("width", "0.25") << paramXml ("noSuchParameter", "3") << paramXml ("lowMono", "5000")
         << paramXml ("outputTrim", "-99") << paramXml ("depth", "nan") << paramXml ("motion", "inf")
         << paramXml ("monoSafety", "garbage") << paramXml ("bodyWidth", "1e999") << paramXml ("presenceWidth", "")
         << paramXml ("transientProtect", "-inf") << paramXml ("resonanceAmount", "5e4294967295")
         << paramXml ("harshnessAmount", "1e2147483648") << paramXml ("resonanceSensitivity", "-1e2147483648")
         << paramXml ("resonanceSharpness", "1e-4294967295");
    const auto blob = blobFromXmlText ("<PARAMETERS>" + body + "</PARAMETERS>");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (raw (processor, "width"), 0.25f);
    EXPECT_FLOAT_EQ (raw (processor, "lowMono"), 600.0f);
    EXPECT_FLOAT_EQ (raw (processor, "outputTrim"), -18.0f);
    EXPECT_FLOAT_EQ (raw (processor, "depth"), 0.8f);
    EXPECT_FLOAT_EQ (raw (processor, "motion"), 0.9f);
    EXPECT_FLOAT_EQ (raw (processor, "monoSafety"), 0.1f);
    EXPECT_FLOAT_EQ (raw (processor, "bodyWidth"), processor.parameters.getParameterRange ("bodyWidth").end);
    EXPECT_FLOAT_EQ (raw (processor, "presenceWidth"), 0.7f);
    EXPECT_FLOAT_EQ (raw (processor, "transientProtect"), 0.6f);
    EXPECT_FLOAT_EQ (raw (processor, "resonanceAmount"), processor.parameters.getParameterRange ("resonanceAmount").end);
    EXPECT_FLOAT_EQ (raw (processor, "harshnessAmount"), processor.parameters.getParameterRange ("harshnessAmount").end);
    EXPECT_FLOAT_EQ (raw (processor, "resonanceSensitivity"), processor.parameters.getParameterRange ("resonanceSensitivity").start);
    EXPECT_FLOAT_EQ (raw (processor, "resonanceSharpness"), processor.parameters.getParameterRange ("resonanceSharpness").snapToLegalValue (0.0f));
    expectSane (processor);

    // A restored state with missing entries still saves all 43.
    const auto resaved = juce::AudioProcessor::getXmlFromBinary (stateOf (processor).getData(), (int) stateOf (processor).getSize());
    ASSERT_NE (resaved, nullptr);
    EXPECT_EQ (resaved->getNumChildElements(), 43);
}

// Each blob is refused as a whole, on a small stack: malformed wrappers, broken XML, document type
// declarations with their entities, content the parser would loop on for ever, and nesting deep
// enough to exhaust the parser's recursion,
// including nesting the old scan missed behind "/>" in text, attributes, comments, CDATA and
// processing instructions.
TEST (ProcessorStateTest, MalformedAndHostileBlobsChangeNothing)
{
    CorvaneAudioProcessor processor;
    processor.setParameterRawValue ("width", 0.33f);
    const auto before = stateOf (processor);
    const auto good = blobFromXmlText ("<PARAMETERS>" + paramXml ("width", "0.9") + "</PARAMETERS>");

    auto withMagic = [&] (juce::uint32 magic)
    { auto b = good; *static_cast<juce::uint32*> (b.getData()) = juce::ByteOrder::swapIfBigEndian (magic); return b; };
    const auto deep = juce::String::repeatedString ("<a>", 200000);
    const auto deepBehind = [] (const char* hider)
    { return "<PARAMETERS>" + juce::String::repeatedString (hider, 200000) + "</PARAMETERS>"; };

    const std::vector<juce::MemoryBlock> blobs{
        {},
        juce::MemoryBlock (good.getData(), 8),
        withMagic (0x12345678),
        blobFromXmlText ("<PARAMETERS>" + paramXml ("width", "0.9") + "</PARAMETERS>", 0),
        blobFromXmlText ("<PARAMETERS>" + paramXml ("width", "0.9") + "</PARAMETERS>", -5),
        blobFromXmlText ("<PARAMETERS><PARAM id=\"width\" value=\"0.9\"</PARAMETERS>"),
        blobFromXmlText ("not xml at all"),
        blobFromXmlText ("<PARAMETERS>" + deep),
        blobFromXmlText ("<PARAMETERS>" + deep + paramXml ("width", "0.9") + "</PARAMETERS>"),
        blobFromXmlText ("<!DOCTYPE P [<!ENTITY a \"&xa;\">]><PARAMETERS>&a;</PARAMETERS>"),
        blobFromXmlText ("<!DOCTYPE P [<!ENTITY a \"&#x61;\">]><PARAMETERS>" + paramXml ("width", "0.9") + "</PARAMETERS>"),
        blobFromXmlText ("<!DOCTYPE P SYSTEM \"/etc/passwd\"><PARAMETERS><PARAM id=\"width\" value=\"&x;\"/></PARAMETERS>"),
        blobFromXmlText ("<PARAMETERS><PARAM id=\"width\" value=\"&w;\"/></PARAMETERS>"),
        blobFromBytes ("<PARAMETERS>\xe2\x82<PARAM id=\"width\" value=\"0.9\"/></PARAMETERS>"),
        blobFromBytes ("<PARAMETERS><PARAM id=\"width\" value=\"0.9\"/></PARAMETERS>\xff"),
        blobFromXmlText (deepBehind ("<a>/>")),
        blobFromXmlText (deepBehind ("<a b=\"/>\">")),
        blobFromXmlText (deepBehind ("<a><!-- /> -->")),
        blobFromXmlText (deepBehind ("<a><![CDATA[/>]]>")),
        blobFromXmlText (deepBehind ("<a><?pi />?>")),
        blobFromXmlText ("<PARAMETERS>" + paramXml ("width", "0.9") + "<?pi?>text</PARAMETERS>"),
    };
    onSmallStack ([&]
                  {
        for (size_t i = 0; i < blobs.size(); ++i)
        {
            processor.setStateInformation (blobs[i].getData(), (int) blobs[i].getSize());
            EXPECT_EQ (stateOf (processor), before) << "blob " << i;
        }
        processor.setStateInformation (nullptr, 100);
        EXPECT_EQ (stateOf (processor), before); });
}

// A stored length beyond the data is cut to the data, and the text ends exactly where the host's
// buffer ends, even when the cut splits a multi-byte character.
TEST (ProcessorStateTest, NothingIsReadPastTheHostsBuffer)
{
    for (const auto* tail : {"", "\xc3", "\xe2\x82", "\xf0\x9f\x8e"})
    {
        CorvaneAudioProcessor processor;
        auto blob = blobFromXmlText ("<PARAMETERS>" + paramXml ("width", "0.9") + "</PARAMETERS>", 0x7fffffff);
        blob.setSize (blob.getSize() - 1); // no terminating zero
        blob.append (tail, std::strlen (tail));
        const GuardedBuffer guarded (blob);
        processor.setStateInformation (guarded.get(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (raw (processor, "width"), 0.9f) << "tail of " << std::strlen (tail) << " bytes";
    }
}

// An ID stored more than once takes its last value, and a blob of as many repeated entries as the
// reader accepts restores as quickly as its length allows: no work per pair of entries.
TEST (ProcessorStateTest, RepeatedEntriesTakeTheLastValue)
{
    CorvaneAudioProcessor processor;
    const auto pairs = (SavedStateReader::xmlLimits.maxElements - 1) / 2 - 1;
    const auto blob = blobFromXmlText ("<PARAMETERS>" + juce::String::repeatedString (paramXml ("width", "0.1") + paramXml ("depth", "0.2"), pairs) + paramXml ("width", "0.9") + paramXml ("depth", "0.4") + "</PARAMETERS>");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (raw (processor, "width"), 0.9f);
    EXPECT_FLOAT_EQ (raw (processor, "depth"), 0.4f);
}

TEST (ProcessorStateTest, StoredLengthBeyondTheDataIsCutToTheData)
{
    CorvaneAudioProcessor processor;
    const auto blob = blobFromXmlText ("<PARAMETERS>" + paramXml ("width", "0.9") + "</PARAMETERS>", 0x7fffffff);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (raw (processor, "width"), 0.9f);
}

// Thousands of random and mutated blobs: every one leaves every parameter finite and in range, and
// the processor keeps saving and restoring.
TEST (ProcessorStateTest, RandomAndMutatedBlobsNeverCorruptTheState)
{
    juce::Random random (1234);
    CorvaneAudioProcessor source;
    randomiseAll (source, random);
    const auto valid = stateOf (source);

    CorvaneAudioProcessor processor;
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock blob = valid;
        auto* bytes = static_cast<juce::uint8*> (blob.getData());
        switch (round % 6)
        {
        case 0:
            blob.setSize ((size_t) random.nextInt ((int) valid.getSize()));
            break; // truncated
        case 1:
            for (int i = 0; i < 1 + random.nextInt (8); ++i)
                bytes[random.nextInt ((int) blob.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));
            break;
        case 2:
            bytes[8 + random.nextInt ((int) blob.getSize() - 9)] = (juce::uint8) random.nextInt (256);
            break;
        case 3:
            *reinterpret_cast<juce::int32*> (bytes + 4) = random.nextInt();
            break;
        case 4:
            blob.setSize ((size_t) random.nextInt (64));
            for (size_t i = 0; i < blob.getSize(); ++i)
                static_cast<juce::uint8*> (blob.getData())[i] = (juce::uint8) random.nextInt (256);
            break;
        default:
        {
            // Splice a random slice of the text elsewhere: broken nesting and attributes.
            auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) valid.getSize() - 9);
            const auto from = random.nextInt (text.length()), len = random.nextInt (200);
            text = text.replaceSection (random.nextInt (text.length()), 0, text.substring (from, from + len));
            blob = blobFromXmlText (text);
            break;
        }
        }
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        expectSane (processor);
        if (HasFatalFailure())
            FAIL() << "round " << round;
    }

    processor.setStateInformation (valid.getData(), (int) valid.getSize());
    EXPECT_EQ (stateOf (processor), valid);
}

// The reader's bounds, end to end: a blob of exactly the size limit restores and one byte more is
// refused, and so is a blob crossing any of the XML limits by one.
TEST (ProcessorStateTest, BlobsWithinTheLimitsRestoreAndBeyondThemAreRefused)
{
    const auto element = [] (const juce::String& attributes)
    { return "<PARAMETERS>" + paramXml ("width", "0.9").replace ("/>", attributes + "/>") + "</PARAMETERS>"; };
    const auto padded = [] (int blobBytes)
    {
        const auto core = "<PARAMETERS>" + paramXml ("width", "0.9");
        return core + juce::String::repeatedString (" ", blobBytes - 9 - core.length() - 13) + "</PARAMETERS>";
    };
    juce::String attributes, names;
    for (int i = 0; i < 6; ++i)
        attributes << " a" << i << "=\"1\"";
    for (int i = 0; i < 28; ++i)
        names << "<n" << i << "/>";

    struct Case
    {
        const char* name;
        juce::String xml;
        bool restores;
    };
    const Case cases[] = {
        {"sizeAtTheLimit", padded (SavedStateReader::maxBlobBytes), true},
        {"sizeBeyondTheLimit", padded (SavedStateReader::maxBlobBytes + 1), false},
        {"eightAttributes", element (attributes), true},
        {"nineAttributes", element (attributes + " b=\"1\""), false},
        {"sixteenReferences", element (" a=\"" + juce::String::repeatedString ("&amp;", 16) + "\""), true},
        {"seventeenReferences", element (" a=\"" + juce::String::repeatedString ("&amp;", 17) + "\""), false},
        {"thirtyTwoNames", element ({}).replace ("</PARAMETERS>", names + "</PARAMETERS>"), true},
        {"thirtyThreeNames", element ({}).replace ("</PARAMETERS>", names + "<m/></PARAMETERS>"), false},
        {"elementsAtTheLimit", element ({}).replace ("</PARAMETERS>", juce::String::repeatedString ("<n0/>", SavedStateReader::xmlLimits.maxElements - 2) + "</PARAMETERS>"), true},
        {"elementsBeyondTheLimit", element ({}).replace ("</PARAMETERS>", juce::String::repeatedString ("<n0/>", SavedStateReader::xmlLimits.maxElements - 1) + "</PARAMETERS>"), false},
        {"256References", element ({}).replace ("</PARAMETERS>", juce::String::repeatedString ("&lt;", 256) + "</PARAMETERS>"), true},
        {"257References", element ({}).replace ("</PARAMETERS>", juce::String::repeatedString ("&lt;", 257) + "</PARAMETERS>"), false},
    };
    for (const auto& c : cases)
    {
        CorvaneAudioProcessor processor;
        processor.setParameterRawValue ("width", 0.33f);
        const auto blob = blobFromXmlText (c.xml);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (raw (processor, "width"), c.restores ? 0.9f : 0.33f) << c.name;
    }
}

// Every shape a hostile preset can take, grown from 64 KB to the size limit, restores or is refused
// in time proportional to its size and within 50 ms (the most elements and references, the longest
// values, text and comments that are accepted included); blobs beyond the limit are refused at once.
// Quadratic work (references copying a growing value, new names entering the framework's sorted
// string pool) would grow 256-fold over the 16-fold growth of size; the check allows 48-fold, and
// each time is the best of five runs, with 5 ms to spare, so that a loaded machine does not fail it.
TEST (ProcessorStateTest, RestoreTimeGrowsLinearlyAndStaysBounded)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool instrumented = true; // sanitizers slow everything down: only the growth counts
#else
    constexpr bool instrumented = false;
#endif
    using Shape = std::function<juce::String (int bytes)>;
    const auto repeated = [] (const juce::String& head, const juce::String& unit, const juce::String& tail)
    {
        return [=] (int bytes)
        { return head + juce::String::repeatedString (unit, (bytes - head.length() - tail.length()) / unit.length()) + tail; };
    };
    const auto numbered = [] (const juce::String& head, const char* before, const char* after, const juce::String& tail)
    {
        return [=] (int bytes)
        {
            juce::MemoryOutputStream text;
            text << head;
            for (int i = 0; (int) text.getDataSize() < bytes - tail.length() - 16; ++i)
                text << before << i << after;
            return text.toString() + tail;
        };
    };
    const auto longValueWithReferences = [] (int bytes)
    {
        const auto run = juce::String::repeatedString ("x", (bytes - 64) / 16 - 5) + "&amp;";
        return "<PARAMETERS><PARAM id=\"width\" value=\"" + juce::String::repeatedString (run, 16) + "\"/></PARAMETERS>";
    };
    // As many elements as are accepted, each with the given start and attributes whose values
    // share out the bytes.
    const auto elements = [] (const juce::String& start, int attributes)
    {
        return [=] (int bytes)
        {
            const auto count = SavedStateReader::xmlLimits.maxElements - 1;
            const auto valueBytes = juce::jmax (1, (bytes / count - start.length() - 2 - 7 * attributes) / attributes);
            juce::String element = start;
            for (int i = 0; i < attributes; ++i)
                element << " a" << i << "=\"" << juce::String::repeatedString ("v", valueBytes) << "\"";
            return "<PARAMETERS>" + juce::String::repeatedString (element + "/>", count) + "</PARAMETERS>";
        };
    };
    const std::pair<const char*, Shape> shapes[] = {
        {"entries", repeated ("<PARAMETERS>", paramXml ("width", "0.5"), "</PARAMETERS>")},
        {"emptyElements", repeated ("<PARAMETERS>", "<P/>", "</PARAMETERS>")},
        {"referencesInText", repeated ("<PARAMETERS>", "&amp;", "</PARAMETERS>")},
        {"longValueWithReferences", longValueWithReferences},
        {"referencesInOneValue", repeated ("<PARAMETERS><PARAM id=\"width\" value=\"", "&amp;", "\"/></PARAMETERS>")},
        {"distinctAttributeNames", numbered ("<PARAMETERS><PARAM", " a", "=\"\"", "/></PARAMETERS>")},
        {"distinctAttributeNamesFewPerElement", numbered ("<PARAMETERS>", "<P a", "=\"\"/>", "</PARAMETERS>")},
        {"distinctTagNames", numbered ("<PARAMETERS>", "<P", "/>", "</PARAMETERS>")},
        {"deepNesting", repeated ("<PARAMETERS>", "<a>", "</PARAMETERS>")},
        {"text", repeated ("<PARAMETERS>" + paramXml ("width", "0.5"), "text ", "</PARAMETERS>")},
        {"comments", repeated ("<PARAMETERS>", "<!-- a comment -->", "</PARAMETERS>")},
        {"cdata", repeated ("<PARAMETERS>" + paramXml ("width", "0.5"), "<![CDATA[x]]>", "</PARAMETERS>")},
        {"longValues", elements ("<P", 1)},
        {"mostAttributes", elements ("<P", 8)},
        {"mostEntries", elements (paramXml ("width", "0.5").upToLastOccurrenceOf ("/>", false, false), 6)},
    };

    CorvaneAudioProcessor processor;
    const auto restoreMilliseconds = [&processor] (const juce::MemoryBlock& blob)
    {
        auto best = std::numeric_limits<double>::max();
        for (int run = 0; run < 5; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            best = std::min (best, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };

    for (const auto& [name, shape] : shapes)
    {
        std::vector<double> times;
        for (auto bytes = 1 << 16; bytes <= SavedStateReader::maxBlobBytes; bytes *= 2)
        {
            times.push_back (restoreMilliseconds (blobFromXmlText (shape (bytes - 9))));
            EXPECT_TRUE (instrumented || times.back() < 50.0) << name << ": " << times.back() << " ms at " << bytes << " bytes";
        }
        EXPECT_LT (times.back(), 48.0 * times.front() + 5.0) << name << ": " << times.front() << " ms at 64 KB, " << times.back() << " ms at 1 MB";

        const auto oversized = blobFromXmlText (shape (16 << 20));
        EXPECT_LT (restoreMilliseconds (oversized), 1.0) << name << " beyond the limit";
        std::cout << name << ", ms at 64 KB to 1 MB:";
        for (const auto time : times)
            std::cout << " " << juce::String (time, 2);
        std::cout << "\n";
    }
    expectSane (processor);
}
