/*
 * Reads a file through a POSIX descriptor. The constructor opens it without blocking, uses fstat
 * on that descriptor to check that it is a regular file, and records its size; otherwise it keeps
 * the reason in status. read() uses pread at the stream's own position, retries on EINTR and
 * latches any error into status. readAll() reads the whole file in chunks of at most 1 MiB. Once
 * status has failed, read() returns 0 and readAll() returns that status, so callers check the
 * result rather than counting bytes.
 */
#include "tools/common/RegularFileInputStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String describeErrno (int error)
{
    // ENOENT gets its own short wording; every other errno uses the C library's text.
    return error == ENOENT ? juce::String ("no such file") : juce::String::fromUTF8 (std::strerror (error));
}

juce::String describeKind (mode_t mode)
{
    if (S_ISDIR (mode))
        return "it is a folder";
    if (S_ISFIFO (mode))
        return "it is a pipe, not a regular file";
    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "it is a device, not a regular file";
    return "it is not a regular file";
}
} // namespace

RegularFileInputStream::RegularFileInputStream (const juce::File& file)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; the type is checked
    // on the open descriptor, so the file cannot be swapped between check and use.
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        status = juce::Result::fail (describeErrno (errno));
        return;
    }

    struct stat info
    {
    };
    if (::fstat (descriptor, &info) != 0)
        status = juce::Result::fail (describeErrno (errno));
    else if (!S_ISREG (info.st_mode))
        status = juce::Result::fail (describeKind (info.st_mode));
    else
        totalLength = (juce::int64) info.st_size;
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

juce::Result RegularFileInputStream::readAll (juce::MemoryBlock& destination, juce::int64 maxBytes)
{
    if (status.failed())
        return status;
    if (totalLength > maxBytes)
        return juce::Result::fail ("it holds " + juce::String (totalLength) + " bytes, more than the " + juce::String (maxBytes) + " accepted");

    // One byte more than the limit tells a file that grew since it was opened.
    destination.setSize ((size_t) maxBytes + 1);
    // Reading always starts at the beginning, whatever earlier reads left in position.
    setPosition (0);
    auto* bytes = static_cast<char*> (destination.getData());
    juce::int64 got = 0;
    // Example: with maxBytes 10 the buffer holds 11 bytes and each request asks for at most 11 -
    // got; if the file grew to 20 bytes, got reaches 11, the loop ends and the call fails instead
    // of returning a truncated file.
    while (got <= maxBytes)
    {
        const auto chunk = read (bytes + got, (int) juce::jmin ((juce::int64) 1 << 20, maxBytes + 1 - got));
        if (chunk <= 0)
            break;
        got += chunk;
    }
    if (status.failed())
        return status;
    if (got > maxBytes)
        return juce::Result::fail ("it holds more than the " + juce::String (maxBytes) + " bytes accepted");
    destination.setSize ((size_t) got);
    return juce::Result::ok();
}

int RegularFileInputStream::read (void* destination, int maxBytes)
{
    if (status.failed() || maxBytes <= 0)
        return 0;
    for (;;)
    {
        const auto got = ::pread (descriptor, destination, (size_t) maxBytes, (off_t) position);
        // pread returns EINTR when a signal interrupts it before any data is transferred, so the
        // call is retried at the same position.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            status = juce::Result::fail (describeErrno (errno));
            return 0;
        }
        position += got;
        return (int) got;
    }
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    // Positions are clamped to the size seen on opening, so seeking never goes past it, and the
    // call always reports success.
    position = juce::jlimit ((juce::int64) 0, totalLength, newPosition);
    return true;
}
