// FLAC through libFLAC's stream API, on the framework's streams. No exception crosses a libFLAC
// callback: a callback keeps it, returns the library's abort (or error) status, and the caller
// rethrows it once the library call has returned.
// Reader failures: "Error allocating FLAC decoder.", "Error initializing FLAC decoder.",
// "Could not load FLAC file." (code 0). Writer failures: "Error allocating FLAC encoder.",
// "Error initializing FLAC encoder." (followed by the init status's name when initialising
// failed), "Error encoding FLAC stream." and "Error finishing FLAC stream." followed by the
// encoder state's name (code 0).
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "core/base/exception.h"
#include "io/streams/file_stream.h"
#include "kernels/kernels.h"

namespace veltrane::audio {

namespace {

constexpr double kFromInt32 = 4.656612875245797e-10;  // 1 / 2147483647
constexpr int32_t kInterleavedValues = 4096;          // the writer's block, whatever the channels

[[noreturn]] void Fail(const char* message) { throw YException(message, YException::kGeneral); }

[[noreturn]] void FailWithName(const char* message, const char* name) {
    YString text(message);
    text.Append(YString::FromLatin1(name ? name : ""));
    throw YException(text, YException::kGeneral);
}

// ---- Reader ----

struct FlacDecodeClient {
    YStream* stream = nullptr;
    // The decoded samples, converted as they arrive: channel blocks of `capacity` frames, of
    // which the first `held` are filled. They grow by doubling, so only what the stream really
    // decodes is ever allocated.
    std::unique_ptr<AudioSample> decoded = std::make_unique<AudioSample>();
    int32_t held = 0;
    int32_t capacity = 0;
    int32_t capacityChannels = 0;  // the channels the blocks were made for
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    uint32_t scale = 1;  // widens decoded samples to the 32-bit range
    int32_t sampleLimit = INT32_MAX;
    int64_t budget = 0;       // bytes of decoded samples over all channels
    bool overBudget = false;  // the stated length passes the budget: nothing is decoded
    std::exception_ptr fault;

