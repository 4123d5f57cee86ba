#include "tools/common/PngFileWriter.h"

#include "tools/common/AtomicFileOutputStream.h"

juce::Result PngFileWriter::write (const juce::Image& image, const juce::File& file)
{
    if (!image.isValid())
        return juce::Result::fail ("there is no image to save");

    AtomicFileOutputStream stream (file);
    if (stream.getStatus().failed())
        return stream.getStatus();
    // The encoder ignores failed writes; the stream remembers them and commit() reports them.
    if (!juce::PNGImageFormat().writeImageToStream (image, stream) && stream.getStatus().wasOk())
        return juce::Result::fail ("the PNG encoder failed");
    return stream.commit();
}
