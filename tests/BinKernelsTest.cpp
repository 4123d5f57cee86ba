#include "dsp/resonance/BinKernels.h"
#include "tests/InstructionSets.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace resonance;

namespace
{
std::vector<float> randomMagnitudes (int count, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> values ((size_t) count);
    for (auto& v : values)
        v = std::pow (10.0f, 4.0f * random.nextFloat() - 2.0f); // four decades, as a dense spectrum spans
    return values;
}
} // namespace

// Property: the vectorised power of ten stays within 1e-6 of the exact value, relative, over every
// attenuation in use (-100 to 100 dB), on every lane and in the scalar tail, and mutes from 100 dB
// on. The bound is the exponential's 1 ulp plus the rounding of its argument, |dB| · ln(10) / 20,
// which grows to 12 ulp of the argument's 2^-24 at 100 dB: far below what a listener or the
// golden renders could tell.
TEST (BinKernelsTest, GainsMatchThePowerOfTen)
{
    std::vector<float> reductionsDb;
    for (int i = -10000; i <= 11000; ++i)
        reductionsDb.push_back ((float) i * 0.01f);
    reductionsDb.push_back (1.0e30f);
    std::vector<float> gains (reductionsDb.size());
    BinKernels::gainsFromReductions (reductionsDb.data(), gains.data(), (int) gains.size());

    for (size_t i = 0; i < gains.size(); ++i)
    {
        const auto db = reductionsDb[i];
        if (db >= 100.0f)
        {
            ASSERT_EQ (gains[i], 0.0f) << db;
            ASSERT_EQ (BinKernels::gainFromReduction (db), 0.0f) << db;
            continue;
        }
        const auto exact = std::pow (10.0, -0.05 * (double) db);
        ASSERT_NEAR (gains[i], exact, exact * 1.0e-6) << db << " dB";
        ASSERT_NEAR (BinKernels::gainFromReduction (db), exact, exact * 1.0e-6) << db << " dB";
    }
    EXPECT_EQ (BinKernels::gainFromReduction (0.0f), 1.0f); // an untouched bin keeps its exact value
}

struct UpperFloors
{
    std::vector<float> first, second, third, floor;

    UpperFloors (const std::vector<float>& magnitudes, int hi, int halfWidth, float thresholdRatio)
        : first ((size_t) hi, -1.0f), second ((size_t) hi, -1.0f), third ((size_t) hi, -1.0f), floor ((size_t) hi, -1.0f)
    {
        BinKernels::findUpperNeighbours ({magnitudes.data(), first.data(), second.data(), third.data(), floor.data(), halfWidth, thresholdRatio}, 1, hi);
    }
};

// Property: where no bin is settled early (a threshold ratio of 0 lets every bin stand out), the three
// largest upper neighbours equal those of a plain sort and the floor is their sum, exactly, for
// every neighbourhood width and for ranges that end inside a vector.
TEST (BinKernelsTest, LargestUpperNeighboursMatchASort)
{
    testing_support::forEachInstructionSet (
        [] (const std::string& instructionSet)
        {
            for (const auto halfWidth : {2, 9, 17, 48})
            {
                for (const auto hi : {512, 1024, 37})
                {
                    auto magnitudes = randomMagnitudes (hi + halfWidth, halfWidth + hi);
                    magnitudes[10] = magnitudes[11]; // ties, which the network keeps as two values
                    const UpperFloors upper (magnitudes, hi, halfWidth, 0.0f);

                    for (int i = 1; i < hi; ++i)
                    {
                        std::vector<float> neighbours (magnitudes.begin() + i + 1, magnitudes.begin() + i + 1 + halfWidth);
                        std::sort (neighbours.begin(), neighbours.end(), std::greater<>());
                        neighbours.resize (std::max<size_t> (neighbours.size(), 3), 0.0f); // fewer than three count as 0
                        ASSERT_EQ (upper.first[(size_t) i], neighbours[0]) << instructionSet << ", width " << halfWidth << ", bin " << i;
                        ASSERT_EQ (upper.second[(size_t) i], neighbours[1]) << instructionSet << ", width " << halfWidth << ", bin " << i;
                        ASSERT_EQ (upper.third[(size_t) i], neighbours[2]) << instructionSet << ", width " << halfWidth << ", bin " << i;
                        ASSERT_EQ (upper.floor[(size_t) i], neighbours[0] + neighbours[1] + neighbours[2]) << instructionSet << ", width " << halfWidth << ", bin " << i;
                    }
                }
            }
        });
}

