#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/XmlSafetyScanner.h"

#include <map>

/** Turns a saved state blob into a parameter tree that is safe to install.

    Hosts and hand-edited files deliver arbitrary bytes. The reader accepts only the binary XML
    wrapper (magic, positive length, valid UTF-8 text, at most maxBlobBytes in all) holding the
    parameter state's root element. A stored length beyond the data is cut to the data, dropping a
    character the cut splits. The reader never reads past sizeInBytes, and hands the parser only
    text that XmlSafetyScanner accepts within xmlLimits, so that parsing can neither exhaust the
    stack nor reach outside the blob, and takes time linear in the blob's size: any blob, accepted
    or refused, is done with in a few milliseconds. The tree it builds holds exactly one entry per
    parameter, stored entries first in their stored order:
    - a stored finite value is read with NumberText (a long exponent saturates) and clamped to the
      parameter's range;
    - a stored entry without a value restores the parameter's default;
    - a missing entry, or a value that is not a finite number, keeps the parameter's current value.
    Entries for unknown IDs and any other content are dropped. */
class SavedStateReader
{
public:
    /** The tree to install with replaceState, or an invalid tree when the blob is malformed.
        Message thread; reads the current values atomically. */
    static juce::ValueTree read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters);

    /** The largest blob accepted, 1 MiB. A real state is about 3 KB; this leaves room for any hand
        edit while keeping the parse of the largest accepted blob well under 50 ms. */
    static constexpr int maxBlobBytes = 1 << 20;

    /** What the XML may hold. A real state nests two levels, has 43 elements with at most two
        attributes each, no references and four distinct names ("PARAMETERS", "PARAM", "id",
        "value"). */
    static constexpr XmlSafetyScanner::Limits xmlLimits{32, 1024, 8, 256, 16, 32, 64};

private:
    static juce::String extractText (const void* data, int sizeInBytes);
    static int completeCharactersLength (const char* text, int length);
    static juce::ValueTree toParameterTree (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters);
    static juce::var storedValue (const juce::String& text, const juce::String& id, const juce::AudioProcessorValueTreeState& parameters);
    static std::map<juce::String, const juce::XmlElement*> lastEntryPerId (const juce::XmlElement& root);
};
