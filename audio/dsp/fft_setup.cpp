/*
 * Builds a real FFT plan when the size changes and runs it in place, with the inverse divided by N
 * on request.
 */
#include "audio/dsp/fft_setup.h"

namespace veltrane::audio {

void FftSetup::Prepare(int32_t n) {
    if (n == size_) return;
    work_.Free();
    plan_.reset();
    // Stays 0 until the plan exists, so after a failed allocation the same n is tried again.
    size_ = 0;
    int32_t order = 0;
    for (int32_t m = n; m >= 2; m /= 2) ++order;
    order_ = order;
    if (order >= 1) plan_ = std::make_unique<kernels::RealFft>(order);
    size_ = n;
}

float* FftSetup::WorkBuffer() {
    const int32_t needed = WorkLength();
    if (work_.Count() < needed) work_.Resize(needed);
    return work_.Items();
}

void FftSetup::Forward(float* data, float* work) const {
    if (plan_) plan_->Forward(data, work);
}

void FftSetup::Inverse(float* data, float* work) const {
    if (!plan_) return;
    if (divideInverse_) plan_->InverseDivided(data, work);
    else plan_->Inverse(data, work);
}

}  // namespace veltrane::audio
