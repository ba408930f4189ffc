// MPEG audio through libmad's synchronous decoder, on the whole stream held in memory. No
// exception crosses a libmad callback: a callback keeps it and breaks the decoding, and the
// reader rethrows it once the decoder has returned. Failure: "Empty or incompatible mp3 file."
// (code 0), also when the decoded audio would pass AudioDecodeBudget().
#include <mad.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "core/base/exception.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "kernels/kernels.h"

namespace veltrane::audio {

namespace {

constexpr double kFromFixed = 1.0 / (1 << MAD_F_FRACBITS);  // 2^-28

struct MadDecodeState {
    const uint8_t* input = nullptr;
    int64_t inputLength = 0;   // bytes not yet handed to the decoder
    int64_t streamLength = 0;  // bytes of the whole stream
    bool estimated = false;    // the buffers were reserved from the first frame's bit rate
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::vector<float> buffers[2];
    int64_t decodeBudget = 0;  // bytes of decoded samples over all channels
    bool overLimit = false;
    std::exception_ptr fault;
};

MadDecodeState& State(void* data) { return *static_cast<MadDecodeState*>(data); }

mad_flow Input(void* data, mad_stream* stream) {
    MadDecodeState& state = State(data);
    if (state.inputLength == 0) return MAD_FLOW_STOP;
    mad_stream_buffer(stream, state.input, static_cast<unsigned long>(state.inputLength));
    state.inputLength = 0;
    return MAD_FLOW_CONTINUE;
}

// The frames a stream of the first frame's bit rate holds, and two frames more; 0 when the
// bit rate is unknown (free format).
int64_t EstimatedFrames(const MadDecodeState& state, const mad_header& header, int32_t frameLength) {
    if (header.bitrate == 0 || header.samplerate == 0) return 0;
    const int64_t frames = state.streamLength * 8 * static_cast<int64_t>(header.samplerate) /
                           static_cast<int64_t>(header.bitrate);
    return frames + 2 * int64_t{frameLength};
}

mad_flow Output(void* data, const mad_header* header, mad_pcm* pcm) {
    MadDecodeState& state = State(data);
    state.channels = pcm->channels > 2 ? 2 : pcm->channels;
    state.sampleRate = static_cast<int32_t>(pcm->samplerate);
    const int64_t k = static_cast<int64_t>(state.buffers[0].size());
    const int32_t n = pcm->length;
    if ((k + n) * state.channels * 4 > state.decodeBudget || k + n > kMaxAudioFrames) {
        state.overLimit = true;
        return MAD_FLOW_BREAK;
    }
    try {
        // Room for the whole stream at once, as far as the first frame tells it and the budget
        // allows: the buffers then grow neither by doubling nor by copying.
        if (!state.estimated && header) {
            state.estimated = true;
            const int64_t frames = std::min<int64_t>(
                {EstimatedFrames(state, *header, n), kMaxAudioFrames, state.decodeBudget / (4 * 2)});
            for (int32_t c = 0; c < state.channels && frames > 0; ++c)
                state.buffers[c].reserve(static_cast<size_t>(frames));
        }
        for (int32_t c = 0; c < state.channels; ++c) {
            // A channel that starts later (mono, then stereo) reads silence before its start.
            std::vector<float>& buffer = state.buffers[c];
            const size_t wanted = static_cast<size_t>(k + n);
            if (buffer.capacity() < wanted) {
                size_t capacity = 4;
                while (capacity < wanted) capacity *= 2;
                buffer.reserve(capacity);
            }
            buffer.resize(wanted);
            float* out = buffer.data() + k;
            const mad_fixed_t* in = pcm->samples[c];
            for (int32_t j = 0; j < n; ++j) out[j] = static_cast<float>(in[j] * kFromFixed);
            veltrane::kernels::ClampArray(out, out, n, -1.0f, 1.0f);
        }
    } catch (...) {
        state.fault = std::current_exception();
        return MAD_FLOW_BREAK;
    }
    return MAD_FLOW_CONTINUE;
}

mad_flow SkipError(void*, mad_stream*, mad_frame*) { return MAD_FLOW_CONTINUE; }

}  // namespace

void AudioSample::ReadMp3(YStream& stream) {
    Clear();
    YMemoryStream memory;
    CopyStreamBytes(stream, memory, INT64_MAX);
    // libmad decodes a frame only when the bytes after it are there; zeros after the last frame
    // let it decode that one too.
    const uint8_t guard[MAD_BUFFER_GUARD] = {};
    memory.Write(guard, MAD_BUFFER_GUARD);

    MadDecodeState state;
    state.input = memory.Data();
    state.inputLength = memory.GetSize();
    state.streamLength = state.inputLength;
    state.decodeBudget = AudioDecodeBudget();
    mad_decoder decoder;
    mad_decoder_init(&decoder, &state, Input, nullptr, nullptr, Output, SkipError, nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    if (state.fault) std::rethrow_exception(state.fault);

    const int64_t frames = static_cast<int64_t>(state.buffers[0].size());
    if (state.overLimit || frames <= 0 || state.channels < 1)
        throw YException("Empty or incompatible mp3 file.", YException::kGeneral);
    const double rate = state.sampleRate;
    if (state.channels != channels_ || frames != frames_ || !(std::fabs(rate - sampleRate_) < 1e-10)) {
        Clear();
        sampleRate_ = rate;
        SetSize(state.channels, static_cast<int32_t>(frames));
    }
    for (int32_t c = 0; c < state.channels; ++c) {
        std::vector<float>& buffer = state.buffers[c];
        buffer.resize(static_cast<size_t>(frames));  // a channel that ended early reads silence
        std::memcpy(Data(c), buffer.data(), sizeof(float) * static_cast<size_t>(frames));
    }
}

void AudioSample::LoadMp3File(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    ReadMp3(file);
}

}  // namespace veltrane::audio
