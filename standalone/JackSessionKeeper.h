#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace juce
{
/** Sets the processing latency a JACK device adds to its ports' latency; false for other devices.
    Message thread. (Our JACK device fix, scripts/juce-patches.) */
bool setJackProcessingLatency (AudioIODevice& device, int numSamples);
/** True when the device is a JACK device whose server has gone away. */
bool hasJackDeviceLostServer (AudioIODevice& device);
} // namespace juce

/** Keeps the stand-alone app's JACK connection truthful and alive. The ports report the
    processor's latency, updated as it changes; when the JACK server goes away the app keeps
    running, and it opens the same device set-up again (ports, device connections, channels) on the
    next server that appears, without a visit to the settings. Message thread. */
class JackSessionKeeper : private juce::Timer, private juce::AudioProcessorListener
{
public:
    /** Watches the device manager's device and the processor's latency from now on. */
    JackSessionKeeper (juce::AudioDeviceManager&, juce::AudioProcessor*);
    ~JackSessionKeeper() override;

    /** Follows another processor, or none, e.g. while the app replaces its processor. */
    void setProcessor (juce::AudioProcessor*);

    /** One round of what the timer does: reports a changed latency to the device, closes a device
        whose server has gone, and opens the lost set-up again once a server is back. */
    void check();

    /** How often the timer checks. A scan for a server happens every fourth check. */
    static constexpr int checkIntervalMs = 250;

private:
    void timerCallback() override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void closeDeviceOfLostServer();
    juce::AudioDeviceManager::AudioDeviceSetup setupToRejoin() const;
    void rejoinWhenServerIsBack();
    void reportLatency();

    juce::AudioDeviceManager& deviceManager;
    juce::AudioProcessor* processor = nullptr;
    std::atomic<int> latency{0}; // written on whichever thread changes the processor's latency
    juce::AudioIODevice* reportedDevice = nullptr;
    int reportedLatency = -1;
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> lostSetup;
    int checksUntilScan = 0;

    JUCE_DECLARE_NON_COPYABLE (JackSessionKeeper)
};
