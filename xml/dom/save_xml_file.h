#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "core/base/ystring.h"
#include "platform/file_system.h"

namespace veltrane::inline xml {

class YXmlNode;

/// Writes the node as an XML text file with the UTF-8 declaration (zlib-compressed when asked)
/// through the whole-file writer: the old file stays whole until the new one is complete.
/// Throws YException, also for a text larger than the text reader takes (CheckStoredDocument),
/// which is refused before anything is written.
void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed);

/// A 128-bit digest of the bytes the plain-text save (SaveXmlFile, not compressed) writes of a
/// tree, taken as they are written: trees that write alike digest alike (the integer 0 and the
/// text "0" among them), texts of one length that differ in one 8-byte word always get different
/// digests, and any other difference almost surely does (two 64-bit lanes and the length).
/// `valid` is false for a tree the writer refuses (nested deeper than kMaxXmlDepth, a name it
/// cannot write).
struct YXmlDigest {
    uint64_t a = 0;
    uint64_t b = 0;
    bool valid = false;
    bool operator==(const YXmlDigest&) const = default;
};
YXmlDigest DigestXmlTree(const YXmlNode& node);

/// What the last save or load of one document found on disk: the path, the form, the digest of
/// the bytes saved (for a load: of the bytes a plain save of the tree read would write) and the
/// file's identity. Any thread; one record per document.
class YXmlSavedFile {
public:
    /// True when the file at `path` is still the one this record's last save wrote or its load
    /// read (same device, inode, size and change time), holding a tree with this digest in this
    /// form.
    bool Holds(const YString& path, const YXmlDigest& digest, bool compressed);
    /// Remembers the save just made (forgets when the file cannot be looked at).
    void Remember(const YString& path, const YXmlDigest& digest, bool compressed);
    void Forget();
    /// True when the file at `path` is still the one this record's last save wrote or its load
    /// read, whatever tree it holds.
    bool StillHolds(const YString& path);
    /// Becomes what the other record knows.
    void CopyFrom(YXmlSavedFile& other);

private:
    friend void LoadXmlFile(YXmlNode& node, const YString& path, YXmlSavedFile& saved);
    void Store(bool known, const std::string& path, const YXmlDigest& digest, bool compressed,
               const veltrane::platform::FileIdentity& identity);

    std::mutex lock_;
    bool known_ = false;
    std::string path_;
    YXmlDigest digest_;
    bool compressed_ = false;
    veltrane::platform::FileIdentity identity_;
};

/// SaveXmlFile that writes nothing when `saved` says the file already holds this tree in this
/// form, as the document's own last save left it; otherwise it writes and updates the record. A
/// file that another writer replaced, changed or removed since is written again. One pass over
/// the tree: the text is made once into memory and digested as it is made. Throws YException
/// (the record is forgotten then).
void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed, YXmlSavedFile& saved);

/// YXmlNode::LoadOwnFile (a settings file is the user's own) that remembers in `saved` what a
/// plain-text file (neither YBX nor compressed nor a "$" line) reads as, so that a save of a tree
/// that still digests alike, in plain text with this record, leaves the file as it is: it already
/// reads back as that tree. A file of another form, or one that changed while it was read, is not
/// remembered (the record is forgotten). Throws what LoadOwnFile throws, the record forgotten.
void LoadXmlFile(YXmlNode& node, const YString& path, YXmlSavedFile& saved);

}  // namespace veltrane::inline xml