// Property: bins settled early by the bound on their floor get exactly the quiet bins' step they
// would get against the exact floor, and the bins that stand out keep their exact neighbours: the
// shortcut changes no bit of the detection, the attenuations or the list of bins that stand out.
TEST (BinKernelsTest, BinsSettledEarlyDecayAsAgainstTheirExactFloor)
{
    int settledEarly = 0, standingOut = 0;
    testing_support::forEachInstructionSet (
        [&] (const std::string& instructionSet)
        {
            for (const auto halfWidth : {2, 3, 9, 17})
            {
                for (const auto thresholdRatio : {1.0f, 1.5f, 3.7f})
                {
                    constexpr int hi = 1025;
                    // A dense spectrum within 10 dB, where most bins are settled early, with a peak every 50 bins.
                    auto magnitudes = randomMagnitudes (hi + halfWidth, 7 * halfWidth);
                    for (size_t i = 0; i < magnitudes.size(); ++i)
                        magnitudes[i] = (i % 50 == 0 ? 20.0f : 1.0f) * (1.0f + 0.25f * std::log10 (magnitudes[i]));
                    const UpperFloors exact (magnitudes, hi, halfWidth, 0.0f);
                    const UpperFloors early (magnitudes, hi, halfWidth, thresholdRatio);

                    const auto decay = [&] (const UpperFloors& upper, std::vector<float>& detection, std::vector<float>& reductionsDb, std::vector<int>& bins)
                    {
                        detection = randomMagnitudes (hi, 3);
                        reductionsDb = randomMagnitudes (hi, 5);
                        bins.assign ((size_t) hi, -1);
                        const auto count = BinKernels::decayQuietBins ({magnitudes.data(), upper.floor.data(), detection.data(), reductionsDb.data(),
                                                                        bins.data(), thresholdRatio, 0.9f, 16.0f, 1.0f},
                                                                       1, hi);
                        bins.resize ((size_t) count);
                    };
                    std::vector<float> exactDetection, exactReductions, earlyDetection, earlyReductions;
                    std::vector<int> exactBins, earlyBins;
                    decay (exact, exactDetection, exactReductions, exactBins);
                    decay (early, earlyDetection, earlyReductions, earlyBins);

                    ASSERT_EQ (earlyBins, exactBins) << instructionSet << ", width " << halfWidth << ", ratio " << thresholdRatio;
                    ASSERT_EQ (earlyDetection, exactDetection) << instructionSet << ", width " << halfWidth << ", ratio " << thresholdRatio;
                    ASSERT_EQ (earlyReductions, exactReductions) << instructionSet << ", width " << halfWidth << ", ratio " << thresholdRatio;
                    for (const auto i : exactBins)
                    {
                        ASSERT_EQ (early.first[(size_t) i], exact.first[(size_t) i]) << instructionSet << ", bin " << i;
                        ASSERT_EQ (early.second[(size_t) i], exact.second[(size_t) i]) << instructionSet << ", bin " << i;
                        ASSERT_EQ (early.third[(size_t) i], exact.third[(size_t) i]) << instructionSet << ", bin " << i;
                    }
                    for (int i = 1; i < hi; ++i)
                        settledEarly += early.floor[(size_t) i] != exact.floor[(size_t) i] ? 1 : 0;
                    standingOut += (int) exactBins.size();
                }
            }
        });
    EXPECT_GT (settledEarly, 1000); // both paths were taken
    EXPECT_GT (standingOut, 100);
}

