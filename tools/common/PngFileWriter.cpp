/*
 * Writes an image as a PNG through an AtomicFileOutputStream. encode() checks the image and the
 * stream, runs JUCE's PNG encoder and finishes the stream; write() commits only after encode()
 * succeeds.
 */
#include "tools/common/PngFileWriter.h"

#include "tools/common/AtomicFileOutputStream.h"

juce::Result PngFileWriter::write (const juce::Image& image, const juce::File& file)
{
    AtomicFileOutputStream stream (file);
    if (const auto encoded = encode (image, stream); encoded.failed())
        return encoded;
    return stream.commit();
}

juce::Result PngFileWriter::encode (const juce::Image& image, AtomicFileOutputStream& stream)
{
    if (!image.isValid())
        return juce::Result::fail ("there is no image to save");
    // A stream that already failed, for example on opening, reports its own error before any
    // encoding is tried.
    if (stream.getStatus().failed())
        return stream.getStatus();
    // The encoder ignores failed writes; the stream remembers them and finishWriting() reports them.
    if (!juce::PNGImageFormat().writeImageToStream (image, stream) && stream.getStatus().wasOk())
        return juce::Result::fail ("the PNG encoder failed");
    return stream.finishWriting();
}
