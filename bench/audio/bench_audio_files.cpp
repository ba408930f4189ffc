// The audio codecs beside plain loops over the same libraries, in the same run:
//   ReadFlac of 60 s of stereo 24-bit 48 kHz beside a libFLAC decode loop (MD5 checking in both),
//   WriteFlac of the same audio beside a libFLAC level-8 encode loop with verification,
//   ReadMp3 of 60 s at 192 kbit/s beside a libmad decode loop.
// Prints each pair and the ratio ours / plain; the goal is 1.2 or less.

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mad.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "bench/time_reporters.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

// Synthesises one stereo signal, encodes it in memory to FLAC and to MP3, and times how long each
// codec takes beside a hand-written loop over the same library. The source signal and both encoded
// files are function-local statics built on first use, and main builds them before the benchmarks
// start, so that work stays out of the timings. Both halves of a decoding pair read the same
// bytes, and both encoders start from the same samples. The halves are registered as a common stem
// plus "Ours" or "Plain", which main relies on to match their times.
constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 60 * kRate;

using Bytes = std::vector<uint8_t>;

// The sample is allocated once and never deleted, so the reference stays valid until the process
// ends. FlacFile, Mp3File and both encoding benchmarks share it, hence the const.
const audio::AudioSample& Source() {
    static audio::AudioSample* sample = [] {
        auto* s = new audio::AudioSample;
        s->Create(2, kRate, kFrames, false);
        s->SetBitsPerSample(24);
        uint32_t noise = 1;
        for (int32_t i = 0; i < kFrames; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, and the start value is fixed, so every run
            // encodes the same noise.
            noise = noise * 1664525u + 1013904223u;
            // The shift leaves 24 bits, so dividing by 2^24 and subtracting 0.5 gives a value from
            // -0.5 to just under 0.5. The louder channel therefore peaks near 0.6 + 0.005 = 0.605,
            // below full scale.
            const float hiss = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
            s->Data(0)[i] = 0.6f * std::sin(0.0575f * static_cast<float>(i)) + 0.01f * hiss;
            s->Data(1)[i] = 0.4f * std::sin(0.0311f * static_cast<float>(i)) - 0.01f * hiss;
        }
        return s;
    }();
    return *sample;
}

// The input of both FLAC decoders comes from WriteFlac, so a change to that encoder changes the
// work of both ReadFlac rows.
const Bytes& FlacFile() {
    static const Bytes bytes = [] {
        YMemoryStream stream;
        Source().WriteFlac(stream);
        return Bytes(stream.Data(), stream.Data() + stream.GetSize());
    }();
    return bytes;
}

const Bytes& Mp3File() {
    static const Bytes bytes = [] {
        lame_global_flags* lame = lame_init();
        lame_set_num_channels(lame, 2);
        lame_set_in_samplerate(lame, kRate);
        lame_set_out_samplerate(lame, kRate);
        lame_set_brate(lame, 192);
        lame_set_bWriteVbrTag(lame, 0);
        lame_init_params(lame);
        // Worst-case room for LAME's output, 1.25 bytes a frame plus 7200: 2,880,000 frames give
        // 3,607,200 bytes. At 192 kbit/s the 60 s need only about 1,440,000, and the resize below
        // cuts the rest off.
        Bytes out(static_cast<size_t>(kFrames) * 5 / 4 + 7200);
        const int n = lame_encode_buffer_ieee_float(lame, Source().Data(0), Source().Data(1), kFrames, out.data(),
                                                    static_cast<int>(out.size()));
        // The encoder still holds its last frames after the main call; the flush writes them
        // directly behind the first n bytes.
        const int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
        lame_close(lame);
        out.resize(static_cast<size_t>(n + tail));
        return out;
    }();
    return bytes;
}

void ReadFlacOurs(benchmark::State& state) {
    const Bytes& file = FlacFile();
    YMemoryStream stream;
    // The cast drops const from static bytes that the plain decoder reads too, so nothing may
    // write through this stream.
    stream.Attach(const_cast<uint8_t*>(file.data()), static_cast<int64_t>(file.size()));
    audio::AudioSample sample;
    for (auto _ : state) {
        // The previous iteration leaves the stream behind the data it read, so each one has to
        // rewind first.
        stream.Seek(0, 0);
        sample.ReadFlac(stream, INT32_MAX);
        benchmark::DoNotOptimize(sample.Data(0));
    }
}
BENCHMARK(ReadFlacOurs)->Unit(benchmark::kMillisecond);

