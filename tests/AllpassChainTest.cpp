#include "dsp/widening/AllpassChain.h"
#include <complex>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
using corvane::AllpassChain;
using corvane::BranchLanes;

AllpassChain chainWithTables (int stages)
{
    AllpassChain chain;
    const auto* a = &AllpassChain::tableA;
    const auto* b = &AllpassChain::tableB;
    chain.install ({a, b, b, a}, stages);
    return chain;
}

// Property: no sections means the input passes untouched, in every lane.
TEST (AllpassChainTest, NoSectionsPassesInputThrough)
{
    auto chain = chainWithTables (0);
    juce::Random random (3);
    for (int n = 0; n < 100; ++n)
    {
        const BranchLanes x{random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f};
        const auto y = chain.process (x);
        for (int lane = 0; lane < corvane::numBranches; ++lane)
            ASSERT_EQ (y[lane], x[lane]);
    }
}

// Property: every lane, whichever table it holds, is flat in magnitude at every quality; it only
// moves phase. Lanes with different tables give different phase, and lanes with the same table
// give the same samples, so the lanes never leak into each other.
TEST (AllpassChainTest, EveryLaneIsFlatAndLanesAreIndependent)
{
    for (const auto quality : {corvane::Quality::Live, corvane::Quality::Studio})
    {
        auto chain = chainWithTables (AllpassChain::stagesFor (quality));
        std::array<std::vector<float>, corvane::numBranches> impulse;
        for (int n = 0; n < 4096; ++n) // poles at most 0.93: the tail is gone long before
        {
            const auto y = chain.process (corvane::broadcast (n == 0 ? 1.0f : 0.0f));
            for (size_t lane = 0; lane < impulse.size(); ++lane)
                impulse[lane].push_back (y[lane]);
        }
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
