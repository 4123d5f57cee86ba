#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "standalone/JackSessionKeeper.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// The stand-alone app in a JACK graph, as a player uses it: a private JACK server on the dummy
// backend, started and stopped by the test, the app opened on it from its settings file, and a
// probe client that plays into the app and records what comes out.
namespace
{
/** A program run by the test, stopped with SIGTERM (then SIGKILL) when it goes out of scope. */
class Program
{
public:
    explicit Program (std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
    }
    ~Program() { stop(); }

    bool isRunning() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

    void stop()
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        for (int i = 0; i < 100 && waitpid (pid, nullptr, WNOHANG) == 0; ++i)
            juce::Thread::sleep (50);
        if (waitpid (pid, nullptr, WNOHANG) == 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

private:
    pid_t pid = -1;
};

/** Waits up to the timeout for the condition, running the message loop meanwhile. */
template <typename Condition>
bool waitFor (Condition condition, int timeoutMs)
{
    for (auto start = juce::Time::getMillisecondCounter(); juce::Time::getMillisecondCounter() - start < (juce::uint32) timeoutMs;
         juce::MessageManager::getInstance()->runDispatchLoopUntil (50))
        if (condition())
            return true;
    return condition();
}

/** A JACK client that plays white noise, the same on both outputs, and records its two inputs. */
class Probe
{
public:
    Probe()
    {
        client = jack_client_open ("corvane-probe", JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        for (int i = 0; i < 2; ++i)
        {
            outputs[i] = jack_port_register (client, ("out_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            inputs[i] = jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        for (auto& channel : recorded)
            channel.assign (capacity, 0.0f);
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }
    ~Probe()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isOpen() const { return client != nullptr; }
    jack_client_t* get() const { return client; }

    /** Connects the probe's outputs to the app's inputs and the app's outputs to its inputs. The
        client registers its ports before it becomes active, and only an active client's ports can
        be connected: connecting is retried for up to 5 s, and a connection made by an earlier try
        counts. */
    bool connectTo (const juce::String& app)
    {
        const auto connect = [this] (const char* from, const char* to)
        {
            const auto result = jack_connect (client, from, to);
            return result == 0 || result == EEXIST;
        };
        return waitFor ([&]
                        {
                            auto ok = true;
                            for (int i = 0; i < 2; ++i)
                            {
                                ok = connect (jack_port_name (outputs[i]), (app + ":in_" + juce::String (i + 1)).toRawUTF8()) && ok;
                                ok = connect ((app + ":out_" + juce::String (i + 1)).toRawUTF8(), jack_port_name (inputs[i])) && ok;
                            }
                            return ok; },
                        5000);
    }

    void startRecording() { written = 0; }
    int recordedSamples() const { return written.load(); }
    const std::vector<float>& channel (int index) const { return recorded[(size_t) index]; }

    static constexpr int capacity = 48000 * 3;

private:
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<Probe*> (arg);
        auto* left = static_cast<float*> (jack_port_get_buffer (self.outputs[0], frames));
        auto* right = static_cast<float*> (jack_port_get_buffer (self.outputs[1], frames));
        for (jack_nframes_t n = 0; n < frames; ++n)
            left[n] = right[n] = 0.25f * (2.0f * self.random.nextFloat() - 1.0f);

        auto start = self.written.load();
        const auto count = std::min ((int) frames, capacity - start);
        for (int i = 0; i < 2; ++i)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (self.inputs[i], frames));
            std::copy (in, in + count, self.recorded[(size_t) i].begin() + start);
        }
        self.written.compare_exchange_strong (start, start + count); // unless startRecording came in between
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* outputs[2]{};
    jack_port_t* inputs[2]{};
    std::vector<float> recorded[2];
    std::atomic<int> written{capacity};
    juce::Random random{19};
};

jack_latency_range_t latencyOf (jack_client_t* client, const juce::String& port, jack_latency_callback_mode_t mode)
{
    jack_latency_range_t range{0, 0};
    if (auto* p = jack_port_by_name (client, port.toRawUTF8()))
        jack_port_get_latency_range (p, mode, &range);
    return range;
}

juce::String connectionsOf (jack_client_t* client, const char* port)
{
    juce::StringArray names;
    if (auto* p = jack_port_by_name (client, port))
        if (auto** connections = jack_port_get_all_connections (client, p))
        {
            for (auto** c = connections; *c != nullptr; ++c)
                names.add (*c);
            jack_free (connections);
        }
    return juce::String (port) + " connects to: " + names.joinIntoString (", ");
}

struct JackStandaloneFixture : ::testing::Test
{
    void SetUp() override
    {
        if (juce::File ("/usr/bin/jackd").existsAsFile() == false && !juce::File ("/usr/local/bin/jackd").existsAsFile())
            GTEST_SKIP() << "jackd is not installed (Debian package jackd2): the JACK test needs a server of its own";
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no display for the app's window (run under xvfb-run)";

        // Private server and home: nothing of the player's JACK graph or settings is touched.
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        home.getChildFile (".config").createDirectory();
        home.getChildFile (".config/Corvane.settings").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="audioSetup">)" + deviceSetup + R"(</VALUE>
</PROPERTIES>
)");
        startServer();
    }

    void TearDown() override
    {
        app.reset();
        server.reset();
        home.deleteRecursively();
    }

    void startServer()
    {
        server = std::make_unique<Program> (std::vector<std::string>{"jackd", "--no-realtime", "-n", serverName.toStdString(), "-d", "dummy",
                                                                     "-r", "48000", "-p", "256"});
        ASSERT_TRUE (waitFor ([]
                              { Probe probe; return probe.isOpen(); },
                              10000))
            << "the JACK server did not start";
    }

    void startApp (const char* preset)
    {
        app = std::make_unique<Program> (std::vector<std::string>{CORVANE_STANDALONE_BINARY, "--preset", preset});
    }

    bool appPortsPresent (const Probe& probe) const
    {
        for (const auto* port : {"Corvane:in_1", "Corvane:in_2", "Corvane:out_1", "Corvane:out_2"})
            if (jack_port_by_name (probe.get(), port) == nullptr)
                return false;
        return true;
    }

    /** The app's device connects it to the system's capture and playback ports. */
    static bool isConnectedToTheSystem (const Probe& probe)
    {
        const auto connected = [&probe] (const char* port, const char* to)
        {
            auto* p = jack_port_by_name (probe.get(), port);
            return p != nullptr && jack_port_connected_to (p, to) != 0;
        };
        return connected ("Corvane:out_1", "system:playback_1") && connected ("Corvane:out_2", "system:playback_2") && connected ("Corvane:in_1", "system:capture_1") && connected ("Corvane:in_2", "system:capture_2");
    }

    /** The app's ports report their neighbours' latency plus the processing latency. */
    void expectLatency (Probe& probe, jack_nframes_t processing)
    {
        const auto ranges = [&]
        {
            jack_recompute_total_latencies (probe.get());
            return std::make_pair (latencyOf (probe.get(), "Corvane:out_1", JackCaptureLatency).max - latencyOf (probe.get(), "Corvane:in_1", JackCaptureLatency).max,
                                   latencyOf (probe.get(), "Corvane:in_1", JackPlaybackLatency).max - latencyOf (probe.get(), "Corvane:out_1", JackPlaybackLatency).max);
        };
        EXPECT_TRUE (waitFor ([&]
                              { return ranges() == std::make_pair (processing, processing); },
                              5000))
            << "capture adds " << ranges().first << ", playback adds " << ranges().second << ", expected " << processing;
    }

    /** The JACK device on the system's ports, as the settings dialog stores it. */
    const juce::String deviceSetup = R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
        audioDeviceRate="48000.0" audioDeviceBufferSize="256" audioDeviceInChans="11" audioDeviceOutChans="11"/>)";
    juce::String serverName = "corvane-test-" + juce::String (getpid());
    juce::File home = juce::File::createTempFile ("home");
    std::unique_ptr<Program> server, app;
};
} // namespace

TEST_F (JackStandaloneFixture, PortsReportTheProcessorsLatencyAndCarryAWidenedSignal)
{
    struct Case
    {
        const char* preset;
        jack_nframes_t latency;
    };
    for (const auto& c : {Case{"Tame Harsh High-Gain", 2048}, Case{"Live Safe Low Latency", 0}})
    {
        SCOPED_TRACE (c.preset);
        startApp (c.preset);
        Probe probe;
        ASSERT_TRUE (probe.isOpen());
        ASSERT_TRUE (waitFor ([&]
                              { return appPortsPresent (probe); },
                              15000))
            << "the app's ports did not appear";
        ASSERT_TRUE (probe.connectTo ("Corvane"));
        expectLatency (probe, c.latency);

        // The same noise on both inputs comes out finite and wider: the two sides differ.
        juce::Thread::sleep (300);
        probe.startRecording();
        ASSERT_TRUE (waitFor ([&]
                              { return probe.recordedSamples() == Probe::capacity; },
                              10000));
        double mid = 0.0, side = 0.0;
        for (size_t n = 0; n < (size_t) Probe::capacity; ++n)
        {
            const auto l = probe.channel (0)[n], r = probe.channel (1)[n];
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << n;
            mid += (l + r) * (l + r);
            side += (l - r) * (l - r);
        }
        EXPECT_GT (mid, 1.0);
        EXPECT_GT (side, 1.0e-4 * mid) << "no width added"; // a plain pass would leave exactly none

        // The server notices a client has gone a moment after its process ends; the next app
        // must not find the old one's ports.
        app.reset();
        ASSERT_TRUE (waitFor ([&]
                              { return jack_port_by_name (probe.get(), "Corvane:in_1") == nullptr; },
                              10000));
    }
}

TEST_F (JackStandaloneFixture, AppRejoinsARestartedServerWithItsPortsAndLatency)
{
    startApp ("Tame Harsh High-Gain");
    {
        Probe probe;
        ASSERT_TRUE (waitFor ([&]
                              { return appPortsPresent (probe); },
                              15000))
            << "the app's ports did not appear";
        EXPECT_TRUE (waitFor ([&]
                              { return isConnectedToTheSystem (probe); },
                              5000))
            << connectionsOf (probe.get(), "Corvane:out_1");
    }

    server->stop();
    juce::Thread::sleep (1000);
    ASSERT_TRUE (app->isRunning()) << "the app did not survive the server stopping";
    startServer();

    Probe probe;
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (waitFor ([&]
                          { return appPortsPresent (probe); },
                          15000))
        << "the app's ports did not come back";
    // The device's own connections come back with it.
    EXPECT_TRUE (waitFor ([&]
                          { return isConnectedToTheSystem (probe); },
                          5000))
        << connectionsOf (probe.get(), "Corvane:out_1");
    ASSERT_TRUE (probe.connectTo ("Corvane"));
    expectLatency (probe, 2048);
    EXPECT_TRUE (app->isRunning());
}

// The same session in this process, where the test can move the settings while the audio runs: the
// ports follow every change of the processor's latency, Zero Latency's 0 included.
TEST_F (JackStandaloneFixture, PortLatencyFollowsTheProcessorWhileItPlays)
{
    CorvaneAudioProcessor processor;
    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
    const auto setup = juce::parseXML (deviceSetup);
    ASSERT_TRUE (devices.initialise (2, 2, setup.get(), false).isEmpty());
    player.setProcessor (&processor);
    devices.addAudioCallback (&player);
    JackSessionKeeper keeper (devices, &processor);

    Probe probe;
    ASSERT_TRUE (waitFor ([&]
                          { return appPortsPresent (probe); },
                          5000));

    struct Case
    {
        float amount;
        float quality;
        float zeroLatency;
        jack_nframes_t latency;
    };
    for (const auto& c : {Case{0.5f, 1.0f, 0.0f, 2048}, Case{0.0f, 1.0f, 0.0f, 0}, Case{0.5f, 0.0f, 0.0f, 1024},
                          Case{0.5f, 0.0f, 1.0f, 0}, Case{0.5f, 1.0f, 1.0f, 0}, Case{0.5f, 1.0f, 0.0f, 2048}, Case{0.0f, 0.0f, 0.0f, 0}})
    {
        SCOPED_TRACE (juce::String ("amount ") + juce::String (c.amount) + ", quality " + juce::String (c.quality) + ", zero latency " + juce::String (c.zeroLatency));
        processor.setParameterRawValue (ParameterIds::quality, c.quality);
        processor.setParameterRawValue (ParameterIds::resonanceAmount, c.amount);
        processor.setParameterRawValue (ParameterIds::zeroLatency, c.zeroLatency);
        expectLatency (probe, c.latency);
    }

    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
}
