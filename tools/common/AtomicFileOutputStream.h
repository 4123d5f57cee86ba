#pragma once

#include <juce_core/juce_core.h>

/** Writes a file so that nobody ever finds half of it: the bytes go to a hidden temporary file in
    the target's folder, and only commit() puts them in place, after flushing them to the disk, by
    renaming the temporary file over the target. Every write is checked, short writes included; the
    first failure sticks, and commit() then reports it, removes the temporary file and leaves the
    target exactly as it was. Destroying the stream without a successful commit() does the same, and
    so does a termination signal once TemporaryFileRegistry::removeOnTerminationSignals() is set up.
    The new file keeps the mode of the file it replaces, and the temporary name fits beside any
    legal target name.

    Unbuffered: each write() reaches the operating system at once, so callers write in blocks. */
class AtomicFileOutputStream : public juce::OutputStream
{
public:
    /** Creates the temporary file beside the target. Check getStatus() before writing. */
    explicit AtomicFileOutputStream (const juce::File& targetToReplace);
    /** Removes the temporary file unless commit() succeeded. */
    ~AtomicFileOutputStream() override;

    /** Whether a target can be written at all: its folder exists and it is not a folder, device or
        other special file (renaming over /dev/null would replace the device). */
    static juce::Result checkTarget (const juce::File& target);

    /** The first failure so far: opening, writing or seeking. */
    juce::Result getStatus() const { return status; }

    /** Flushes the data to the disk and closes the file, leaving it to commit(), so that several
        files can be completed before any of them replaces its target. Returns the first failure so
        far; after any failure nothing is left behind. */
    juce::Result finishWriting();

    /** Finishes writing if that is not done yet and renames the file over the target. Returns the
        first failure of the whole life of the stream; after any failure nothing is left behind. */
    juce::Result commit();

    /** The size of the file so far: one past the furthest byte written. */
    juce::int64 getLength() const noexcept { return length; }

    /** Nothing to do: there is no buffer, and commit() syncs the disk. */
    void flush() override {}
    /** Moves the write position, e.g. back to a header. False after any failure. */
    bool setPosition (juce::int64 newPosition) override;
    /** The byte that the next write() goes to. */
    juce::int64 getPosition() override { return position; }
    /** Writes all the bytes or fails; false after any failure. */
    bool write (const void* data, size_t numBytes) override;

private:
    void keepModeOfTarget();
    void fail (const juce::String& what);
    void discard();

    juce::File target, temporary;
    int descriptor = -1, registration = -1;
    juce::int64 position = 0, length = 0;
    juce::Result status = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE (AtomicFileOutputStream)
};
