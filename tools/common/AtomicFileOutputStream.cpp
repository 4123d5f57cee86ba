#include "tools/common/AtomicFileOutputStream.h"

#include "tools/common/TemporaryFileRegistry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
// Another writer could have picked the same random name; a few tries make that irrelevant.
constexpr int namingAttempts = 16;
// The longest file name the file systems in use accept, in bytes.
constexpr int maxNameBytes = 255;

juce::String describeErrno()
{
    return juce::String::fromUTF8 (std::strerror (errno));
}

// "." + name + "." + 16 hex digits + ".tmp", with the name shortened (never mid-character) as far
// as the temporary name must be to stay within the longest legal name.
juce::File temporarySibling (const juce::File& target)
{
    const auto suffix = "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16) + ".tmp";
    auto name = target.getFileName();
    while ((int) name.getNumBytesAsUTF8() > maxNameBytes - 1 - suffix.length())
        name = name.dropLastCharacters (1);
    return target.getSiblingFile ("." + name + suffix);
}
} // namespace

AtomicFileOutputStream::AtomicFileOutputStream (const juce::File& targetToReplace)
    : target (targetToReplace)
{
    status = checkTarget (target);
    for (int attempt = 0; status.wasOk() && descriptor < 0 && attempt < namingAttempts; ++attempt)
    {
        // Only a file this stream created is ever removed again.
        const auto candidate = temporarySibling (target);
        descriptor = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            temporary = candidate;
        else if (errno != EEXIST)
            fail (describeErrno());
    }
    if (status.wasOk() && descriptor < 0)
        fail ("no free name for a temporary file");
    if (descriptor >= 0)
        registration = TemporaryFileRegistry::add (temporary.getFullPathName().toRawUTF8());
    keepModeOfTarget();
}

void AtomicFileOutputStream::keepModeOfTarget()
{
    // Replacing a file must not widen who may read it: the new file takes the old one's mode.
    struct stat info
    {
    };
    if (status.wasOk() && ::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && ::fchmod (descriptor, info.st_mode & 07777) != 0)
        fail (describeErrno());
}

AtomicFileOutputStream::~AtomicFileOutputStream()
{
    discard();
}

juce::Result AtomicFileOutputStream::checkTarget (const juce::File& target)
{
    if (target.isDirectory())
        return juce::Result::fail ("it is a folder");
    if (!target.getParentDirectory().isDirectory())
        return juce::Result::fail ("its folder does not exist");

    struct stat info
    {
    };
    if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && !S_ISREG (info.st_mode))
        return juce::Result::fail ("it is not a regular file");
    return juce::Result::ok();
}

bool AtomicFileOutputStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    while (status.wasOk() && numBytes > 0)
    {
        const auto written = ::write (descriptor, bytes, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A full disk may first accept part of a write and refuse the rest with no error.
            fail (written < 0 ? describeErrno() : juce::String ("the disk accepted no more data"));
            break;
        }
        bytes += written;
        numBytes -= (size_t) written;
        position += written;
        length = juce::jmax (length, position);
    }
    return status.wasOk();
}

bool AtomicFileOutputStream::setPosition (juce::int64 newPosition)
{
    if (status.failed())
        return false;
    if (newPosition < 0 || ::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
    {
        fail ("cannot seek to byte " + juce::String (newPosition));
        return false;
    }
    position = newPosition;
    return true;
}

juce::Result AtomicFileOutputStream::finishWriting()
{
    if (status.wasOk() && descriptor >= 0 && ::fsync (descriptor) != 0)
        fail (describeErrno());
    if (descriptor >= 0 && ::close (std::exchange (descriptor, -1)) != 0)
        fail (describeErrno());
    if (status.failed())
        discard();
    return status;
}

juce::Result AtomicFileOutputStream::commit()
{
    finishWriting();
    if (status.wasOk() && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        fail (describeErrno());
    if (status.failed())
    {
        discard();
        return status;
    }

    TemporaryFileRegistry::release (std::exchange (registration, -1));
    temporary = juce::File();
    // Makes the rename itself durable. The data is already on the disk and the new name already
    // visible, so a folder that cannot be synced is no reason to call the write failed.
    const auto folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
    return status;
}

void AtomicFileOutputStream::fail (const juce::String& what)
{
    if (status.wasOk())
        status = juce::Result::fail (what);
}

void AtomicFileOutputStream::discard()
{
    if (descriptor >= 0)
        ::close (std::exchange (descriptor, -1));
    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
    TemporaryFileRegistry::release (std::exchange (registration, -1));
    temporary = juce::File();
}
