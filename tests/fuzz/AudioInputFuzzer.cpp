#include "processor/InputSanitiser.h"
#include "tools/render/AudioFileReader.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <cstdlib>

// Every input is an audio file as the renderer opens it: the header through the reader's checks,
// then the audio block by block to its end. Besides the sanitizers' own checks, each run verifies
// what the renderer relies on: an opened reader describes playable audio, no read delivers more
// frames than asked for, and what it delivers is finite once sanitised, as the renderer plays it.
namespace
{
constexpr int blockFrames = 512;
// Compressed formats can expand a few bytes into long audio; this many frames show every decoder path.
constexpr juce::int64 maxFramesPerInput = 1 << 20;

void expectOrAbort (bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String error;
    auto reader = AudioFileReader::open (std::make_unique<juce::MemoryInputStream> (data, size, false), error);
    if (reader == nullptr)
    {
        expectOrAbort (error.isNotEmpty());
        return 0;
    }

    expectOrAbort (reader->getNumChannels() >= 1 && reader->getSampleRate() > 0.0 && reader->getLengthInFrames().value_or (0) >= 0);
    juce::AudioBuffer<float> block (2, blockFrames);
    for (juce::int64 framesRead = 0; framesRead < maxFramesPerInput;)
    {
        const auto got = reader->read (block, blockFrames);
        expectOrAbort (got >= 0 && got <= blockFrames);
        expectOrAbort (InputSanitiser::sanitise (block, got) <= 2 * got);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < got; ++n)
                expectOrAbort (std::isfinite (block.getSample (ch, n)));
        framesRead += got;
        if (got < blockFrames)
            break;
    }
    return 0;
}
