#pragma once
// For the drum-pack benchmarks: a shell command that ends the benchmark when it fails, and a
// pack of incompressible sample files written both as the program's archive and as a tar of the
// same files.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "io/text/variant.h"
#include "xml/archive/archive.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace benchtools {

inline void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

/// Writes `bytes` of pseudo-random samples (16 MiB files "Kit<k>/sample<i>.wav", sixteen a kit)
/// into `sources`, packs them into the archive `pack` and the tar `tar`, then removes `sources`.
inline void WriteDrumPackAndTar(const std::filesystem::path& sources, const std::string& pack, const std::string& tar,
                                size_t bytes) {
    constexpr size_t kFileSize = size_t{16} << 20;
    YXmlNode definition("Definition");
    std::vector<char> buffer(kFileSize);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    std::string kits;
    for (size_t i = 0; i * kFileSize < bytes; ++i) {
        const size_t length = std::min(kFileSize, bytes - i * kFileSize);
        for (size_t at = 0; at < length; at += 8) {  // xorshift: nothing to compress
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(buffer.data() + at, &state, std::min<size_t>(8, length - at));
        }
        const std::string name = "Kit" + std::to_string(i / 16) + "/sample" + std::to_string(i) + ".wav";
        std::filesystem::create_directories((sources / name).parent_path());
        std::ofstream(sources / name, std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(length));
        YVariant path;
        path.SetText(FromNative(name));
        definition.AddChild("file")->SetAttribute(YHashedName::FromLiteral("path"), path);
        if (i % 16 == 0) kits += " Kit" + std::to_string(i / 16);
    }
    {
        YFileStream out(FromNative(pack), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(FromNative(sources.string()), definition, out, YArchive::SourceFiles(), 0);
    }
    Shell("tar -cf '" + tar + "' -C '" + sources.string() + "'" + kits);
    std::filesystem::remove_all(sources);
}

}  // namespace benchtools
