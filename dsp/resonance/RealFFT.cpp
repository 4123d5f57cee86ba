#include "RealFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace resonance
{
namespace
{
constexpr int maxOrder = 16;

// FFTW's planner is not thread-safe: every plan of ours is made under this lock.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

struct RealFFT::Plans
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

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
        // plans may run on any of them: FFTW requires the same alignment as at planning.
        const auto n = 1 << order;
        auto* planSamples = fftwf_alloc_real ((size_t) n);
        auto* planBins = fftwf_alloc_complex ((size_t) (n / 2 + 1));
        plans.forward = fftwf_plan_dft_r2c_1d (n, planSamples, planBins, FFTW_ESTIMATE);
        plans.inverse = fftwf_plan_dft_c2r_1d (n, planBins, planSamples, FFTW_ESTIMATE);
        fftwf_free (planBins);
        fftwf_free (planSamples);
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
    if (plans != nullptr)
        fftwf_execute_dft_r2c (plans->forward, samples.get(), reinterpret_cast<fftwf_complex*> (bins.get()));
}

void RealFFT::inverse() noexcept
{
    if (plans != nullptr)
        fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (bins.get()), samples.get());
}
} // namespace resonance
