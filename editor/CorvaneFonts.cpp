/*
 * Builds fonts from four typefaces embedded in the binary data. font() calls createTypeface on
 * every call and applies the requested height to the result; nothing here caches the typeface.
 */
#include "editor/CorvaneFonts.h"

#include "BinaryData.h"

namespace CorvaneFonts
{
juce::Font fromTypeface (juce::ReferenceCountedObjectPtr<juce::Typeface> typeface, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    // The font takes its name and style from the typeface pointer; only the height is set here.
    return juce::Font (juce::FontOptions (typeface)).withHeight (height);
#else
    // Before FontOptions, a Font built on a typeface pointer takes over its name and style the same way.
    return juce::Font (typeface).withHeight (height);
#endif
}

juce::Typeface::Ptr createTypeface (Face face)
{
    switch (face)
    {
    case Face::oxaniumBold:
        return juce::Typeface::createSystemTypefaceFor (BinaryData::OxaniumBold_ttf, BinaryData::OxaniumBold_ttfSize);
    case Face::barlowCondensedLight:
        return juce::Typeface::createSystemTypefaceFor (BinaryData::BarlowCondensedLight_ttf,
                                                        BinaryData::BarlowCondensedLight_ttfSize);
    case Face::barlowCondensedMedium:
        return juce::Typeface::createSystemTypefaceFor (BinaryData::BarlowCondensedMedium_ttf,
                                                        BinaryData::BarlowCondensedMedium_ttfSize);
    case Face::rajdhaniMedium:
        return juce::Typeface::createSystemTypefaceFor (BinaryData::RajdhaniMedium_ttf,
                                                        BinaryData::RajdhaniMedium_ttfSize);
    }
    // A value outside the four faces gives a null typeface.
    return {};
}

juce::Font font (Face face, float height)
{
    return fromTypeface (createTypeface (face), height);
}
} // namespace CorvaneFonts
