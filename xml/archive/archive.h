#pragma once
// The archive container: the stored bytes of every file one after another, then the definition
// document (an XML tree listing the folders and files and where each file's bytes lie), then a
// 28-byte trailer (MD5 of the definition document, the definition block's length, the flags).
// The MD5 detects damage, not forgery: anyone can write a matching digest.

#include <cstdint>
#include <memory>

#include "core/base/ystring.h"
#include "io/streams/mapped_file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline core {
template <typename T>
class YArray;
struct ProgressReporter;
}  // namespace veltrane::inline core

namespace veltrane::inline xml {

class YArchiveEntryStream;

/// The bits of the trailer's flags word. The writer stores the word its caller passes.
struct ArchiveFlags {
    static constexpr uint32_t CompressedEntries = 1;     // every entry is one compressed stream of its own
    static constexpr uint32_t CompressedDefinition = 2;  // the definition block is compressed once more
    static constexpr uint32_t Bzip2 = 4;                 // bzip2 (block size 9) for bits 0 and 1; clear: zlib level 9
    static constexpr uint32_t Sequential = 8;            // writer only: compress on the calling thread
    static constexpr uint32_t Scrambled = 16;            // zlib-compressed bytes pass through the byte scrambler
    // Writer only, never stored: zlib at level 6 instead of 9 (the same stream format, read alike;
    // for containers written while a user waits, such as preset backups).
    static constexpr uint32_t FastZlib = 32;
};

/// Turns a definition element into the stream of its bytes for the writer.
class YArchiveSourceOpener {
public:
    virtual ~YArchiveSourceOpener() = default;
    /// A new stream of the element's bytes (the writer deletes it), or null when the element has
    /// no data. Called on the writer's calling thread only.
    virtual std::unique_ptr<YStream> OpenSource(const YString& baseFolder, YXmlNode& element) = 0;
};

/// An opened container: the node itself is the root of the loaded definition. The file stays
/// mapped until the archive is destroyed, so every entry stream must be deleted first. One thread
/// at a time; entry streams read the shared mapping without moving any shared position.
class YArchive : public YXmlNode {
public:
    YArchive();
    /// Unmaps the file, then the definition tree goes.
    ~YArchive();

    /// Maps the file and loads its definition (LoadDefinition); mapping errors pass through.
    void Open(const YString& path);
    /// Reads the trailer and the definition from the end of the stream (borrowed: it must outlive
    /// the archive), checks the digest and loads the definition into this node. Throws
    /// "Could not read the required data from stream." (256), "Invalid large resource library
    /// format (incorrect definition size {0})." (0), "Resource library file is corrupt." (0) also
    /// for a definition that expands past kMaxInflatedDocument (64 MiB), the decoders' "Source
    /// compressed stream has invalid content." and the loader's errors.
    void LoadDefinition(YStream& stream);
    /// A reader of a "file" element of this definition; the caller owns it. Throws "Could not find
    /// required attribute ({0})." for a missing "filestart" or "filesize", and "Archive entry
    /// \"{0}\" lies outside the file." (256) for a start or size out of range.
    std::unique_ptr<YArchiveEntryStream> OpenEntry(YXmlNode& element);

    uint32_t Flags() const { return flags_; }

    // ---- writing ----

    /// Writes a container at the output's position: the entries of every "file" element of the
    /// tree (each gets "filestart" and "filesize"), then the definition and the trailer. With
    /// CompressedEntries and without Sequential the entries are compressed on the library's
    /// task scheduler in batches of 65. The first failure of a source, a compressor or the
    /// output (also inside a task) throws and no definition is written; the output keeps what
    /// was written so far. The output stays the caller's.
    static void Write(const YString& baseFolder, YXmlNode& root, YStream& output, YArchiveSourceOpener& opener,
                      uint32_t flags);
    /// Appends the definition block and the trailer at the output's position.
    static void WriteDefinition(const YXmlNode& root, YStream& output, uint32_t flags);
    /// The disk-file source of a "file" element below the root: "srcpath", else "path", joined to
    /// the base folder. A non-empty base confines the name to it (YException code 2 when it would
    /// leave it); an empty base takes the name as it stands. Null for other elements.
    static std::unique_ptr<YStream> OpenSourceFile(const YString& baseFolder, YXmlNode& element);
    /// The opener that calls OpenSourceFile.
    static YArchiveSourceOpener& SourceFiles();
    /// Appends "dir" (for an existing directory) or "file" with "path" set to the path.
    static YXmlNode* AddEntry(const YString& path, YXmlNode& parent);
    static void AddEntries(const YArray<YString>& paths, YXmlNode& parent);

    // ---- extraction ----

    /// Creates the "dir" and writes the "file" children of the section (the root when null)
    /// below the destination folder, reporting progress, merging existing ".presets" files when
    /// asked and logging what it wrote (log may be null). Every path is confined to the
    /// destination first: a name that is not plain, or that a link would lead out of the
    /// destination, throws YException (code 2) naming it, before anything is made for it. Each
    /// file is written under a temporary name beside its target and replaces the target only
    /// when complete, so a failure or a cancel leaves an old file whole. Runs on the calling
    /// thread; every failure ends the extraction and reaches the caller.
    void Extract(const YString& destination, ProgressReporter& reporter, YXmlNode* section, YXmlNode* log,
                 bool mergePresets);

private:
    YMappedFile file_;
    YStream* stream_ = nullptr;
    uint32_t flags_ = 0;
};

/// An archive entry's path joined to the destination as extraction joins it: the strict
/// JoinPathConfined, then refused (YException code 2) when an existing link would lead it out of
/// the destination. Nothing is created.
YString JoinArchiveEntryPath(const YString& destination, const YString& name);

}  // namespace veltrane::inline xml
