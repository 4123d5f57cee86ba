#include "dsp/resonance/RealFFT.h"
#include "tests/InstructionSets.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <vector>

using resonance::RealFFT;

// Property: the bins equal a plain double-precision DFT, and the inverse gives back fftSize times
// the samples, from the smallest frame to the largest, on every instruction set.
TEST (RealFFTTest, BinsMatchAPlainTransformAndTheInverseReturnsTheScaledInput)
{
    testing_support::forEachInstructionSet (
        [] (const std::string& instructionSet)
        {
            for (const auto order : {1, 2, 3, 8, 11, 16})
            {
                RealFFT fft;
                fft.prepare (order);
                const auto size = fft.getSize();
                ASSERT_EQ (size, 1 << order);

                juce::Random random (order);
                std::vector<float> input ((size_t) size);
                for (auto& sample : input)
                    sample = random.nextFloat() * 2.0f - 1.0f;
                std::copy (input.begin(), input.end(), fft.getSamples());
                fft.forward();

                // Single-precision rounding grows with the size; a misplaced or conjugated bin errs by its whole magnitude.
                const auto tolerance = 2.0e-6 * size;
                for (int k = 0; k <= size / 2 && order <= 11; ++k)
                {
                    std::complex<double> exact;
                    for (int n = 0; n < size; ++n)
                        exact += (double) input[(size_t) n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * k * n / size);
                    ASSERT_NEAR (fft.getBins()[k].real(), exact.real(), tolerance) << instructionSet << ", order " << order << ", bin " << k;
                    ASSERT_NEAR (fft.getBins()[k].imag(), exact.imag(), tolerance) << instructionSet << ", order " << order << ", bin " << k;
                }

                fft.inverse();
                for (int n = 0; n < size; ++n)
                    ASSERT_NEAR (fft.getSamples()[n] / (float) size, input[(size_t) n], 1.0e-5f)
                        << instructionSet << ", order " << order << ", sample " << n;
            }
        });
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
