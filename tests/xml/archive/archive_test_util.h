#pragma once
// Helpers for the archive tests: source trees in temp folders, containers built from them or by
// hand, and entries read back whole.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "core/containers/hashed_name.h"
#include "io/streams/file_stream.h"
#include "io/streams/hash_stream.h"
#include "io/text/variant.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_entry_stream.h"
#include "tests/io/files/file_test_util.h"

using namespace veltrane;

namespace archivetest {

using filetest::ReadFile;
using filetest::S;
using filetest::WriteFile;
using filetest::Y;

/// Bytes that compress somewhat, different for each seed.
inline std::string Content(uint32_t seed, size_t size) {
    std::string text;
    text.reserve(size);
    uint32_t state = seed * 2654435761u + 1;
    while (text.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        if ((state & 63) == 0) {
            text += "word" + std::to_string(state % 97) + ' ';
        } else {
            text += static_cast<char>(state >> 24);
        }
    }
    text.resize(size);
    return text;
}

inline YVariant Int(int64_t n) {
    YVariant v;
    v.SetInt64(n);
    return v;
}
inline YVariant Str(const YString& text) {
    YVariant v;
    v.SetText(text);
    return v;
}

inline YString Attr(YXmlNode& node, const char* name) {
    YString text;
    return node.GetAttributeText(text, YHashedName::FromLiteral(name), YString());
}

inline YXmlNode* AddFile(YXmlNode& parent, const YString& path) {
    YXmlNode* file = parent.AddChild("file");
    file->SetAttribute(YHashedName::FromLiteral("path"), Str(path));
    return file;
}

/// Writes a container of the tree to a new file.
inline void WriteArchive(const std::filesystem::path& target, const YString& base, YXmlNode& root, uint32_t flags) {
    YFileStream out(Y(target), YFileStream::kWrite | YFileStream::kCreate);
    YArchive::Write(base, root, out, YArchive::SourceFiles(), flags);
    out.Close();
}

/// The whole entry, read in pieces of the given size.
inline std::string ReadEntry(YArchive& archive, YXmlNode& element, int64_t piece = 65536) {
    std::unique_ptr<YArchiveEntryStream> entry = archive.OpenEntry(element);
    std::string bytes;
    std::string buffer(static_cast<size_t>(piece), '\0');
    for (;;) {
        int64_t got = entry->Read(buffer.data(), piece);
        bytes.append(buffer.data(), static_cast<size_t>(got));
        if (got < piece) break;
    }
    return bytes;
}

/// Every "file" element below the node by its "path".
inline void CollectFiles(YXmlNode& node, std::map<std::string, YXmlNode*>& files) {
    for (YXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        if (S(child->Name()) == "file") files[S(Attr(*child, "path"))] = child;
        CollectFiles(*child, files);
    }
}

/// A container by hand: the data, then a definition whose root holds what `build` adds.
template <typename Build>
void WriteHandmade(const std::filesystem::path& target, const std::string& data, uint32_t flags, Build build) {
    YXmlNode root("Package");
    build(root);
    YFileStream out(Y(target), YFileStream::kWrite | YFileStream::kCreate);
    out.Write(data.data(), static_cast<int64_t>(data.size()));
    YArchive::WriteDefinition(root, out, flags);
    out.Close();
}

/// Writes a container whose definition is the given document (any form the loader reads) byte for
/// byte, as a container from outside may hold it, with the trailer the writer adds (no flags).
inline void WriteHandmadeDocument(const std::filesystem::path& target, const std::string& data,
                                  const std::string& document) {
    YMd5Stream md5;
    md5.Write(document.data(), static_cast<int64_t>(document.size()));
    md5.Finish();
    uint8_t trailer[28] = {};
    md5.GetDigest(trailer);
    for (int i = 0; i < 8; ++i) trailer[16 + i] = static_cast<uint8_t>(static_cast<uint64_t>(document.size()) >> (8 * i));
    WriteFile(target, data + document + std::string(reinterpret_cast<const char*>(trailer), sizeof trailer));
}

/// Adds a "file" element placed at start with the size.
inline YXmlNode* AddPlaced(YXmlNode& parent, const YString& path, int64_t start, int64_t size) {
    YXmlNode* file = AddFile(parent, path);
    file->SetAttribute(YHashedName::FromLiteral("filestart"), Int(start));
    file->SetAttribute(YHashedName::FromLiteral("filesize"), Int(size));
    return file;
}

}  // namespace archivetest
