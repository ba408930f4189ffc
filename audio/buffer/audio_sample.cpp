#include "audio/buffer/audio_sample.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "core/base/exception.h"

namespace veltrane::audio {

namespace {

constexpr int64_t kDefaultDecodeBudget = int64_t{1} << 30;
std::atomic<int64_t> g_decodeBudget{kDefaultDecodeBudget};

constexpr int32_t kGuardBytes = 16;  // one guard sample before the data, three after it

[[noreturn]] void ThrowOutOfMemory() { throw YException("Out of memory.", YException::kGeneral); }

}  // namespace

int64_t AudioDecodeBudget() { return g_decodeBudget.load(std::memory_order_relaxed); }

void SetAudioDecodeBudget(int64_t bytes) {
    g_decodeBudget.store(bytes > 0 ? bytes : kDefaultDecodeBudget, std::memory_order_relaxed);
}

AudioSample::AudioSample() = default;

AudioSample::~AudioSample() { Clear(); }

void AudioSample::Clear() {
    if (!borrowed_) {
        for (int32_t c = 0; c < blocks_.Count(); ++c) {
            void* block = blocks_[c];
            if (!block && c < data_.Count()) block = data_[c];
            if (block) detail::FreeAligned(block);
        }
    }
    data_.Clear();
    blocks_.Clear();
    frames_ = 0;
    borrowed_ = false;
    // Detach first, so the sample never points at a list being torn down.
    std::unique_ptr<AudioChunkList> list = std::move(chunks_);
    list.reset();
}

void AudioSample::SizePointerArrays(int32_t count) {
    data_.Clear();
    blocks_.Clear();
    if (count <= 0) return;
    int32_t capacity = count;
    if (count > 2) {
        capacity = 1;
        while (capacity < count) capacity *= 2;
    }
    data_.SetCapacity(capacity);
    blocks_.SetCapacity(capacity);
    for (int32_t c = 0; c < count; ++c) {
        data_.Append(nullptr);
        blocks_.Append(nullptr);
    }
}

void AudioSample::SetSize(int32_t channels, int32_t frames) {
    if (channels == channels_ && frames == frames_) return;
    Clear();
    SizePointerArrays(channels);
    channels_ = channels;
    // The frame count is set once every channel has its block: a failed allocation leaves an
    // empty sample, never one whose frames point at a missing channel.
    for (int32_t c = 0; c < channels; ++c) AllocateChannel(c, frames);
    frames_ = frames;
}

void AudioSample::AllocateChannel(int32_t channel, int32_t frames) {
    if (frames < 0 || frames > kMaxAudioFrames) ThrowOutOfMemory();
    void* block = nullptr;
    try {
        block = detail::AllocateAligned(static_cast<std::size_t>(frames) * 4 + kGuardBytes, 32);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
    blocks_[channel] = block;
    float* data = reinterpret_cast<float*>(static_cast<char*>(block) + 4);
    data_[channel] = data;
    data[-1] = 0.0f;
    data[frames] = data[frames + 1] = data[frames + 2] = 0.0f;
}

void AudioSample::Create(int32_t channels, double sampleRate, int32_t frames, bool zero) {
    if (channels != channels_ || frames != frames_ || !(std::fabs(sampleRate - sampleRate_) < 1e-10)) {
        Clear();
        sampleRate_ = sampleRate;
        SetSize(channels, frames);
    }
    if (zero && frames_ > 0) {
        for (int32_t c = 0; c < channels_; ++c)
            std::memset(data_[c], 0, sizeof(float) * static_cast<std::size_t>(frames_));
    }
}

void AudioSample::AttachBuffers(float* const* buffers, int32_t count, int32_t frames, int32_t offset) {
    Clear();
    frames_ = frames;
    borrowed_ = true;
    SizePointerArrays(count);
    channels_ = count;
    for (int32_t c = 0; c < count; ++c) {
        blocks_[c] = buffers[c];
        data_[c] = buffers[c] + offset;
    }
}

void AudioSample::AttachView(const AudioSample& other, int32_t maxFrames, int32_t offset) {
    Clear();
    channels_ = other.channels_;
    sampleRate_ = other.sampleRate_;
    frames_ = other.frames_ < maxFrames ? other.frames_ : maxFrames;
    name_ = other.name_;
    borrowed_ = true;
    SizePointerArrays(other.data_.Count());
    for (int32_t c = 0; c < other.data_.Count(); ++c) {
        blocks_[c] = other.blocks_[c] ? static_cast<float*>(other.blocks_[c]) + offset : nullptr;
        data_[c] = other.data_[c] ? other.data_[c] + offset : nullptr;
    }
}

void AudioSample::Detach() {
    data_.Clear();
    blocks_.Clear();
    frames_ = 0;
    borrowed_ = false;
}

void AudioSample::TakeChannelsFrom(AudioSample& other) {
    Clear();
    const int32_t count = other.data_.Count();
    SizePointerArrays(count);
    for (int32_t c = 0; c < count; ++c) {
        data_[c] = other.data_[c];
        blocks_[c] = other.blocks_[c];
    }
    frames_ = other.frames_;
    borrowed_ = other.borrowed_;
    other.Detach();
}

AudioChunkList& AudioSample::ReplaceChunkList() {
    chunks_ = std::make_unique<AudioChunkList>();
    return *chunks_;
}

void AudioSample::ShortenTo(int32_t frames) {
    if (frames >= frames_) return;
    frames_ = frames;
    for (int32_t c = 0; c < data_.Count(); ++c) {
        float* data = data_[c];
        data[frames] = data[frames + 1] = data[frames + 2] = 0.0f;
    }
}

}  // namespace veltrane::audio
