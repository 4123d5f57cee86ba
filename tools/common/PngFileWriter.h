#pragma once

#include <juce_graphics/juce_graphics.h>

class AtomicFileOutputStream;

/** Saves images as PNG files through an AtomicFileOutputStream, so an existing picture is only ever
    replaced by a complete one. */
class PngFileWriter
{
public:
    /** Encodes the image and puts it in place of the file; the failure says why it could not. */
    static juce::Result write (const juce::Image& image, const juce::File& file);

    /** Encodes the image into a stream and finishes writing it, leaving the commit to the caller. */
    static juce::Result encode (const juce::Image& image, AtomicFileOutputStream& stream);
};