    /// Whether `frames` frames of every channel stay within the budget.
    bool WithinBudget(int64_t frames) const {
        return frames <= kMaxAudioFrames && frames * std::max(channels, 1) * 4 <= budget;
    }
    /// Room for `frames` frames in every channel, keeping the ones held.
    /// A second stream information may name other channels before the first frame: the blocks
    /// are then made again for them (nothing is held yet).
    void Reserve(int32_t frames) {
        if (capacityChannels != channels) capacity = 0;
        if (frames <= capacity) return;
        const int32_t grown = static_cast<int32_t>(
            std::min<int64_t>(kMaxAudioFrames, std::max<int64_t>({frames, int64_t{capacity} * 2, 4096})));
        auto larger = std::make_unique<AudioSample>();
        larger->SetSize(channels, grown);
        for (int32_t c = 0; c < channels && held > 0; ++c)
            std::memcpy(larger->Data(c), decoded->Data(c), sizeof(float) * static_cast<size_t>(held));
        decoded = std::move(larger);
        capacity = grown;
        capacityChannels = channels;
    }
};

FlacDecodeClient& Client(void* data) { return *static_cast<FlacDecodeClient*>(data); }

thread_local uint64_t g_framesDecoded = 0;

FLAC__StreamDecoderReadStatus ReadBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    FlacDecodeClient& client = Client(data);
    if (client.fault || client.overBudget || *bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    try {
        const int64_t got = client.stream->Read(buffer, static_cast<int64_t>(*bytes));
        *bytes = static_cast<size_t>(got);
        return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    } catch (...) {
        client.fault = std::current_exception();
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
}

// A stream service libFLAC can do without (seek, tell, length): a YException gives `refused`;
// any other fault is kept for the caller to rethrow and gives `failed`.
template <class Status, class Call>
Status StreamService(std::exception_ptr& fault, Call&& call, Status ok, Status refused, Status failed) {
    try {
        call();
        return ok;
    } catch (const YException&) {
        return refused;
    } catch (...) {
        fault = std::current_exception();
        return failed;
    }
}

FLAC__StreamDecoderSeekStatus SeekTo(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
    FlacDecodeClient& client = Client(data);
    return StreamService(
        client.fault, [&] { client.stream->Seek(static_cast<int64_t>(offset), 0); }, FLAC__STREAM_DECODER_SEEK_STATUS_OK,
        FLAC__STREAM_DECODER_SEEK_STATUS_ERROR, FLAC__STREAM_DECODER_SEEK_STATUS_ERROR);
}

FLAC__StreamDecoderTellStatus Tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
    FlacDecodeClient& client = Client(data);
    return StreamService(
        client.fault, [&] { *offset = static_cast<FLAC__uint64>(client.stream->GetPosition()); },
        FLAC__STREAM_DECODER_TELL_STATUS_OK, FLAC__STREAM_DECODER_TELL_STATUS_ERROR,
        FLAC__STREAM_DECODER_TELL_STATUS_ERROR);
}

FLAC__StreamDecoderLengthStatus Length(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data) {
    FlacDecodeClient& client = Client(data);
    return StreamService(
        client.fault, [&] { *length = static_cast<FLAC__uint64>(client.stream->GetSize()); },
        FLAC__STREAM_DECODER_LENGTH_STATUS_OK, FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR,
        FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR);
}

FLAC__bool AtEnd(const FLAC__StreamDecoder*, void* data) {
    FlacDecodeClient& client = Client(data);
    if (client.fault) return true;
    try {
        return client.stream->IsEnd();
    } catch (...) {
        client.fault = std::current_exception();
        return true;
    }
}

FLAC__StreamDecoderWriteStatus WriteFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data) {
    FlacDecodeClient& client = Client(data);
    if (client.fault || client.overBudget) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    ++g_framesDecoded;
    // A frame must match the stream information (which must have come first): that is what the
    // channels and the scale were set up for.
    const int32_t channels = static_cast<int32_t>(frame->header.channels);
    if (channels != client.channels || client.channels < 1 ||
        static_cast<int32_t>(frame->header.bits_per_sample) != client.bitsPerSample)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    const int32_t n = static_cast<int32_t>(frame->header.blocksize);
    const int64_t total = static_cast<int64_t>(client.held) + n;
    if (!client.WithinBudget(total)) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    try {
        client.Reserve(static_cast<int32_t>(total));
    } catch (...) {
        client.fault = std::current_exception();
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const uint32_t scale = client.scale;
    for (int32_t c = 0; c < channels; ++c) {
        const FLAC__int32* in = buffer[c];
        float* out = client.decoded->Data(c) + client.held;
        // Widened modularly, so a sample outside its depth cannot overflow.
        for (int32_t i = 0; i < n; ++i)
            out[i] = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(in[i]) * scale) * kFromInt32);
    }
    client.held = static_cast<int32_t>(total);
    return client.held >= client.sampleLimit ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                                             : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ReadMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    FlacDecodeClient& client = Client(data);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || client.fault || client.held > 0) return;
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    if (info.sample_rate != 0) client.sampleRate = static_cast<int32_t>(info.sample_rate);
    if (info.channels != 0) client.channels = static_cast<int32_t>(info.channels);
    if (info.bits_per_sample != 0) client.bitsPerSample = static_cast<int32_t>(info.bits_per_sample);
    // The length the stream states, before a single frame is decoded: one past the budget
    // stops the decoder at its next read.
    if (info.total_samples != 0 && (info.total_samples > static_cast<FLAC__uint64>(kMaxAudioFrames) ||
                                    !client.WithinBudget(static_cast<int64_t>(info.total_samples))))
        client.overBudget = true;
    // A stated length within the budget is room for the whole stream at once: the blocks then
    // never grow by doubling and copying. A stream that holds fewer frames only leaves room over.
    if (info.total_samples != 0 && !client.overBudget && client.channels >= 1) {
        try {
            client.Reserve(static_cast<int32_t>(info.total_samples));
        } catch (...) {
            client.fault = std::current_exception();
        }
    }
    // Every depth is widened to the 32-bit range (8 bits by 2^24, 16 by 2^16, 24 by 2^8, 12 by 2^20).
    const int32_t bits = client.bitsPerSample;
    client.scale = bits >= 1 && bits < 32 ? uint32_t{1} << (32 - bits) : 1;
}

void IgnoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};
struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};

// ---- Writer ----

struct FlacEncodeClient {
    YStream* stream = nullptr;
    int64_t end = 0;  // the position after the furthest byte written
    std::exception_ptr fault;
};

FlacEncodeClient& EncodeClient(void* data) { return *static_cast<FlacEncodeClient*>(data); }

FLAC__StreamEncoderWriteStatus WriteEncoded(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                            uint32_t, void* data) {
    FlacEncodeClient& client = EncodeClient(data);
    if (bytes == 0 || client.fault) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    try {
        client.stream->Write(buffer, static_cast<int64_t>(bytes));
        client.end = std::max(client.end, client.stream->GetPosition());
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    } catch (...) {
        client.fault = std::current_exception();
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
}

FLAC__StreamEncoderSeekStatus SeekEncoded(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
    FlacEncodeClient& client = EncodeClient(data);
    return StreamService(
        client.fault, [&] { client.stream->Seek(static_cast<int64_t>(offset), 0); }, FLAC__STREAM_ENCODER_SEEK_STATUS_OK,
        FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED, FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR);
}

FLAC__StreamEncoderTellStatus TellEncoded(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data) {
    FlacEncodeClient& client = EncodeClient(data);
    return StreamService(
        client.fault, [&] { *offset = static_cast<FLAC__uint64>(client.stream->GetPosition()); },
        FLAC__STREAM_ENCODER_TELL_STATUS_OK, FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED,
        FLAC__STREAM_ENCODER_TELL_STATUS_ERROR);
}

uint32_t NearestRate(double rate) {
    // Out of range for the encoder: 0, which its initialisation refuses.
    return std::isfinite(rate) && rate > 0.0 && rate < 4294967295.0 ? static_cast<uint32_t>(std::lround(rate)) : 0;
}

}  // namespace

uint64_t FlacFramesDecoded() noexcept { return g_framesDecoded; }

