#include "standalone/JackSessionKeeper.h"

namespace
{
constexpr auto jackTypeName = "JACK";
constexpr int checksPerScan = 4;
} // namespace

JackSessionKeeper::JackSessionKeeper (juce::AudioDeviceManager& manager, juce::AudioProcessor* processorToWatch)
    : deviceManager (manager)
{
    setProcessor (processorToWatch);
    startTimer (checkIntervalMs);
}

JackSessionKeeper::~JackSessionKeeper()
{
    setProcessor (nullptr);
}

void JackSessionKeeper::setProcessor (juce::AudioProcessor* newProcessor)
{
    if (processor != nullptr)
        processor->removeListener (this);
    processor = newProcessor;
    if (processor != nullptr)
    {
        processor->addListener (this);
        latency = processor->getLatencySamples();
    }
}

// Called on the thread that changed the latency, the audio thread included: one atomic store.
void JackSessionKeeper::audioProcessorChanged (juce::AudioProcessor* changed, const ChangeDetails& details)
{
    if (details.latencyChanged)
        latency = changed->getLatencySamples();
}

void JackSessionKeeper::timerCallback()
{
    check();
}

void JackSessionKeeper::check()
{
    closeDeviceOfLostServer();
    rejoinWhenServerIsBack();
    reportLatency();
}

void JackSessionKeeper::closeDeviceOfLostServer()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || !juce::hasJackDeviceLostServer (*device))
        return;

    lostSetup = setupToRejoin();
    deviceManager.closeAudioDevice();
    reportedDevice = nullptr;
    checksUntilScan = checksPerScan;
}

// The device manager's current set-up is no guide by now: as the server went, its ports lost their
// connections and the manager took the channels in use to be none, at 0 Hz. The channels the
// player chose are in the explicit settings it keeps; the new server brings its own rate and size.
juce::AudioDeviceManager::AudioDeviceSetup JackSessionKeeper::setupToRejoin() const
{
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.sampleRate = 0.0;
    setup.bufferSize = 0;
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;

    if (const auto chosen = deviceManager.createStateXml())
    {
        const auto readChannels = [&chosen] (const char* attribute, juce::BigInteger& channels, bool& useDefault)
        {
            if (chosen->hasAttribute (attribute))
            {
                channels.parseString (chosen->getStringAttribute (attribute), 2);
                useDefault = false;
            }
        };
        readChannels ("audioDeviceInChans", setup.inputChannels, setup.useDefaultInputChannels);
        readChannels ("audioDeviceOutChans", setup.outputChannels, setup.useDefaultOutputChannels);
    }
    return setup;
}

void JackSessionKeeper::rejoinWhenServerIsBack()
{
    if (!lostSetup.has_value())
        return;
    // A device runs again, or the player chose another kind: their choice wins.
    if (deviceManager.getCurrentAudioDevice() != nullptr || deviceManager.getCurrentAudioDeviceType() != jackTypeName)
    {
        lostSetup.reset();
        return;
    }
    if (--checksUntilScan > 0)
        return;
    checksUntilScan = checksPerScan;

    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return;
    type->scanForDevices(); // finds nothing, quickly, while no server runs
    if (!type->getDeviceNames (false).contains (lostSetup->outputDeviceName) && !type->getDeviceNames (true).contains (lostSetup->inputDeviceName))
        return;

    deviceManager.setAudioDeviceSetup (*lostSetup, true);
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        lostSetup.reset();
}

void JackSessionKeeper::reportLatency()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    const auto current = latency.load();
    if (device == nullptr || (device == reportedDevice && current == reportedLatency))
        return;

    juce::setJackProcessingLatency (*device, current);
    reportedDevice = device;
    reportedLatency = current;
}
