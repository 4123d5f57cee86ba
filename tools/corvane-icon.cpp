#include "editor/CorvaneLookAndFeel.h"

#include <BinaryData.h>
#include <iostream>

// Draws the desktop icon of the stand-alone app: the winged emblem on the editor's dark panel, as a
// square PNG for the freedesktop icon theme. The build runs it; the result is installed.
namespace
{
constexpr int iconSize = 256;
constexpr float cornerRadius = 40.0f; // rounded like the icons around it in a launcher
constexpr float emblemMargin = 18.0f; // the wing tips stay clear of the rounded corners

juce::Image drawIcon()
{
    juce::Image icon (juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g (icon);
    const auto bounds = icon.getBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (CorvaneLookAndFeel::panel, bounds.getCentre(),
                                             CorvaneLookAndFeel::background, bounds.getTopLeft(), true));
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (CorvaneLookAndFeel::cyan.withAlpha (0.6f));
    g.drawRoundedRectangle (bounds.reduced (2.0f), cornerRadius - 2.0f, 3.0f);

    const auto emblem = juce::ImageCache::getFromMemory (BinaryData::ulmira_logo_png, BinaryData::ulmira_logo_pngSize);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (emblem, bounds.reduced (emblemMargin), juce::RectanglePlacement::centred);
    return icon;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc != 2)
    {
        std::cerr << "usage: corvane-icon OUT.png" << std::endl;
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::TemporaryFile temporary (target);
    juce::PNGImageFormat png;
    auto written = false;
    if (auto stream = temporary.getFile().createOutputStream())
        written = png.writeImageToStream (drawIcon(), *stream);
    if (!written || !temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "corvane-icon: cannot write '" << target.getFullPathName() << "'" << std::endl;
        return 1;
    }
    return 0;
}
