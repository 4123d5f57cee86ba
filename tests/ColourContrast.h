#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace testing_support
{
/** Relative luminance of an opaque colour, as the W3C defines it for contrast (WCAG 2.x). */
inline double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

/** WCAG contrast ratio of two colours, 1 (none) to 21 (black on white); a translucent text colour is
    first laid over the background, as it would be drawn. */
inline double contrastRatio (juce::Colour text, juce::Colour background)
{
    const auto a = relativeLuminance (background.overlaidWith (text));
    const auto b = relativeLuminance (background);
    return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05);
}

/** WCAG 2 level AA for body text: small captions need at least this ratio to read comfortably. */
constexpr double minimumTextContrast = 4.5;
} // namespace testing_support
