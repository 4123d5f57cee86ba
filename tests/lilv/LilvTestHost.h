#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support
{
/** A plain LV2 host on lilv, as jalv and the hosts of pedal platforms are: it loads one bundle from
    its own folder (never the user's or the system's plug-in folders, where other plug-ins and other
    copies of ours live), instantiates the plug-in, connects every port and drives the parameters
    through their control ports only. Test-thread use only. */
class LilvTestHost
{
public:
    /** Loads the bundle and finds the plug-in by URI; isLoaded() tells whether that worked. */
    LilvTestHost (const std::string& bundlePath, const std::string& pluginUri);
    ~LilvTestHost();

    LilvTestHost (const LilvTestHost&) = delete;
    LilvTestHost& operator= (const LilvTestHost&) = delete;

    bool isLoaded() const noexcept { return plugin != nullptr; }

    /** Instantiates the plug-in at this rate and maximum block size, with every port connected and
        each control input at its default, then activates it. False when instantiation fails. */
    bool instantiate (double sampleRate, int maxBlockSize);

    /** What the bundle says of one port. */
    struct PortInfo
    {
        std::string symbol, name, unit;
        bool isInput = false, isControl = false, isAudio = false, isAtom = false;
        bool toggled = false, integer = false, enumeration = false;
        float defaultValue = 0, minimum = 0, maximum = 0;
        std::vector<std::pair<std::string, float>> scalePoints; // label, value
    };

    const std::vector<PortInfo>& ports() const noexcept { return portInfos; }
    /** The port with this symbol, or null. */
    const PortInfo* port (const std::string& symbol) const;

    /** A control port's value, as the host holds it. */
    float value (const std::string& symbol) const;
    /** Sets a control input port, as a host's control or automation does. */
    void set (const std::string& symbol, float newValue);

    /** Runs one block of stereo audio in place; returns the number of events on the output port. */
    int run (std::vector<float>& left, std::vector<float>& right);

    /** The presets the bundle lists for the plug-in: label and URI. */
    std::vector<std::pair<std::string, std::string>> presets() const;
    /** Restores a preset through lilv's state API, ports and plug-in state alike. */
    bool restorePreset (const std::string& presetUri);

    /** The plug-in's own saved state, as the state interface hands it to a host: the string it
        stores, or empty. */
    std::string savedStateString();

    /** The literal of a property of the plug-in, e.g. doap:revision of its release, or empty. */
    std::string pluginLiteral (const char* predicateUri, const char* objectPredicateUri = nullptr) const;

private:
    struct PortBuffer
    {
        float control = 0.0f;
        std::vector<float> audio;
        std::vector<uint64_t> atom; // 8-byte aligned, as atom buffers must be
    };

    LV2_URID map (const char* uri);
    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapCallback (LV2_URID_Unmap_Handle handle, LV2_URID urid);
    static void setPortValueCallback (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type);
    void readPortInfos();
    void resetAtomPorts();

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::map<std::string, LV2_URID> uridsByUri;
    std::vector<std::string> urisByUrid{""};
    LV2_URID_Map mapFeatureData{};
    LV2_URID_Unmap unmapFeatureData{};
    int32_t maxBlockLength = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStorage;
    std::vector<const LV2_Feature*> features;
    std::vector<PortInfo> portInfos;
    std::vector<PortBuffer> buffers;
};
} // namespace testing_support
