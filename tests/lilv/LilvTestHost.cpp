/*
 * Hosts one LV2 plug-in from a single bundle through lilv, for tests. The constructor loads the
 * bundle into a fresh world, finds the plug-in and reads every port's metadata into portInfos.
 * instantiate() then builds the URID, options and feature lists, gives each port a buffer in the
 * parallel buffers vector, connects them all and activates the instance. run(), set(), value(),
 * restorePreset() and savedStateString() act on that instance, so they come after a successful
 * instantiate(). Port index i is always portInfos[i] and buffers[i].
 */
#include "tests/lilv/LilvTestHost.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <cstring>

namespace testing_support
{
namespace
{
// Far more than the bundle asks for (its rsz:minimumSize): the test counts events, it never drops one.
constexpr size_t atomBufferBytes = 1 << 16;

// Owns a node lilv hands over, so that no early return leaks it.
struct Node
{
    // Owned: freed exactly once, by the destructor.
    LilvNode* node;
    explicit Node (LilvNode* n)
        : node (n) {}
    ~Node() { lilv_node_free (node); }
    // Copying is deleted so that two owners never free the same node.
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    // Lets a Node be passed straight to any lilv call that takes a const LilvNode*.
    operator const LilvNode*() const { return node; }
};

// Empty for a null node. URIs give their URI text, and other nodes give their literal string.
std::string asString (const LilvNode* node)
{
    if (node == nullptr)
        return {};
    return lilv_node_is_uri (node) ? lilv_node_as_uri (node) : lilv_node_as_string (node);
}

// Walks a sequence as LV2's atom utilities do: each event padded to 8 bytes after its header.
int countEvents (const LV2_Atom_Sequence& sequence)
{
    // atom.size counts the body header (unit, pad) plus the events, so the walk starts just past
    // that header.
    const auto* body = reinterpret_cast<const uint8_t*> (&sequence.body);
    size_t offset = sizeof (LV2_Atom_Sequence_Body);
    int count = 0;
    // Stops once a whole event header no longer fits within atom.size.
    while (offset + sizeof (LV2_Atom_Event) <= sequence.atom.size)
    {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*> (body + offset);
        // The event header is 16 bytes (frame time plus atom header). A 5-byte body gives (16 + 5
        // + 7) & ~7 = 24, so the next event starts 24 bytes on.
        offset += (sizeof (LV2_Atom_Event) + event->body.size + 7u) & ~size_t{7};
        ++count;
    }
    return count;
}

// Only float or integer literals count; a missing node or any other literal yields the fallback.
float asFloat (const LilvNode* node, float fallback)
{
    return node != nullptr && (lilv_node_is_float (node) || lilv_node_is_int (node)) ? lilv_node_as_float (node) : fallback;
}
} // namespace

LilvTestHost::LilvTestHost (const std::string& bundlePath, const std::string& pluginUri)
{
    world = lilv_world_new();
    // The handle is this object, so the callbacks reach its URID tables. Copying is deleted, which
    // keeps this pointer valid.
    mapFeatureData = {this, &LilvTestHost::mapCallback};
    unmapFeatureData = {this, &LilvTestHost::unmapCallback};

    // The bundle folder must be given as a URI ending in '/': "x.lv2" becomes "x.lv2/", while
    // "x.lv2/" and "" stay as they are.
    const auto folder = bundlePath.empty() || bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
    Node bundleUri (lilv_new_file_uri (world, nullptr, folder.c_str()));
    lilv_world_load_bundle (world, bundleUri);

    Node uri (lilv_new_uri (world, pluginUri.c_str()));
    // The plug-in belongs to the world. It stays null if the URI is not in the bundle, and then no
    // port is read.
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin != nullptr)
        readPortInfos();
}

LilvTestHost::~LilvTestHost()
{
    // An instance exists only after a successful instantiate(), which also activated it. The world
    // goes last because the plug-in and its nodes belong to it.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (world);
}

