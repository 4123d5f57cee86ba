// Compiled once per instruction set: foreach_target includes this file again for every target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/resonance/RealFFT.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include "RealFFT.h"

#include <hwy/highway.h>

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

// A real frame x of N samples, taken as N/2 complex values z[n] = x[2n] + i·x[2n+1], has the half-size
// spectrum Z = E + i·O, where E and O are the spectra of the even and the odd samples. The frame's
// spectrum is X[k] = E[k] + w^k·O[k] with w = e^(−2πi/N), and bins k and N/2 − k share their E and O:
//   X[k] = E + w^k·O,  X[N/2 − k] = conj (E − w^k·O),
//   with E = (Z[k] + conj Z[N/2 − k]) / 2 and O = −i·(Z[k] − conj Z[N/2 − k]) / 2.
// The inverse runs the same steps backwards, scaled by 2 so that the result is N times the frame.

HWY_BEFORE_NAMESPACE();
namespace resonance::RealSpectrum::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Bins k … k + lanes − 1 and their mirrors N/2 − k − lanes + 1 … N/2 − k, as real and imaginary
// parts with the mirrors reversed, so that lane j holds bin k + j and its mirror N/2 − k − j.
template <class Tag>
struct MirroredPairs
{
    hn::Vec<Tag> re, im, mirrorRe, mirrorIm;

    MirroredPairs (Tag tag, const float* bins, int k, int mirror)
    {
        hn::LoadInterleaved2 (tag, bins + 2 * k, re, im);
        hn::LoadInterleaved2 (tag, bins + 2 * mirror, mirrorRe, mirrorIm);
        mirrorRe = hn::Reverse (tag, mirrorRe);
        mirrorIm = hn::Reverse (tag, mirrorIm);
    }

    void store (Tag tag, float* bins, int k, int mirror) const
    {
        hn::StoreInterleaved2 (re, im, tag, bins + 2 * k);
        hn::StoreInterleaved2 (hn::Reverse (tag, mirrorRe), hn::Reverse (tag, mirrorIm), tag, bins + 2 * mirror);
    }
};

template <class Tag>
void splitAt (Tag tag, float* bins, const float* twiddleRe, const float* twiddleIm, int half, int k)
{
    const auto mirror = half - k - (int) hn::Lanes (tag) + 1;
    MirroredPairs<Tag> z (tag, bins, k, mirror);
    const auto halfOf = hn::Set (tag, 0.5f);
    const auto evenRe = hn::Mul (hn::Add (z.re, z.mirrorRe), halfOf);
    const auto evenIm = hn::Mul (hn::Sub (z.im, z.mirrorIm), halfOf);
    const auto oddRe = hn::Mul (hn::Add (z.im, z.mirrorIm), halfOf);
    const auto oddIm = hn::Mul (hn::Sub (z.mirrorRe, z.re), halfOf);

    const auto wRe = hn::LoadU (tag, twiddleRe + k);
    const auto wIm = hn::LoadU (tag, twiddleIm + k);
    const auto turnedRe = hn::Sub (hn::Mul (wRe, oddRe), hn::Mul (wIm, oddIm));
    const auto turnedIm = hn::Add (hn::Mul (wRe, oddIm), hn::Mul (wIm, oddRe));

    z.re = hn::Add (evenRe, turnedRe);
    z.im = hn::Add (evenIm, turnedIm);
    z.mirrorRe = hn::Sub (evenRe, turnedRe);
    z.mirrorIm = hn::Sub (turnedIm, evenIm);
    z.store (tag, bins, k, mirror);
}

template <class Tag>
void mergeAt (Tag tag, float* bins, const float* twiddleRe, const float* twiddleIm, int half, int k)
{
    const auto mirror = half - k - (int) hn::Lanes (tag) + 1;
    MirroredPairs<Tag> x (tag, bins, k, mirror);
    const auto sumRe = hn::Add (x.re, x.mirrorRe);
    const auto sumIm = hn::Sub (x.im, x.mirrorIm);
    const auto differenceRe = hn::Sub (x.re, x.mirrorRe);
    const auto differenceIm = hn::Add (x.im, x.mirrorIm);

    // The difference turned back by conj (w^k).
    const auto wRe = hn::LoadU (tag, twiddleRe + k);
    const auto wIm = hn::LoadU (tag, twiddleIm + k);
    const auto turnedRe = hn::Add (hn::Mul (wRe, differenceRe), hn::Mul (wIm, differenceIm));
    const auto turnedIm = hn::Sub (hn::Mul (wRe, differenceIm), hn::Mul (wIm, differenceRe));

    x.re = hn::Sub (sumRe, turnedIm);
    x.im = hn::Add (sumIm, turnedRe);
    x.mirrorRe = hn::Add (sumRe, turnedIm);
    x.mirrorIm = hn::Sub (turnedRe, sumIm);
    x.store (tag, bins, k, mirror);
}

