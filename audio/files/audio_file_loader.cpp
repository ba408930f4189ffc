/*
 * Picks the reader for an audio file from its extension and fills the sample with it. One template
 * makes the choice and calls back with a format number, which each of the two loaders maps to a
 * reader method. One loader hands over the path on each try, the other rewinds a single open
 * stream.
 */
#include "audio/files/audio_file_loader.h"

#include <cstdint>

#include "audio/buffer/audio_sample.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "io/streams/file_stream.h"

namespace veltrane::audio {

namespace {

template <class Load>
bool Attempt(Load&& load) {
    // Other exceptions, such as std::bad_alloc, pass through and end the search.
    try {
        load();
        return true;
    } catch (const YException&) {
        return false;
    }
}

/// The choice of reader by extension, over any way of reading: `read(kind)` runs the reader of
/// one format (0 WAV, 1 AIFF, 2 YAF, 3 FLAC, 4 MP3) on the file.
template <class Read>
void LoadByExtension(AudioSample& sample, const YString& path, Read&& read) {
    const YString extension = GetFileExtension(path);
    auto is = [&](const char* name) { return extension.CompareNoCase(0, YString(name), 0, kWholeText) == 0; };
    if (is("wav")) return read(0);
    // Only the first three characters are compared, so aif, aiff and aifc all match.
    if (extension.CompareNoCase(0, YString("aif"), 0, 3) == 0) return read(1);
    if (is("yaf")) return read(2);
    if (is("flac")) return read(3);
    if (is("mp3")) return read(4);
    bool loaded = Attempt([&] { read(0); }) || Attempt([&] { read(1); }) || Attempt([&] { read(2); }) ||
                  Attempt([&] { read(3); });
    if (!loaded && (is("mpg") || is("mpeg"))) loaded = Attempt([&] { read(4); });
    if (!loaded) {
        YFormat format("Unknown audio format {0}.");
        format.AddText(path);
        throw YException::FromFormat(YString(), format, YException::kGeneral);
    }
    // Reached only after trial reads: the extensions matched above have already returned, so zero
    // frames from their readers raise no error here.
    if (sample.Frames() == 0) throw YException("Empty audio file.", YException::kGeneral);
}

}  // namespace

void AudioFileLoader(AudioSample& sample, const YString& path) {
    LoadByExtension(sample, path, [&](int32_t kind) {
        switch (kind) {
            case 0: sample.LoadWavFile(path); break;
            case 1: sample.LoadAiffFile(path); break;
            case 2: sample.LoadYafFile(path); break;
            case 3: sample.LoadFlacFile(path, INT32_MAX); break;
            default: sample.LoadMp3File(path); break;
        }
    });
}

void LoadStoredAudioFile(AudioSample& sample, const YString& storedPath) {
    YString path = storedPath;
    path.ReplaceChar(u'\\', u'/');
    // Opened outside Attempt, so a failure to open reaches the caller as it is instead of ending
    // as an unknown format.
    YFileStream file(path, YFileStream::kRead | YFileStream::kRegularOnly);
    LoadByExtension(sample, path, [&](int32_t kind) {
        // A failed reader can leave the stream partway through, so each try starts again from the
        // first byte.
        file.Seek(0, 0);
        switch (kind) {
            case 0: sample.ReadWav(file); break;
            case 1: sample.ReadAiff(file); break;
            case 2: sample.ReadYaf(file); break;
            case 3: sample.ReadFlac(file, INT32_MAX); break;
            default: sample.ReadMp3(file); break;
        }
    });
    sample.SetName(path);
}

void SiblingPath(YString& result, const YString& path, const YString& name) {
    result = JoinPath(GetDirectoryPart(path), name);
}

}  // namespace veltrane::audio
