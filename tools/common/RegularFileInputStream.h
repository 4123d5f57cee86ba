#pragma once

#include <juce_core/juce_core.h>

/** Reads a regular file, and nothing else: a folder, a FIFO, a device such as /dev/zero or a socket
    is refused before a single byte is read, so that no input can block the reader for ever or never
    end. Opening never blocks (a FIFO without a writer included). Sizes and positions are 64-bit
    throughout. */
class RegularFileInputStream : public juce::InputStream
{
public:
    /** Opens the file. Check getStatus() before reading. */
    explicit RegularFileInputStream (const juce::File& file);
    ~RegularFileInputStream() override;

    /** Why the file cannot be read, e.g. "no such file", "it is a folder", "it is not a regular
        file"; ok once it is open. */
    juce::Result getStatus() const { return status; }

    /** Reads the whole file into `destination`, or fails without reading when it holds more than
        `maxBytes`. */
    juce::Result readAll (juce::MemoryBlock& destination, juce::int64 maxBytes);

    /** The size of the file when it was opened. */
    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    int descriptor = -1;
    juce::int64 totalLength = 0, position = 0;
    juce::Result status = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