// A URID is an index into urisByUrid. That list starts with one empty entry, so the first URI
// mapped gets 1 and 0 is never handed out. Mapping a URI again returns its first ID.
LV2_URID LilvTestHost::map (const char* uri)
{
    const auto found = uridsByUri.find (uri);
    if (found != uridsByUri.end())
        return found->second;
    const auto urid = (LV2_URID) urisByUrid.size();
    urisByUrid.emplace_back (uri);
    uridsByUri.emplace (uri, urid);
    return urid;
}

LV2_URID LilvTestHost::mapCallback (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<LilvTestHost*> (handle)->map (uri);
}

const char* LilvTestHost::unmapCallback (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    const auto& uris = static_cast<LilvTestHost*> (handle)->urisByUrid;
    // Gives null for 0 and for any ID never handed out.
    return urid > 0 && urid < uris.size() ? uris[urid].c_str() : nullptr;
}

void LilvTestHost::readPortInfos()
{
    Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
    Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
    Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
    Node toggled (lilv_new_uri (world, LV2_CORE__toggled));
    Node integer (lilv_new_uri (world, LV2_CORE__integer));
    Node enumeration (lilv_new_uri (world, LV2_CORE__enumeration));
    Node unitPredicate (lilv_new_uri (world, LV2_UNITS__unit));

    // Ports are read in index order, so portInfos[i] describes port i; instantiate() and run()
    // depend on that.
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        PortInfo info;
        info.symbol = asString (lilv_port_get_symbol (plugin, port));
        // The name node is new and must be freed, while the symbol node above belongs to the
        // plug-in.
        Node name (lilv_port_get_name (plugin, port));
        info.name = asString (name);
        info.isInput = lilv_port_is_a (plugin, port, inputClass);
        info.isControl = lilv_port_is_a (plugin, port, controlClass);
        info.isAudio = lilv_port_is_a (plugin, port, audioClass);
        info.isAtom = lilv_port_is_a (plugin, port, atomClass);
        info.toggled = lilv_port_has_property (plugin, port, toggled);
        info.integer = lilv_port_has_property (plugin, port, integer);
        info.enumeration = lilv_port_has_property (plugin, port, enumeration);

        LilvNode *defaultNode = nullptr, *minimumNode = nullptr, *maximumNode = nullptr;
        // lilv hands over new nodes for the range; each is freed below. A missing value becomes 0.
        lilv_port_get_range (plugin, port, &defaultNode, &minimumNode, &maximumNode);
        info.defaultValue = asFloat (defaultNode, 0.0f);
        info.minimum = asFloat (minimumNode, 0.0f);
        info.maximum = asFloat (maximumNode, 0.0f);
        lilv_node_free (defaultNode);
        lilv_node_free (minimumNode);
        lilv_node_free (maximumNode);

        // Only the first unit is kept.
        if (auto* units = lilv_port_get_value (plugin, port, unitPredicate))
        {
            info.unit = asString (lilv_nodes_get_first (units));
            lilv_nodes_free (units);
        }

        if (auto* points = lilv_port_get_scale_points (plugin, port))
        {
            LILV_FOREACH (scale_points, it, points)
            {
                const auto* point = lilv_scale_points_get (points, it);
                info.scalePoints.emplace_back (asString (lilv_scale_point_get_label (point)),
                                               asFloat (lilv_scale_point_get_value (point), 0.0f));
            }
            lilv_scale_points_free (points);
        }
        portInfos.push_back (std::move (info));
    }
}

const LilvTestHost::PortInfo* LilvTestHost::port (const std::string& symbol) const
{
    for (const auto& info : portInfos)
        if (info.symbol == symbol)
            return &info;
    return nullptr;
}

