#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** Turns a saved state blob into a parameter tree that is safe to install.

    Hosts and hand-edited files deliver arbitrary bytes. The reader accepts only the binary XML
    wrapper (magic, positive length, valid UTF-8 text) holding the parameter state's root element. A
    stored length beyond the data is cut to the data, dropping a character the cut splits. The
    reader never reads past sizeInBytes, and hands the parser only text that XmlSafetyScanner accepts: no document type
    declaration, no entity other than the predefined and numeric ones, and no nesting deeper than any
    real state, so that parsing can neither exhaust the stack nor reach outside the blob. The tree it builds
    holds exactly one entry per parameter, stored entries first in their stored order:
    - a stored finite value is kept as written (the parameter clamps it to its range);
    - a stored entry without a value restores the parameter's default;
    - a missing entry, or a value that is not a finite number, keeps the parameter's current value.
    Entries for unknown IDs and any other content are dropped. */
class SavedStateReader
{
public:
    /** The tree to install with replaceState, or an invalid tree when the blob is malformed.
        Message thread; reads the current values atomically. */
    static juce::ValueTree read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters);

    /** Deepest element nesting accepted; a real state nests two levels. */
    static constexpr int maxNestingDepth = 32;

private:
    static juce::String extractText (const void* data, int sizeInBytes);
    static int completeCharactersLength (const char* text, int length);
    static juce::ValueTree toParameterTree (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters);
    static std::map<juce::String, const juce::XmlElement*> lastEntryPerId (const juce::XmlElement& root);
};