// State that libFLAC hands back to PlainRead and PlainWrite through their data pointer. The
// vectors may be longer than the audio they hold: only the first `frames` values of each channel
// are valid.
struct PlainDecode {
    const Bytes* file = nullptr;
    size_t position = 0;
    std::vector<float> channels[2];
    size_t frames = 0;
};

FLAC__StreamDecoderReadStatus PlainRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    auto* d = static_cast<PlainDecode*>(data);
    // On entry *bytes is the room in libFLAC's buffer, on return the count delivered. At the end
    // of the file the count is 0, which is reported as the end of the stream.
    const size_t n = std::min(*bytes, d->file->size() - d->position);
    std::memcpy(buffer, d->file->data() + d->position, n);
    d->position += n;
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus PlainWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data) {
    auto* d = static_cast<PlainDecode*>(data);
    const uint32_t n = frame->header.blocksize;
    const float scale = 1.0f / 8388607.0f;
    for (int c = 0; c < 2; ++c) {
        // Grows to twice what is needed, so a first block of 4096 frames makes room for 8192.
        // ReadFlacPlain keeps the vectors between iterations, so later passes over the same file
        // need no growth.
        if (d->channels[c].size() < d->frames + n) d->channels[c].resize((d->frames + n) * 2);
        float* out = d->channels[c].data() + d->frames;
        for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<float>(buffer[c][i]) * scale;
    }
    d->frames += n;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Does nothing, but libFLAC refuses to initialise a decoder without an error callback.
void PlainError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

void ReadFlacPlain(benchmark::State& state) {
    PlainDecode d;
    d.file = &FlacFile();
    for (auto _ : state) {
        d.position = 0;
        d.frames = 0;
        FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
        // Has to be set before the decoder is initialised; afterwards libFLAC ignores the request.
        FLAC__stream_decoder_set_md5_checking(decoder, true);
        FLAC__stream_decoder_init_stream(decoder, PlainRead, nullptr, nullptr, nullptr, nullptr, PlainWrite, nullptr,
                                         PlainError, &d);
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
        FLAC__stream_decoder_delete(decoder);
        benchmark::DoNotOptimize(d.channels[0].data());
    }
}
BENCHMARK(ReadFlacPlain)->Unit(benchmark::kMillisecond);

void WriteFlacOurs(benchmark::State& state) {
    const audio::AudioSample& source = Source();
    YMemoryStream stream;
    for (auto _ : state) {
        stream.Clear();
        source.WriteFlac(stream);
        benchmark::DoNotOptimize(stream.Data());
    }
}
BENCHMARK(WriteFlacOurs)->Unit(benchmark::kMillisecond);

FLAC__StreamEncoderWriteStatus PlainAppend(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                           uint32_t, void* data) {
    auto* out = static_cast<Bytes*>(data);
    out->insert(out->end(), buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

void WriteFlacPlain(benchmark::State& state) {
    const audio::AudioSample& source = Source();
    Bytes out;
    // Room for 2048 interleaved stereo frames, the step of the loop below.
    std::vector<FLAC__int32> block(4096);
    for (auto _ : state) {
        out.clear();
        FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
        FLAC__stream_encoder_set_verify(e, true);
        FLAC__stream_encoder_set_compression_level(e, 8);
        FLAC__stream_encoder_set_channels(e, 2);
        FLAC__stream_encoder_set_bits_per_sample(e, 24);
        FLAC__stream_encoder_set_sample_rate(e, kRate);
        // Without a seek callback libFLAC never goes back to rewrite the header, so PlainAppend
        // only has to add bytes at the end.
        FLAC__stream_encoder_init_stream(e, PlainAppend, nullptr, nullptr, nullptr, &out);
        for (int32_t done = 0; done < kFrames; done += 2048) {
            // 2,880,000 is not a multiple of 2048: after 1406 full steps the last one passes 512
            // frames.
            const int32_t n = std::min(2048, kFrames - done);
            for (int32_t f = 0; f < n; ++f)
                for (int c = 0; c < 2; ++c)
                    block[static_cast<size_t>(2 * f + c)] = static_cast<FLAC__int32>(
                        static_cast<double>(source.Data(c)[done + f]) * 8388605.0);
            FLAC__stream_encoder_process_interleaved(e, block.data(), static_cast<uint32_t>(n));
        }
        // Encodes the samples still buffered and ends the stream, so it must come before `out` is
        // taken as complete.
        FLAC__stream_encoder_finish(e);
        FLAC__stream_encoder_delete(e);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(WriteFlacPlain)->Unit(benchmark::kMillisecond);

void ReadMp3Ours(benchmark::State& state) {
    const Bytes& file = Mp3File();
    YMemoryStream stream;
    stream.Attach(const_cast<uint8_t*>(file.data()), static_cast<int64_t>(file.size()));
    audio::AudioSample sample;
    for (auto _ : state) {
        stream.Seek(0, 0);
        sample.ReadMp3(stream);
        benchmark::DoNotOptimize(sample.Data(0));
    }
}
BENCHMARK(ReadMp3Ours)->Unit(benchmark::kMillisecond);

void ReadMp3Plain(benchmark::State& state) {
    const Bytes& file = Mp3File();
    Bytes input(file);
    // libmad needs MAD_BUFFER_GUARD bytes after the last frame to decode it. The padded copy is
    // made once, outside the timed loop.
    input.resize(file.size() + MAD_BUFFER_GUARD, 0);
    std::vector<float> channels[2];
    for (auto _ : state) {
        mad_stream stream;
        mad_frame frame;
        mad_synth synth;
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        mad_synth_init(&synth);
        mad_stream_buffer(&stream, input.data(), input.size());
        size_t frames = 0;
        for (;;) {
            if (mad_frame_decode(&frame, &stream) == -1) {
                // Recoverable errors, such as lost synchronisation, only skip ahead. Running out
                // of input is not recoverable, and since the whole file is in one buffer, that
                // ends the loop.
                if (MAD_RECOVERABLE(stream.error)) continue;
                break;
            }
            mad_synth_frame(&synth, &frame);
            const mad_pcm& pcm = synth.pcm;
            for (int c = 0; c < pcm.channels; ++c) {
                if (channels[c].size() < frames + pcm.length) channels[c].resize((frames + pcm.length) * 2);
                float* out = channels[c].data() + frames;
                for (int i = 0; i < pcm.length; ++i) {
                    // libmad's samples are fixed-point with MAD_F_FRACBITS fractional bits, so 1
                    // << MAD_F_FRACBITS stands for 1.0. Decoded peaks can pass full scale, hence
                    // the clamp below.
                    const float v = static_cast<float>(pcm.samples[c][i] * (1.0 / (1 << MAD_F_FRACBITS)));
                    out[i] = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
                }
            }
            frames += pcm.length;
        }
        mad_synth_finish(&synth);
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
        benchmark::DoNotOptimize(channels[0].data());
    }
}
BENCHMARK(ReadMp3Plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Encodes the signal now, which also builds Source, so no benchmark pays for it in its first
    // iteration.
    FlacFile();
    Mp3File();
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;  // with --benchmark_repetitions the medians are compared
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* pair : {"ReadFlac", "WriteFlac", "ReadMp3"}) {
        double ours = 0, plain = 0;
        if (auto it = reporter.times.find(std::string(pair) + "Ours"); it != reporter.times.end()) ours = it->second;
        if (auto it = reporter.times.find(std::string(pair) + "Plain"); it != reporter.times.end()) plain = it->second;
        // A benchmark left out by a filter keeps its time at 0, and its pair is not printed. Times
        // of 120 and 100 ms print 1.20, just within the goal; the exit code is 0 whatever the
        // ratio.
        if (ours > 0 && plain > 0) std::printf("%-10s ours / plain = %.2f (goal <= 1.2)\n", pair, ours / plain);
    }
    return 0;
}