void AudioSample::ReadFlac(YStream& stream, int32_t sampleLimit) {
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder) Fail("Error allocating FLAC decoder.");
    FlacDecodeClient client;
    client.stream = &stream;
    client.sampleLimit = sampleLimit;
    client.budget = AudioDecodeBudget();
    FLAC__stream_decoder_set_md5_checking(decoder.get(), true);
    if (FLAC__stream_decoder_init_stream(decoder.get(), ReadBytes, SeekTo, Tell, Length, AtEnd, WriteFrame, ReadMetadata,
                                         IgnoreError, &client) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        Fail("Error initializing FLAC decoder.");
    // The stream information comes first: a stated length past the budget ends the load before
    // a frame is decoded, also the frames already in the decoder's buffer.
    bool decoded = FLAC__stream_decoder_process_until_end_of_metadata(decoder.get());
    if (decoded && !client.fault && !client.overBudget)
        decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    decoder.reset();
    if (client.fault) std::rethrow_exception(client.fault);
    if (!decoded || client.overBudget || client.bitsPerSample < 8 || client.bitsPerSample > 64 ||
        client.sampleRate < 11000 || client.sampleRate > 9999999 || client.channels < 1 || client.channels > 8 ||
        (client.held > 0 && client.decoded->Channels() != client.channels))
        Fail("Could not load FLAC file.");

    bitsPerSample_ = client.bitsPerSample;
    const int32_t frames = client.held;
    const double rate = client.sampleRate;
    if (client.channels == channels_ && frames == frames_ && std::fabs(rate - sampleRate_) < 1e-10) {
        // The same shape keeps this sample's buffers.
        for (int32_t c = 0; c < channels_ && frames > 0; ++c)
            std::memcpy(Data(c), client.decoded->Data(c), sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    Clear();
    sampleRate_ = rate;
    if (frames == 0) {
        SetSize(client.channels, 0);
        return;
    }
    client.decoded->ShortenTo(frames);  // the guard samples after the last frame
    channels_ = client.channels;
    TakeChannelsFrom(*client.decoded);
}

void AudioSample::WriteFlac(YStream& stream) const {
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
    if (!encoder) Fail("Error allocating FLAC encoder.");
    FLAC__StreamEncoder* e = encoder.get();
    const bool wide = bitsPerSample_ >= 24;
    const bool set = FLAC__stream_encoder_set_verify(e, true) && FLAC__stream_encoder_set_compression_level(e, 8) &&
                     FLAC__stream_encoder_set_channels(e, static_cast<uint32_t>(std::max(channels_, 0))) &&
                     FLAC__stream_encoder_set_bits_per_sample(e, wide ? 24 : 16) &&
                     FLAC__stream_encoder_set_sample_rate(e, NearestRate(sampleRate_)) &&
                     FLAC__stream_encoder_set_total_samples_estimate(e, static_cast<FLAC__uint64>(frames_));
    if (!set) Fail("Error initializing FLAC encoder.");
    FlacEncodeClient client;
    client.stream = &stream;
    const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(e, WriteEncoded, SeekEncoded,
                                                                                  TellEncoded, nullptr, &client);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        FailWithName("Error initializing FLAC encoder.", FLAC__StreamEncoderInitStatusString[status]);

    const int32_t channels = channels_;
    const int32_t blockFrames = kInterleavedValues / channels;  // 2048 for stereo, 1365 for 3 channels
    std::vector<FLAC__int32> interleaved(static_cast<size_t>(kInterleavedValues));
    std::vector<float> clamped(static_cast<size_t>(blockFrames));
    for (int32_t done = 0; done < frames_; done += blockFrames) {
        const int32_t n = std::min(blockFrames, frames_ - done);
        for (int32_t c = 0; c < channels; ++c) {
            // Samples beyond -1..1 would wrap at 16 bits and fail the verification at 24.
            veltrane::kernels::ClampArray(clamped.data(), data_[c] + done, n, -1.0f, 1.0f);
            FLAC__int32* out = interleaved.data() + c;
            if (wide) {
                for (int32_t f = 0; f < n; ++f)
                    out[f * channels] = static_cast<int32_t>(static_cast<double>(clamped[f]) * 8388605.0);
            } else {
                for (int32_t f = 0; f < n; ++f)
                    out[f * channels] = static_cast<int16_t>(static_cast<int32_t>(clamped[f] * 32765.0f));
            }
        }
        if (!FLAC__stream_encoder_process_interleaved(e, interleaved.data(), static_cast<uint32_t>(n))) {
            if (client.fault) std::rethrow_exception(client.fault);
            FailWithName("Error encoding FLAC stream.", FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(e)]);
        }
    }
    if (!FLAC__stream_encoder_finish(e)) {
        if (client.fault) std::rethrow_exception(client.fault);
        FailWithName("Error finishing FLAC stream.", FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(e)]);
    }
    encoder.reset();
    // Finishing rewrote the stream information at the start: stand after the data again.
    stream.Seek(client.end, 0);
}

void AudioSample::LoadFlacFile(const YString& path, int32_t sampleLimit) {
    YFileStream file(path, YFileStream::kRead);
    ReadFlac(file, sampleLimit);
}

}  // namespace veltrane::audio
