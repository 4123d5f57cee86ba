/*
 * Checks that the fonts and PNG images embedded in BinaryData decode. Fonts are loaded through
 * CorvaneFonts' createTypeface, fromTypeface and font; images are loaded directly through JUCE's
 * ImageFileFormat.
 */
#include "editor/CorvaneFonts.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
using CorvaneFonts::Face;
} // namespace

TEST (CorvaneFontsTest, FromTypefaceTakesTheTypefaceNameStyleAndHeight)
{
    const auto typeface = CorvaneFonts::createTypeface (Face::barlowCondensedLight);
    ASSERT_NE (typeface, nullptr);
    // Builds a font from an already created typeface, so the font's name, style and pointer can be
    // compared with that typeface.
    const auto font = CorvaneFonts::fromTypeface (typeface, 10.5f);
    EXPECT_FLOAT_EQ (font.getHeight(), 10.5f);
    EXPECT_EQ (font.getTypefaceName(), typeface->getName());
    EXPECT_EQ (font.getTypefaceStyle(), typeface->getStyle());
    EXPECT_EQ (font.getTypefacePtr(), typeface); // the font draws with the embedded typeface itself
}

TEST (CorvaneFontsTest, EveryEmbeddedFaceDecodesAsItsFamily)
{
    struct Case
    {
        Face face;
        const char* family;
        const char* style;
    };
    // Each Face value must decode to the family and style named here.
    for (const auto& c : {Case{Face::oxaniumBold, "Oxanium", "Bold"},
                          Case{Face::barlowCondensedLight, "Barlow Condensed", "Light"},
                          Case{Face::barlowCondensedMedium, "Barlow Condensed", "Medium"},
                          Case{Face::rajdhaniMedium, "Rajdhani", "Medium"}})
    {
        const auto font = CorvaneFonts::font (c.face, 20.0f);
        EXPECT_EQ (font.getTypefaceName(), c.family);
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        // At height 20, seven capitals wider than 20 pixels show the glyphs have real advances.
        EXPECT_GT (font.getStringWidthFloat ("CORVANE"), 20.0f); // real glyphs, not an empty face
    }
}

TEST (CorvaneFontsTest, EmbeddedImagesDecodeAtTheirDesignedSizes)
{
    struct Case
    {
        const char* data;
        int size;
        int width, height;
        bool alpha;
    };
    // Each image's data pointer and byte size, its expected pixel dimensions, and whether it has
    // alpha; only the background is opaque.
    for (const auto& c : {Case{BinaryData::background_png, BinaryData::background_pngSize, 1920, 1392, false},
                          Case{BinaryData::ulmira_logo_png, BinaryData::ulmira_logo_pngSize, 592, 380, true},
                          Case{BinaryData::Forgelknob_png, BinaryData::Forgelknob_pngSize, 630, 630, true},
                          Case{BinaryData::Forgelrectoff_png, BinaryData::Forgelrectoff_pngSize, 612, 225, true},
                          Case{BinaryData::Forgelrecton_png, BinaryData::Forgelrecton_pngSize, 631, 225, true},
                          Case{BinaryData::Tessorslider_thumb_png, BinaryData::Tessorslider_thumb_pngSize, 599, 603, true}})
    {
        // The byte count is an int in BinaryData, hence the cast to size_t.
        const auto image = juce::ImageFileFormat::loadFrom (c.data, (size_t) c.size);
        ASSERT_TRUE (image.isValid()) << c.width << "x" << c.height;
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha) << c.width << "x" << c.height;
    }

    // Sprites keep a transparent ground outside their artwork; the device face is opaque throughout.
    const auto logo = juce::ImageFileFormat::loadFrom (BinaryData::ulmira_logo_png, BinaryData::ulmira_logo_pngSize);
    // 296 is half of the logo's 592-pixel width, so this samples the centre column.
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (logo.getPixelAt (296, 250).getBrightness(), 0.6f); // light artwork on the body
}