// Property: magnitudes, gains and band powers agree with the plain per-bin formulas: magnitudes to
// 1 ulp (single against double precision hypot), gains exactly, powers to double rounding.
TEST (BinKernelsTest, PerBinLoopsMatchThePlainFormulas)
{
    for (const auto count : {513, 1025, 7})
    {
        const auto parts = randomMagnitudes (2 * count, count);
        std::vector<float> bins (parts.begin(), parts.end());
        std::vector<float> magnitudes ((size_t) count);
        BinKernels::magnitudes (bins.data(), magnitudes.data(), 1, count);
        for (int i = 1; i < count; ++i)
        {
            const auto exact = std::hypot ((double) bins[2 * (size_t) i], (double) bins[2 * (size_t) i + 1]);
            ASSERT_NEAR (magnitudes[(size_t) i], exact, exact * 1.2e-7) << "bin " << i; // 1 ulp
        }

        const auto gains = randomMagnitudes (count, 3 * count);
        auto scaled = bins;
        BinKernels::applyGains (scaled.data(), gains.data(), count);
        for (size_t i = 0; i < (size_t) count; ++i)
        {
            ASSERT_EQ (scaled[2 * i], bins[2 * i] * gains[i]) << "bin " << i;
            ASSERT_EQ (scaled[2 * i + 1], bins[2 * i + 1] * gains[i]) << "bin " << i;
        }

        double plain = 0.0;
        for (int i = 3; i < count - 1; ++i)
            plain += (double) magnitudes[(size_t) i] * (double) magnitudes[(size_t) i] * gains[(size_t) i];
        EXPECT_NEAR (BinKernels::weightedPower (magnitudes.data(), gains.data(), 3, count - 1), plain, plain * 1.0e-13);
    }
}

// Property: on every instruction set and at odd sizes, the excess over the harshness floor and its
// peaks match a plain loop exactly: peaks in ascending order, a plateau's first bin only (at least
// the lower neighbour, more than the upper), nothing below the smallest depth or at either end.
TEST (BinKernelsTest, ExcessPeaksMatchThePlainLoop)
{
    testing_support::forEachInstructionSet (
        [] (const std::string& instructionSet)
        {
            for (const auto count : {513, 1025, 37, 3})
            {
                juce::Random random (count);
                std::vector<float> reductionsDb ((size_t) count), harshnessDb ((size_t) count);
                for (size_t i = 0; i < reductionsDb.size(); ++i)
                {
                    harshnessDb[i] = random.nextBool() ? 0.0f : 3.0f * random.nextFloat();
                    // Quantised, so that plateaus and ties occur; sometimes below the floor.
                    reductionsDb[i] = harshnessDb[i] + 0.25f * (float) (random.nextInt (9) - 2);
                }

                std::vector<float> excessDb ((size_t) count, -1.0f);
                std::vector<int> peakBins ((size_t) count, -1);
                const auto numPeaks = BinKernels::findExcessPeaks ({reductionsDb.data(), harshnessDb.data(), excessDb.data(), peakBins.data(), 0.1f}, count);

                std::vector<float> plainExcess;
                for (size_t i = 0; i < reductionsDb.size(); ++i)
                    plainExcess.push_back (std::max (0.0f, reductionsDb[i] - harshnessDb[i]));
                std::vector<int> plainPeaks;
                for (size_t i = 1; i + 1 < plainExcess.size(); ++i)
                    if (plainExcess[i] >= 0.1f && plainExcess[i] >= plainExcess[i - 1] && plainExcess[i] > plainExcess[i + 1])
                        plainPeaks.push_back ((int) i);

                EXPECT_EQ (excessDb, plainExcess) << instructionSet << ", " << count << " bins";
                ASSERT_EQ (numPeaks, (int) plainPeaks.size()) << instructionSet << ", " << count << " bins";
                EXPECT_EQ (std::vector<int> (peakBins.begin(), peakBins.begin() + numPeaks), plainPeaks) << instructionSet << ", " << count << " bins";
            }
        });
}
