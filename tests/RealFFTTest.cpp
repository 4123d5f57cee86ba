#include "dsp/resonance/RealFFT.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

using resonance::RealFFT;

// Property: a cosine lands in its own bin with half the frame's length as magnitude, and the inverse
// gives back fftSize times the samples, from the smallest frame to the largest.
TEST (RealFFTTest, CosineLandsInItsBinAndTheInverseReturnsTheScaledInput)
{
    for (const auto order : {1, 2, 8, 11, 16})
    {
        RealFFT fft;
        fft.prepare (order);
        const auto size = fft.getSize();
        ASSERT_EQ (size, 1 << order);

        const auto bin = size / 4;
        std::vector<float> input ((size_t) size);
        for (int n = 0; n < size; ++n)
            input[(size_t) n] = (float) std::cos (juce::MathConstants<double>::twoPi * bin * n / size);
        std::copy (input.begin(), input.end(), fft.getSamples());

        fft.forward();
        // Single-precision sums of up to 65536 terms round to a few 1e-7 relative per term.
        const auto tolerance = 1.0e-4f * (float) size;
        for (int k = 0; k <= size / 2; ++k)
            ASSERT_NEAR (std::abs (fft.getBins()[k]), k == bin ? (bin == 0 ? size : size / 2) : 0.0f, tolerance) << "order " << order << ", bin " << k;

        fft.inverse();
        for (int n = 0; n < size; ++n)
            ASSERT_NEAR (fft.getSamples()[n] / (float) size, input[(size_t) n], 1.0e-5f) << "order " << order << ", sample " << n;
    }
}

// Property: two instances of one size give bit-identical bins, which the suppressor's null tests
// between instances rely on; orders outside 1…16 are clamped.
TEST (RealFFTTest, InstancesOfOneSizeAgreeBitForBit)
{
    RealFFT a, b, tooSmall, tooLarge;
    a.prepare (10);
    b.prepare (10);
    tooSmall.prepare (-3);
    tooLarge.prepare (40);
    EXPECT_EQ (tooSmall.getSize(), 2);
    EXPECT_EQ (tooLarge.getSize(), 1 << 16);

    juce::Random random (3);
    for (int n = 0; n < a.getSize(); ++n)
        a.getSamples()[n] = b.getSamples()[n] = random.nextFloat() * 2.0f - 1.0f;
    a.forward();
    b.forward();
    for (int k = 0; k <= a.getSize() / 2; ++k)
        ASSERT_EQ (a.getBins()[k], b.getBins()[k]) << "bin " << k;
}
