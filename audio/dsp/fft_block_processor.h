#pragma once
// Cuts a stream of samples into overlapping windowed FFT frames and hands each stage to the
// hooks of a derived class (the pitch tracker is one).

#include <cstdint>

#include "audio/dsp/fft_setup.h"
#include "audio/dsp/signal_window.h"
#include "core/base/inline_array.h"

namespace veltrane::audio {

/// One thread at a time. A derived class calls SetBlockSize (or Setup) and Reset before the first
/// Process. Nothing is allocated per frame.
class FftBlockProcessor {
public:
    FftBlockProcessor();
    virtual ~FftBlockProcessor() = default;
    FftBlockProcessor(const FftBlockProcessor&) = delete;
    FftBlockProcessor& operator=(const FftBlockProcessor&) = delete;

    /// Sizes buffers, window (Hann, length N) and overlap for the current block size.
    virtual void Setup();
    /// Forgets buffered input (nothing while the block size is 0).
    virtual void Reset();

    /// N must be a power of two; stores it and calls Setup when it differs.
    void SetBlockSize(int32_t n);
    /// Fraction of a block shared by consecutive frames (0 .. 1, the overlap at most N - 1
    /// samples); Setup runs when it changes by 1e-10 or more and N > 0.
    void SetOverlap(double fraction);
    /// Feeds count samples (any count, also 0). Each full block runs OnBlock, the window,
    /// OnWindowedBlock, the forward FFT and OnSpectrum, then keeps the overlap for the next one.
    /// Does nothing until a block size is set up.
    void Process(const float* samples, int32_t count);

    int32_t BlockSize() const { return blockSize_; }
    double Overlap() const { return overlapFraction_; }
    int32_t OverlapSamples() const { return overlapSamples_; }
    int32_t FillPosition() const { return fill_; }
    SignalWindow& Window() { return window_; }
    FftSetup& Fft() { return fft_; }

protected:
    /// A full block of n raw samples, before windowing.
    virtual void OnBlock(int32_t n, const float* input);
    /// The windowed frame before the FFT; the hook may change it.
    virtual void OnWindowedBlock(int32_t n, float* frame);
    /// The packed spectrum of the frame.
    virtual void OnSpectrum(int32_t n, float* spectrum);

private:
    int32_t blockSize_ = 0;
    double overlapFraction_ = 0.875;
    int32_t overlapSamples_ = 0;
    AlignedArray<float> input_;
    AlignedArray<float> frame_;
    int32_t fill_ = 0;
    SignalWindow window_;
    FftSetup fft_{true};
};

}  // namespace veltrane::audio
