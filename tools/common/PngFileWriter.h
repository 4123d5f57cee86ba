#pragma once

#include <juce_graphics/juce_graphics.h>

/** Saves images as PNG files through an AtomicFileOutputStream, so an existing picture is only ever
    replaced by a complete one. */
class PngFileWriter
{
public:
    /** Encodes the image and puts it in place of the file; the failure says why it could not. */
    static juce::Result write (const juce::Image& image, const juce::File& file);
};
