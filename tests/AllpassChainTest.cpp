#include "dsp/widening/AllpassChain.h"
#include <complex>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
using corvane::AllpassChain;
using corvane::BranchLanes;
using corvane::ChunkLanes;

AllpassChain chainWithTables (int stages)
{
    AllpassChain chain;
    const auto* a = &AllpassChain::tableA;
    const auto* b = &AllpassChain::tableB;
    chain.install ({a, b, b, a}, stages);
    return chain;
}

// Runs a whole signal through the chain in full chunks, as the widener does.
std::vector<BranchLanes> runInChunks (AllpassChain& chain, std::vector<BranchLanes> signal)
{
    for (size_t start = 0; start < signal.size(); start += corvane::maxChunkSamples)
    {
        const auto length = std::min (signal.size() - start, (size_t) corvane::maxChunkSamples);
        ChunkLanes chunk{};
        std::copy_n (signal.begin() + (std::ptrdiff_t) start, length, chunk.begin());
        chain.process (chunk, (int) length);
        std::copy_n (chunk.begin(), length, signal.begin() + (std::ptrdiff_t) start);
    }
    return signal;
}

// Property: no sections means the input passes untouched, in every lane.
TEST (AllpassChainTest, NoSectionsPassesInputThrough)
{
    auto chain = chainWithTables (0);
    juce::Random random (3);
    std::vector<BranchLanes> input (100);
    for (auto& x : input)
        x = BranchLanes{random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f};

    const auto output = runInChunks (chain, input);
    for (size_t n = 0; n < input.size(); ++n)
        for (int lane = 0; lane < corvane::numBranches; ++lane)
            ASSERT_EQ (output[n][lane], input[n][lane]);
}

// Property: every lane, whichever table it holds, is flat in magnitude at every quality; it only
// moves phase. Lanes with different tables give different phase, and lanes with the same table
// give the same samples, so the lanes never leak into each other.
TEST (AllpassChainTest, EveryLaneIsFlatAndLanesAreIndependent)
{
    for (const auto quality : {corvane::Quality::Live, corvane::Quality::Studio})
    {
        auto chain = chainWithTables (AllpassChain::stagesFor (quality));
        std::vector<BranchLanes> input (4096); // poles at most 0.93: the tail is gone long before
        input.front() = corvane::broadcast (1.0f);
        const auto output = runInChunks (chain, input);

        std::array<std::vector<float>, corvane::numBranches> impulse;
        for (const auto& y : output)
            for (size_t lane = 0; lane < impulse.size(); ++lane)
                impulse[lane].push_back (y[lane]);
        EXPECT_EQ (impulse[0], impulse[3]);
        EXPECT_EQ (impulse[1], impulse[2]);
        EXPECT_NE (impulse[0], impulse[1]);

        for (const auto& response : impulse)
            for (const auto cyclesPerSample : {0.0, 0.002, 0.01, 0.05, 0.2, 0.37, 0.5})
            {
                std::complex<double> sum;
                for (size_t n = 0; n < response.size(); ++n)
                    sum += (double) response[n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * cyclesPerSample * (double) n);
                EXPECT_NEAR (std::abs (sum), 1.0, 1e-4) << cyclesPerSample; // float rounding in the sections
            }
    }
}
} // namespace
