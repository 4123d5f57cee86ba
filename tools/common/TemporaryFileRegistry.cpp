#include "tools/common/TemporaryFileRegistry.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
// A slot is claimed by one writer, filled, then published; the handler reads published slots only.
struct Slot
{
    std::atomic<bool> claimed{false}, published{false};
    char path[PATH_MAX]{};
};

std::array<Slot, TemporaryFileRegistry::capacity> slots;

constexpr int terminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
} // namespace

void TemporaryFileRegistry::removeOnTerminationSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = removeAllAndRaise;
    action.sa_flags = static_cast<int> (SA_RESETHAND);
    sigemptyset (&action.sa_mask);
    for (const auto signalNumber : terminationSignals)
        sigaddset (&action.sa_mask, signalNumber);
    for (const auto signalNumber : terminationSignals)
        sigaction (signalNumber, &action, nullptr);
}

int TemporaryFileRegistry::add (const char* path) noexcept
{
    if (std::strlen (path) >= PATH_MAX)
        return -1;
    for (int i = 0; i < capacity; ++i)
    {
        auto& slot = slots[(size_t) i];
        if (slot.claimed.exchange (true, std::memory_order_acquire))
            continue;
        std::strcpy (slot.path, path);
        slot.published.store (true, std::memory_order_release);
        return i;
    }
    return -1;
}

void TemporaryFileRegistry::release (int slot) noexcept
{
    if (slot < 0 || slot >= capacity)
        return;
    slots[(size_t) slot].published.store (false, std::memory_order_release);
    slots[(size_t) slot].claimed.store (false, std::memory_order_release);
}

void TemporaryFileRegistry::removeAllAndRaise (int signalNumber)
{
    // Only async-signal-safe calls here: unlink and raise.
    for (auto& slot : slots)
        if (slot.published.load (std::memory_order_acquire))
            ::unlink (slot.path);
    // The handler was reset on entry; the signal stays blocked until this returns, then ends the
    // process with the default action.
    std::raise (signalNumber);
}
