#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

// The stand-alone app lists its audio systems from the same JUCE build that this test links.
TEST (AudioDeviceTypesTest, OffersJackBesideAlsaAndScansWithoutAServer)
{
    juce::AudioDeviceManager manager;
    juce::StringArray typeNames;
    for (auto* type : manager.getAvailableDeviceTypes())
        typeNames.add (type->getTypeName());
    EXPECT_TRUE (typeNames.contains ("ALSA")) << typeNames.joinIntoString (", ");
    ASSERT_TRUE (typeNames.contains ("JACK")) << typeNames.joinIntoString (", ");

    // Scanning never starts a JACK server: with none running, or no JACK library at all, it returns
    // an empty list at once, which is what lets the app open on any system.
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            type->scanForDevices();
}
