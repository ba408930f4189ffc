#include "audio/files/audio_file_loader.h"

#include <cstdint>

#include "audio/buffer/audio_sample.h"
#include "core/exception.h"
#include "core/path.h"
#include "core/text/format.h"
#include "core/text/text_compare.h"

namespace {

template <class Load>
bool Attempt(Load&& load) {
    try {
        load();
        return true;
    } catch (const YException&) {
        return false;
    }
}

}  // namespace

void AudioFileLoader(AudioSample& sample, const YString& path) {
    const YString extension = GetFileExtension(path);
    auto is = [&](const char* name) { return extension.CompareNoCase(0, YString(name), 0, kWholeText) == 0; };
    if (is("wav")) {
        sample.LoadWavFile(path);
        return;
    }
    if (extension.CompareNoCase(0, YString("aif"), 0, 3) == 0) {
        sample.LoadAiffFile(path);
        return;
    }
    if (is("yaf")) {
        sample.LoadYafFile(path);
        return;
    }
    if (is("flac")) {
        sample.LoadFlacFile(path, INT32_MAX);
        return;
    }
    if (is("mp3")) {
        sample.LoadMp3File(path);
        return;
    }
    bool loaded = Attempt([&] { sample.LoadWavFile(path); }) || Attempt([&] { sample.LoadAiffFile(path); }) ||
                  Attempt([&] { sample.LoadYafFile(path); }) ||
                  Attempt([&] { sample.LoadFlacFile(path, INT32_MAX); });
    if (!loaded && (is("mpg") || is("mpeg"))) loaded = Attempt([&] { sample.LoadMp3File(path); });
    if (!loaded) {
        YFormat format("Unknown audio format {0}.");
        format.AddText(path);
        throw YException::FromFormat(YString(), format, YException::kGeneral);
    }
    if (sample.Frames() == 0) throw YException("Empty audio file.", YException::kGeneral);
}

void SiblingPath(YString& result, const YString& path, const YString& name) {
    result = JoinPath(GetDirectoryPart(path), name);
}