bool LilvTestHost::instantiate (double sampleRate, int maxBlockSize)
{
    // Kept in a member because the option points at it and must stay valid as long as the
    // instance.
    maxBlockLength = maxBlockSize;
    options = {
        {LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockLength},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    // The features and the options they point to stay alive as members. restorePreset() and
    // savedStateString() pass them to the plug-in again.
    featureStorage = {
        {LV2_URID__map, &mapFeatureData},
        {LV2_URID__unmap, &unmapFeatureData},
        {LV2_OPTIONS__options, options.data()},
        {LV2_BUF_SIZE__boundedBlockLength, nullptr},
    };
    features.clear();
    for (auto& feature : featureStorage)
        features.push_back (&feature);
    // lilv expects the feature list to end with a null pointer.
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        return false;

    // These vectors are never resized after this point, so the pointers connected below stay valid
    // for every run().
    buffers.assign (portInfos.size(), PortBuffer{});
    for (size_t index = 0; index < portInfos.size(); ++index)
    {
        auto& buffer = buffers[index];
        const auto& info = portInfos[index];
        if (info.isAudio)
            buffer.audio.assign ((size_t) maxBlockSize, 0.0f);
        // Held as 64-bit words for alignment: 65536 bytes make 8192 words.
        if (info.isAtom)
            buffer.atom.assign (atomBufferBytes / sizeof (uint64_t), 0);
        buffer.control = info.defaultValue;
        // Audio ports get their sample buffer and atom ports their sequence. Every other port,
        // control ports included, gets its float, which starts at the port's default.
        void* data = info.isAudio ? (void*) buffer.audio.data() : info.isAtom ? (void*) buffer.atom.data()
                                                                              : (void*) &buffer.control;
        lilv_instance_connect_port (instance, (uint32_t) index, data);
    }
    // Input sequences start empty, and outputs show their capacity before the first run.
    resetAtomPorts();
    lilv_instance_activate (instance);
    return true;
}

void LilvTestHost::resetAtomPorts()
{
    for (size_t index = 0; index < portInfos.size(); ++index)
    {
        if (!portInfos[index].isAtom)
            continue;
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (buffers[index].atom.data());
        if (portInfos[index].isInput)
        {
            // An input sequence holding only its 8-byte body header, so the plug-in sees no events
            // in this block.
            sequence->atom.type = map (LV2_ATOM__Sequence);
            sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        }
        else
        {
            // An output's size tells the plug-in how much room it has.
            sequence->atom.type = map (LV2_ATOM__Chunk);
            // The plug-in learns its room from this size: 65536 - 8 = 65528 bytes.
            sequence->atom.size = (uint32_t) (atomBufferBytes - sizeof (LV2_Atom));
        }
    }
}

float LilvTestHost::value (const std::string& symbol) const
{
    for (size_t index = 0; index < portInfos.size(); ++index)
        if (portInfos[index].symbol == symbol)
            return buffers.empty() ? portInfos[index].defaultValue : buffers[index].control;
    return 0.0f;
}

// Writes into the connected float, which the plug-in reads on its next run().
void LilvTestHost::set (const std::string& symbol, float newValue)
{
    for (size_t index = 0; index < portInfos.size(); ++index)
        if (portInfos[index].symbol == symbol)
            buffers[index].control = newValue;
}

int LilvTestHost::run (std::vector<float>& left, std::vector<float>& right)
{
    // numFrames must not exceed the maxBlockSize given to instantiate(), because each audio buffer
    // holds only that many samples.
    const auto numFrames = std::min (left.size(), right.size());
    size_t audioIn = 0, audioOut = 0;
    // The first audio input takes left and every later one takes right; outputs are copied back in
    // the same way.
    for (size_t index = 0; index < portInfos.size(); ++index)
        if (portInfos[index].isAudio && portInfos[index].isInput)
            std::copy_n ((audioIn++ == 0 ? left : right).data(), numFrames, buffers[index].audio.data());

    // Done before every block, because the plug-in rewrote the output sequences during the
    // previous run.
    resetAtomPorts();
    lilv_instance_run (instance, (uint32_t) numFrames);

    int events = 0;
    for (size_t index = 0; index < portInfos.size(); ++index)
    {
        const auto& info = portInfos[index];
        if (info.isAudio && !info.isInput)
            std::copy_n (buffers[index].audio.data(), numFrames, (audioOut++ == 0 ? left : right).data());
        if (info.isAtom && !info.isInput)
        {
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (buffers[index].atom.data());
            // An output that the plug-in did not turn into a sequence counts no events.
            if (sequence->atom.type != map (LV2_ATOM__Sequence))
                continue;
            events += countEvents (*sequence);
        }
    }
    return events;
}

std::vector<std::pair<std::string, std::string>> LilvTestHost::presets() const
{
    std::vector<std::pair<std::string, std::string>> result;
    Node presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
    // rdfs:label, where preset labels are found.
    Node labelPredicate (lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label"));
    auto* related = lilv_plugin_get_related (plugin, presetClass);
    LILV_FOREACH (nodes, it, related)
    {
        const auto* preset = lilv_nodes_get (related, it);
        // Loads the preset's own data so that its label becomes visible in the world.
        lilv_world_load_resource (world, preset);
        auto* labels = lilv_world_find_nodes (world, preset, labelPredicate, nullptr);
        // A preset without a label gets an empty label.
        result.emplace_back (labels != nullptr ? asString (lilv_nodes_get_first (labels)) : std::string(), asString (preset));
        lilv_nodes_free (labels);
    }
    lilv_nodes_free (related);
    return result;
}

void LilvTestHost::setPortValueCallback (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
{
    auto& host = *static_cast<LilvTestHost*> (userData);
    // Converts a Float, Double or Int port value to float. Any other type or size is ignored.
    if (size == sizeof (float) && type == host.map (LV2_ATOM__Float))
        host.set (symbol, *static_cast<const float*> (value));
    else if (size == sizeof (double) && type == host.map (LV2_ATOM__Double))
        host.set (symbol, (float) *static_cast<const double*> (value));
    else if (size == sizeof (int32_t) && type == host.map (LV2_ATOM__Int))
        host.set (symbol, (float) *static_cast<const int32_t*> (value));
}

bool LilvTestHost::restorePreset (const std::string& presetUri)
{
    Node preset (lilv_new_uri (world, presetUri.c_str()));
    lilv_world_load_resource (world, preset);
    // Null when the world holds no state for that URI, and then nothing is restored.
    auto* state = lilv_state_new_from_world (world, &mapFeatureData, preset);
    if (state == nullptr)
        return false;
    lilv_state_restore (state, instance, &LilvTestHost::setPortValueCallback, this, 0, features.data());
    lilv_state_free (state);
    return true;
}

std::string LilvTestHost::savedStateString()
{
    // Empty when the plug-in has no state interface or no save function.
    const auto* interface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (interface == nullptr || interface->save == nullptr)
        return {};

    struct Saved
    {
        LilvTestHost* host;
        std::string text;
    } saved{this, {}};

    // A lambda with no captures, so it converts to the plain function pointer that save() takes.
    // It keeps the text of the last non-empty String stored, cut at the first NUL within its size.
    // Every other value is ignored, and it always reports success.
    const auto store = [] (LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t type, uint32_t) -> LV2_State_Status
    {
        auto& target = *static_cast<Saved*> (handle);
        if (type == target.host->map (LV2_ATOM__String) && size > 0)
            target.text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
        return LV2_STATE_SUCCESS;
    };
    interface->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    return saved.text;
}

std::string LilvTestHost::pluginLiteral (const char* predicateUri, const char* objectPredicateUri) const
{
    Node predicate (lilv_new_uri (world, predicateUri));
    // Without objectPredicateUri the first value of the predicate is returned. With it, that first
    // value is used as the subject, and the first object of objectPredicateUri is returned (for
    // example doap:release, then doap:revision). The result is empty when either lookup finds
    // nothing.
    auto* values = lilv_plugin_get_value (plugin, predicate);
    std::string result;
    if (values != nullptr && objectPredicateUri == nullptr)
        result = asString (lilv_nodes_get_first (values));
    else if (values != nullptr)
    {
        Node objectPredicate (lilv_new_uri (world, objectPredicateUri));
        auto* nested = lilv_world_find_nodes (world, lilv_nodes_get_first (values), objectPredicate, nullptr);
        if (nested != nullptr)
            result = asString (lilv_nodes_get_first (nested));
        lilv_nodes_free (nested);
    }
    lilv_nodes_free (values);
    return result;
}
} // namespace testing_support