// Runs step on every pair k, N/2 − k with 0 < k ≤ N/4: whole vectors while a vector and its mirror
// do not overlap, then one pair at a time (the middle bin pairs with itself).
template <class Step>
void forEachPair (int half, const Step& step)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int k = 1;
    for (; k + lanes - 1 < half - k - lanes + 1; k += lanes)
        step (tag, k);
    for (; k <= half / 2; ++k)
        step (hn::CappedTag<float, 1>(), k);
}

void Split (float* bins, const float* twiddleRe, const float* twiddleIm, int half)
{
    // DC and Nyquist come from the sum and the difference of the even and odd sums.
    const auto dcRe = bins[0], dcIm = bins[1];
    bins[0] = dcRe + dcIm;
    bins[1] = 0.0f;
    bins[2 * half] = dcRe - dcIm;
    bins[2 * half + 1] = 0.0f;
    forEachPair (half, [&] (auto tag, int k)
                 { splitAt (tag, bins, twiddleRe, twiddleIm, half, k); });
}

void Merge (float* bins, const float* twiddleRe, const float* twiddleIm, int half)
{
    const auto dc = bins[0], nyquist = bins[2 * half];
    bins[0] = dc + nyquist;
    bins[1] = dc - nyquist;
    forEachPair (half, [&] (auto tag, int k)
                 { mergeAt (tag, bins, twiddleRe, twiddleIm, half, k); });
}
} // namespace resonance::RealSpectrum::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace resonance
{
struct RealFFT::Plans
{
    fftwf_plan forward = nullptr;            // complex, N/2 points
    fftwf_plan backward = nullptr;           // complex, N/2 points
    std::vector<float> twiddleRe, twiddleIm; // w^k for k = 0 … N/4
};

namespace RealSpectrum
{
HWY_EXPORT (Split);
HWY_EXPORT (Merge);
} // namespace RealSpectrum

namespace
{
constexpr int maxOrder = 16;
constexpr double pi = 3.14159265358979323846;

// FFTW's planner is not thread-safe: every plan of ours is made under this lock.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

void RealFFT::FftwFree::operator() (void* memory) const noexcept
{
    fftwf_free (memory);
}

const RealFFT::Plans& RealFFT::plansOfOrder (int order)
{
    static std::array<Plans, maxOrder + 1> plansByOrder;

    const std::lock_guard<std::mutex> guard (plannerLock());
    auto& plans = plansByOrder[(size_t) order];
    if (plans.forward == nullptr)
    {
        // Planned on arrays from FFTW's own allocator, as every instance's buffers are, so that the
        // plans may run on any of them: FFTW requires the same alignment as at planning. The
        // estimate is deterministic: every process picks the same plan and rounds the same way.
        const auto half = 1 << (order - 1);
        auto* planIn = fftwf_alloc_complex ((size_t) half);
        auto* planOut = fftwf_alloc_complex ((size_t) half + 1);
        plans.forward = fftwf_plan_dft_1d (half, planIn, planOut, FFTW_FORWARD, FFTW_ESTIMATE);
        plans.backward = fftwf_plan_dft_1d (half, planOut, planIn, FFTW_BACKWARD, FFTW_ESTIMATE);
        fftwf_free (planOut);
        fftwf_free (planIn);

        const auto size = 2 * half;
        for (int k = 0; k <= half / 2; ++k)
        {
            const auto angle = -2.0 * pi * k / size;
            plans.twiddleRe.push_back ((float) std::cos (angle));
            plans.twiddleIm.push_back ((float) std::sin (angle));
        }
    }
    return plans;
}

void RealFFT::prepare (int order)
{
    order = std::clamp (order, 1, maxOrder);
    size = 1 << order;
    samples.reset (fftwf_alloc_real ((size_t) size));
    bins.reset (reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) (size / 2 + 1))));
    std::fill_n (samples.get(), size, 0.0f);
    std::fill_n (bins.get(), size / 2 + 1, std::complex<float>());
    plans = &plansOfOrder (order);
}

void RealFFT::forward() noexcept
{
    if (plans == nullptr)
        return;

    fftwf_execute_dft (plans->forward, reinterpret_cast<fftwf_complex*> (samples.get()), reinterpret_cast<fftwf_complex*> (bins.get()));
    HWY_DYNAMIC_DISPATCH (RealSpectrum::Split)
    (reinterpret_cast<float*> (bins.get()), plans->twiddleRe.data(), plans->twiddleIm.data(), size / 2);
}

void RealFFT::inverse() noexcept
{
    if (plans == nullptr)
        return;

    HWY_DYNAMIC_DISPATCH (RealSpectrum::Merge)
    (reinterpret_cast<float*> (bins.get()), plans->twiddleRe.data(), plans->twiddleIm.data(), size / 2);
    fftwf_execute_dft (plans->backward, reinterpret_cast<fftwf_complex*> (bins.get()), reinterpret_cast<fftwf_complex*> (samples.get()));
}
} // namespace resonance
#endif
