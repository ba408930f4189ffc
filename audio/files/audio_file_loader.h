#pragma once
// Loading an audio file by its name: the reader is chosen by the extension, and for an unknown
// extension the readers are tried one after the other.

#include "core/base/ystring.h"

namespace veltrane::audio {

class AudioSample;

/// "wav", "aif*" (aiff, aifc), "yaf", "flac" and "mp3" (any case) go to their reader, whose
/// failure propagates. Any other extension tries WAV, AIFF, YAF and FLAC, then for "mpg" and
/// "mpeg" MP3; only a YException moves on to the next reader. When none reads the file:
/// "Unknown audio format {0}." with the path (code 0); when the one that did yields no frames:
/// "Empty audio file." (code 0).
void AudioFileLoader(AudioSample& sample, const YString& path);

/// The same for a path stored in settings or presets (outside input): a '\\' reads as a
/// separator, and only an existing regular file is opened (without blocking, judged on the open
/// handle) and read through that one handle; a FIFO, device or folder fails like a missing file
/// before anything is read. The sample's name becomes the path.
void LoadStoredAudioFile(AudioSample& sample, const YString& storedPath);

/// result := the folder of path joined with name.
void SiblingPath(YString& result, const YString& path, const YString& name);

}  // namespace veltrane::audio
