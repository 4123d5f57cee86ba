#include "processor/DryDelayLine.h"

#include <gtest/gtest.h>

// Property: whatever the block sizes, the samples leaving the ring are the input delayed by exactly
// the delay, silence before; a restart forgets everything and takes the new delay.
TEST (DryDelayLineTest, DelaysByExactlyTheDelayAtAnyBlockSizeAndRestartsSilent)
{
    struct Case
    {
        int delay, blockSize;
    };
    for (const auto& c : {Case{1024, 512}, Case{2048, 37}, Case{1024, 1}, Case{5, 3000}, Case{2048, 2048}, Case{0, 37}, Case{0, 512}})
    {
        SCOPED_TRACE (juce::String (c.delay) + " / " + juce::String (c.blockSize));
        DryDelayLine line;
        line.prepare (2048, 512); // blocks up to 3000 grow the output once
        line.restart (c.delay);

        const auto length = 3 * 2048 + 17;
        juce::AudioBuffer<float> input (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                input.setSample (ch, i, (float) (ch * 100000 + i + 1)); // exact in float

        for (int start = 0; start < length; start += c.blockSize)
        {
            const auto n = juce::jmin (c.blockSize, length - start);
            const juce::AudioBuffer<float> block (input.getArrayOfWritePointers(), 2, start, n);
            line.push (block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto source = start + i - c.delay;
                    ASSERT_EQ (line.delayed().getSample (ch, i), source >= 0 ? input.getSample (ch, source) : 0.0f) << start + i;
                }
        }

        line.restart (7);
        juce::AudioBuffer<float> ones (2, 10);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, 10);
        line.push (ones);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (line.delayed().getSample (1, i), i < 7 ? 0.0f : 1.0f) << i;
    }
}
