#pragma once

#include <complex>
#include <memory>

namespace resonance
{
/** A real-input transform of one power-of-two size and its inverse, with SIMD-aligned buffers of its
    own. The forward transform reads getSamples() and writes getBins() (DC to Nyquist inclusive); the
    inverse reads the bins back into the samples. Both run a complex FFTW transform of half the size
    on the samples taken as pairs, and split or merge its spectrum on SIMD lanes: without copies and
    without allocation. Every instance of a size runs the same plans, so two instances fed the same
    samples give bit-identical results. */
class RealFFT
{
public:
    /** Sizes the transform for 2^order samples (order clamped to 1…16), allocates the buffers and
        finds the plans of that size (made once per process, under a lock). Call from the set-up path. */
    void prepare (int order);

    /** fftSize samples, the input of forward() and the output of inverse(); null before prepare. */
    float* getSamples() noexcept { return samples.get(); }

    /** fftSize / 2 + 1 bins, the output of forward() and the input of inverse(); null before prepare. */
    std::complex<float>* getBins() noexcept { return bins.get(); }

    /** Samples to bins, unscaled. Does nothing before prepare. Real-time safe. */
    void forward() noexcept;

    /** Bins to samples, unscaled: the result is fftSize times the original samples. Overwrites the
        bins; the imaginary parts of DC and Nyquist are ignored. Does nothing before prepare. Real-time safe. */
    void inverse() noexcept;

    /** Samples per transform; 0 before prepare. */
    int getSize() const noexcept { return size; }

private:
    struct Plans;
    struct FftwFree
    {
        void operator() (void* memory) const noexcept;
    };

    static const Plans& plansOfOrder (int order);

    int size = 0;
    const Plans* plans = nullptr; // shared by every instance of this size; alive until the process ends
    std::unique_ptr<float, FftwFree> samples;
    std::unique_ptr<std::complex<float>, FftwFree> bins;
};
} // namespace resonance
