#include "processor/SavedStateReader.h"

#include "processor/NumberText.h"
#include "processor/XmlSafetyScanner.h"

namespace
{
// The framework's binary XML wrapper: "VC2!" read as a little-endian integer.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int headerBytes = 8;
const juce::Identifier entryType ("PARAM");
const juce::Identifier idAttribute ("id");
const juce::Identifier valueAttribute ("value");
} // namespace

juce::ValueTree SavedStateReader::read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters)
{
    const auto text = extractText (data, sizeInBytes);
    if (text.isEmpty() || !XmlSafetyScanner::isSafe (text, xmlLimits))
        return {};

    const auto xml = juce::XmlDocument::parse (text);
    if (xml == nullptr || !xml->hasTagName (parameters.state.getType().toString()))
        return {};

    return toParameterTree (*xml, parameters);
}

juce::String SavedStateReader::extractText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || sizeInBytes > maxBlobBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return {};

    // A length beyond the data present is cut to what is there, and a cut may split the last
    // character. Text iterators step over a whole multi-byte sequence at once, so only valid UTF-8
    // may become a string: otherwise scanning and parsing would run past its end.
    const auto* text = bytes + headerBytes;
    const auto length = completeCharactersLength (text, juce::jmin (storedLength, sizeInBytes - headerBytes));
    if (!juce::CharPointer_UTF8::isValidString (text, length))
        return {};
    return juce::String::fromUTF8 (text, length);
}

int SavedStateReader::completeCharactersLength (const char* text, int length)
{
    // The last character's lead byte lies at most three continuation bytes back; a byte that cannot
    // lead a sequence is left for the validity check to refuse.
    for (int back = 1; back <= juce::jmin (4, length); ++back)
    {
        const auto byte = (juce::uint8) text[length - back];
        if ((byte & 0xc0) == 0x80)
            continue;
        const auto sequenceBytes = byte >= 0xf8 ? 1 : byte >= 0xf0 ? 4
                                                  : byte >= 0xe0   ? 3
                                                  : byte >= 0xc0   ? 2
                                                                   : 1;
        return sequenceBytes > back ? length - back : length;
    }
    return length;
}

juce::ValueTree SavedStateReader::toParameterTree (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters)
{
    const auto currentValue = [&parameters] (const juce::String& id)
    { return juce::var (parameters.getRawParameterValue (id)->load()); };

    // Stored entries keep their order, so that restoring and saving again gives back the same bytes.
    // When an ID appears twice the later entry wins, as it would when installed as it stands.
    const auto lastEntries = lastEntryPerId (root);
    juce::ValueTree tree (parameters.state.getType());
    juce::StringArray restoredIds;
    for (const auto* stored : root.getChildIterator())
    {
        const auto id = stored->getStringAttribute (idAttribute);
        if (parameters.getParameter (id) == nullptr || lastEntries.at (id) != stored)
            continue;

        juce::ValueTree entry (entryType);
        entry.setProperty (idAttribute, id, nullptr);
        if (stored->hasAttribute (valueAttribute))
            entry.setProperty (valueAttribute, storedValue (stored->getStringAttribute (valueAttribute), id, parameters), nullptr);
        tree.appendChild (entry, nullptr);
        restoredIds.add (id);
    }

    // Parameters the blob does not mention keep their values, appended in the parameter state's own
    // (alphabetical) order.
    juce::StringArray missingIds;
    for (const auto* parameter : parameters.processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            if (!restoredIds.contains (ranged->paramID))
                missingIds.add (ranged->paramID);
    missingIds.sort (false);

    for (const auto& id : missingIds)
        tree.appendChild (juce::ValueTree (entryType, {{idAttribute, id}, {valueAttribute, currentValue (id)}}), nullptr);
    return tree;
}

juce::var SavedStateReader::storedValue (const juce::String& text, const juce::String& id, const juce::AudioProcessorValueTreeState& parameters)
{
    // The value goes in as a number, already inside the parameter's range: as text it would reach
    // the framework's own number reader, whose exponents wrap around.
    const auto value = NumberText::parseFinite (text);
    if (!value)
        return parameters.getRawParameterValue (id)->load();
    const auto& range = parameters.getParameter (id)->getNormalisableRange();
    return juce::jlimit ((double) range.start, (double) range.end, *value);
}

std::map<juce::String, const juce::XmlElement*> SavedStateReader::lastEntryPerId (const juce::XmlElement& root)
{
    // One pass, so that a blob of many repeated entries costs no more than its length.
    std::map<juce::String, const juce::XmlElement*> lastEntries;
    for (const auto* stored : root.getChildIterator())
        lastEntries[stored->getStringAttribute (idAttribute)] = stored;
    return lastEntries;
}
