/*
 * Gathers incoming samples into blocks and passes each full one through window and FFT, with a
 * virtual hook at each stage. The end of a block is carried over as the start of the next.
 */
#include "audio/dsp/fft_block_processor.h"

#include <cmath>

#include "kernels/vector_ops.h"

namespace veltrane::audio {

FftBlockProcessor::FftBlockProcessor() {
    window_.type = SignalWindowType::Hann;
    window_.kaiserAttenuation = 170.0;
}

void FftBlockProcessor::Setup() {
    // After a change to a smaller block, a larger fill would make the free space in Process
    // negative.
    if (fill_ > blockSize_) fill_ = blockSize_;
    window_.Ensure(blockSize_, SignalWindowType::Hann, false);
    const double overlap = std::trunc(overlapFraction_ * blockSize_);
    int32_t samples = 0;
    // The limit of N - 1 makes each frame take in at least one new sample, so Process ends. A
    // block of 1024 at 0.875 shares 896 samples and advances by 128.
    if (overlap >= blockSize_ - 1) samples = blockSize_ - 1;
    else if (overlap > 0) samples = static_cast<int32_t>(overlap);
    overlapSamples_ = samples < 0 ? 0 : samples;
    if (input_.Count() < blockSize_) input_.Resize(blockSize_);
    if (frame_.Count() < blockSize_) frame_.Resize(blockSize_);
}

void FftBlockProcessor::Reset() {
    if (blockSize_ == 0) return;
    fill_ = 0;
    kernels::ZeroValues(input_.Items(), input_.Count());
    kernels::ZeroValues(frame_.Items(), frame_.Count());
}

void FftBlockProcessor::SetBlockSize(int32_t n) {
    if (n == blockSize_) return;
    blockSize_ = n < 0 ? 0 : n;
    Setup();
}

void FftBlockProcessor::SetOverlap(double fraction) {
    // Written negated so that a fraction that is not a number is ignored too.
    if (!(std::fabs(fraction - overlapFraction_) >= 1e-10)) return;
    overlapFraction_ = fraction;
    if (blockSize_ > 0) Setup();
}

void FftBlockProcessor::Process(const float* samples, int32_t count) {
    const int32_t n = blockSize_;
    // Without a set-up block there is nowhere to collect samples (and a block of 0 would never fill).
    if (n <= 0 || input_.Count() < n || frame_.Count() < n || window_.length != n) return;
    fft_.Prepare(n);
    float* input = input_.Items();
    float* frame = frame_.Items();
    while (count > 0) {
        const int32_t take = count < n - fill_ ? count : n - fill_;
        kernels::CopyValues(input + fill_, samples, take);
        samples += take;
        count -= take;
        fill_ += take;
        if (fill_ < n) break;
        OnBlock(n, input);
        // The product goes to a second buffer because the raw input is still needed for the
        // overlap.
        kernels::MultiplyValues(frame, input, window_.coefficients.Items(), n);
        OnWindowedBlock(n, frame);
        fft_.Forward(frame);
        OnSpectrum(n, frame);
        // Source and target overlap when more than half the block is kept, hence a move and not a
        // copy.
        kernels::MoveValues(input, input + n - overlapSamples_, overlapSamples_);
        fill_ = overlapSamples_;
    }
}

void FftBlockProcessor::OnBlock(int32_t, const float*) {}
void FftBlockProcessor::OnWindowedBlock(int32_t, float*) {}
void FftBlockProcessor::OnSpectrum(int32_t, float*) {}

}  // namespace veltrane::audio
