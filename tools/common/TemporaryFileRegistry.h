#pragma once

/** Keeps the paths of temporary files that must not outlive an interrupted run. Once
    removeOnTerminationSignals() is called, Ctrl-C (SIGINT), SIGTERM and SIGHUP first remove every
    registered file and then end the process by the same signal, as if it had not been caught.
    Adding and removing is lock-free and allocates nothing, so the signal handler can read the
    paths at any moment. */
class TemporaryFileRegistry
{
public:
    /** Paths kept at once; a tool has one or two files open for writing. */
    static constexpr int capacity = 8;

    /** Installs the signal handlers. Call once, early in main(). */
    static void removeOnTerminationSignals();

    /** Registers an existing file for removal; returns its slot, or -1 when there is no room. */
    static int add (const char* path) noexcept;

    /** Forgets a slot returned by add(): the file was renamed, removed or kept on purpose. */
    static void release (int slot) noexcept;

private:
    static void removeAllAndRaise (int signalNumber);
};
