/*
 * Writes small audio files to a temporary folder and loads them through AudioFileLoader, checking
 * which reader took each one by its frame count. Recognised extensions go straight to their
 * reader, while several others fall back to trying the readers in turn. The failure cases pin down
 * whose error message reaches the caller, and a last test covers SiblingPath.
 */
#include "audio/files/audio_file_loader.h"

#include <gtest/gtest.h>

#include "audio/buffer/audio_sample.h"
#include "tests/audio/files/audio_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

// Four data bytes of 16-bit mono make two frames; the other fixtures differ in length so that
// frame counts can be told apart.
Bytes TinyWav() {
    ByteWriter data;
    data.LE16(1000).LE16(2000);
    return SimpleWav(1, 1, 8000, 16, data.bytes);
}

Bytes TinyAiff() {
    ByteWriter data;
    data.BE16(1000).BE16(2000).BE16(3000);
    return AiffFile("AIFC",
                    {AiffChunk("COMM", CommBody(1, 3, 16, 11025.0, "NONE")), AiffChunk("SSND", SsndBody(data.bytes))});
}

TEST(AudioFileLoader, TheExtensionChoosesTheReader) {
    TempDir dir;
    // Mixed case in the names shows that extensions are compared without regard to case. The MP3
    // count is a whole number of 1152-sample frames: 4000 samples plus the encoder's delay and
    // padding fill five, 5 * 1152 = 5760.
    const struct {
        const char* name;
        Bytes file;
        int32_t frames;
    } cases[] = {
        {"Song.WAV", TinyWav(), 2},
        {"x.AIFC", TinyAiff(), 3},
        {"x.aiff", TinyAiff(), 3},
        {"x.Yaf", YafFile(8000, 1, 4, 1.0f, {1, 2, 3, 4}), 4},
        {"x.flac", EncodeFlac({1, 2, 3, 4, 5}, 1, 16, 44100), 5},
        {"x.mp3", EncodeMp3(1, 44100, 4000, 440.0), 5760},
        // Unknown extensions try the readers in turn.
        {"wav-in-disguise.dat", TinyWav(), 2},
        {"aiff-in-disguise", TinyAiff(), 3},
        {"x.raw", YafFile(8000, 2, 1, 1.0f, {1, 2}), 1},
        {"x.snd", EncodeFlac({1, 2, 3}, 1, 16, 44100), 3},
        {"x.mpeg", EncodeMp3(1, 44100, 4000, 440.0), 5760},
        {"x.MPG", EncodeMp3(1, 44100, 4000, 440.0), 5760},
    };
    for (const auto& c : cases) {
        audio::AudioSample s;
        audio::AudioFileLoader(s, WriteBytes(dir.File(c.name), c.file));
        EXPECT_EQ(s.Frames(), c.frames) << c.name;
    }
}

TEST(AudioFileLoader, UnknownFormatsAndEmptyFiles) {
    TempDir dir;
    audio::AudioSample s;
    // The content is a valid MP3, so the refusal comes from the .ogg name alone and no reader is
    // tried.
    const YString ogg = WriteBytes(dir.File("x.ogg"), EncodeMp3(1, 44100, 4000, 440.0));
    ExpectYException([&] { audio::AudioFileLoader(s, ogg); }, ("Unknown audio format " + dir.File("x.ogg") + ".").c_str(),
                     0);
    // A WAV without a data chunk: empty without error by its own extension, an error otherwise.
    const Bytes noData = WavFile({RiffChunk("fmt ", WavFormatBody(1, 1, 8000, 16))});
    const YString wav = WriteBytes(dir.File("empty.wav"), noData);
    audio::AudioFileLoader(s, wav);
    EXPECT_EQ(s.Frames(), 0);
    // The same bytes under an unrecognised name go through the fallback, where a result without
    // frames counts as an error.
    const YString other = WriteBytes(dir.File("empty.sample"), noData);
    ExpectYException([&] { audio::AudioFileLoader(s, other); }, "Empty audio file.", 0);
    // A known extension reports its own reader's failure.
    const YString badWav = WriteBytes(dir.File("bad.wav"), Bytes(5, 0));
    ExpectYException([&] { audio::AudioFileLoader(s, badWav); }, "Invalid file contents. No WAVe header found.", 256);
}

// The last path component is replaced by the given name. A path with no folder yields the bare
// name with no leading slash, and the earlier content of result is overwritten.
TEST(SiblingPath, JoinsTheFolderOfThePath) {
    YString result;
    audio::SiblingPath(result, "/opt/veltrane/bin/program", "Samples");
    EXPECT_EQ(result, YString("/opt/veltrane/bin/Samples"));
    audio::SiblingPath(result, "program", "Samples");
    EXPECT_EQ(result, YString("Samples"));
}

}  // namespace
