/*
 * Installs one drum pack: the file is held against the digest and size in its side file, unpacked
 * into the folder named in a settings document, and recorded in an install log.
 * InstallRhythmoraPack runs these steps in a fixed order, so a pack that fails the test is never
 * opened as an archive. A damaged or missing settings document leads to the default folder on load
 * and to a fresh document on save.
 */
#include "app/content/drum_pack.h"

#include <cctype>
#include <memory>
#include <string>

#include "app/catalogue/manager_model.h"
#include "app/content/pack_extraction.h"
#include "app/run/verified_files.h"
#include "xml/dom/save_xml_file.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/streams/file_stream.h"
#include "io/streams/hash_stream.h"
#include "io/text/variant.h"
#include "xml/archive/archive.h"
#include "xml/archive/install_log.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace veltrane::inline app {

namespace {

// Reading unit while hashing, 1 MiB. TestPack also takes a read shorter than this as the last one,
// so the buffer size and the requested length must stay the same value.
constexpr int64_t kDigestBlock = 1048576;

void SetText(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

// Writes the 16 digest bytes as 32 upper-case hex digits, high half first: the byte 0x3F becomes
// "3F". Finish must have run on the stream before.
YString HexDigest(const YMd5Stream& md5) {
    static const char kDigits[] = "0123456789ABCDEF";
    uint8_t digest[16];
    md5.GetDigest(digest);
    char16_t text[32];
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = static_cast<char16_t>(kDigits[digest[i] >> 4]);
        text[2 * i + 1] = static_cast<char16_t>(kDigits[digest[i] & 15]);
    }
    return YString(text, 32);
}

// Tests the pack against its side file: size first, then the MD5 of the whole file.
void TestPack(ProgressReporter& reporter, const YString& packPath, const YString& sidePath) {
    YString expected;
    int64_t size = 0;
    {
        YFileStream side;
        side.Open(sidePath, YFileStream::kRead);
        expected = YStream::ReadLineText(side, true);
        size = YStream::ReadLineText(side, true).ToInt64(10);  // the leading number, 0 without digits
    }
    expected.TrimLeft();
    expected.TrimRight();
    const YString text = YFormat("Testing pack {0}").AddText(GetFileName(packPath)).text;
    reporter.SetText(text, true);
    if (reporter.window) reporter.window->SetRange(0, 0, static_cast<double>(size - 1), 0, text, true);
    if (reporter.bar) reporter.bar->SetRangeAndValue(0, static_cast<double>(size - 1), 0, true);

    YFileStream pack;
    pack.Open(packPath, YFileStream::kRead);
    const int64_t actual = pack.GetSize();
    // A cheap test that catches a cut-off pack before a single byte is hashed. A side file whose
    // second line has no digits gives 0, so with it a pack of 500 bytes is refused here.
    if (actual != size)
        throw YException(
            YFormat("Rhythmora pack is corrupt, size should be {0} but is {1}.").AddInt(size).AddInt(actual).text,
            YException::kIo);
    // A pack the manager has just downloaded was hashed while its bytes arrived; any other pack,
    // or one changed since, is read and hashed here.
    std::string carried = TakeVerifiedDigest(packPath);
    // HexDigest writes capitals too, so an error message shows either digest in the same form. The
    // cast to unsigned char is needed because std::toupper is undefined for negative values other
    // than EOF.
    for (char& c : carried) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    YString digest = YString::FromLatin1(carried);
    if (carried.empty()) {
        YMd5Stream md5;
        auto buffer = std::make_unique<uint8_t[]>(kDigestBlock);
        for (;;) {
            const int64_t got = pack.Read(buffer.get(), kDigestBlock);
            if (got <= 0) break;
            md5.Write(buffer.get(), got);
            // A short read is the last one and is hashed but not reported. A pack of 2.5 MiB is
            // read as 1048576, 1048576 and 524288 bytes, and the loop ends at the third without
            // asking again.
            if (got < kDigestBlock) break;
            if (reporter.window) reporter.window->AddProgress(0, static_cast<double>(got), false);
            if (reporter.bar) reporter.bar->Increment(static_cast<double>(got), false);
        }
        md5.Finish();
        digest = HexDigest(md5);
    }
    if (CompareTextNoCase(digest, expected) != 0)
        throw YException(YFormat("Rhythmora pack is corrupt, MD5 does not match, should be {0} but is {1}.")
                             .AddText(expected)
                             .AddText(digest)
                             .text,
                         YException::kIo);
}

}  // namespace

YString RhythmoraConfigPath() { return YModule::GetDataPath_File_User(YString("RhythmoraConfig.xml"), false); }

YString DefaultRhythmoraPath() { return JoinPath(GetSystemFolder(kSystemFolderProgramFiles), YString("Rhythmora")); }

// A missing file, a broken document and an absent "Path" leave the try block the same way, as a
// YException, so one handler covers them; only the empty path needs its own test.
YString LoadRhythmoraConfig() {
    try {
        YXmlNode config;
        LoadManagerDocument(config, RhythmoraConfigPath());
        const YString path = YFile::NormalizePath(
            config.GetRequiredAttribute(YHashedName::FromLiteral("Path")).ToString());
        // An empty path would put the packs at the top of the file system.
        return path.IsEmpty() ? DefaultRhythmoraPath() : path;
    } catch (const YException&) {
        return DefaultRhythmoraPath();
    }
}

void SaveRhythmoraConfig(const YString& path) {
    const YString file = RhythmoraConfigPath();
    YXmlNode config;
    try {
        LoadManagerDocument(config, file);
    } catch (const YException&) {
        // A failed load may have left part of a document in the node, so it is emptied before the
        // new path goes in.
        config.Clear();
        config.RemoveAllSubItems();
    }
    config.SetName(YString("RhythmoraConfig"));
    SetText(config, "Path", YFile::NormalizePath(path));
    SaveXmlFile(config, file, false);
}

void InstallRhythmoraPack(ManagerModel& window, ProgressReporter reporter, const YString& packPath,
                          const YString& packName, bool requireSideFile) {
    try {
        const YString sidePath = YFormat("{0}.md5").AddText(packPath).text;
        if (YFile::Exists(sidePath)) {
            TestPack(reporter, packPath, sidePath);
        } else if (requireSideFile) {
            throw YException(YFormat("The security information file \"{0}\" is missing.").AddText(sidePath).text,
                             YException::kIo);
        }
        reporter.SetText(YFormat("Installing pack {0}").AddText(GetFileName(packPath)).text, true);
        const YString destination = LoadRhythmoraConfig();

        YArchive archive;
        archive.Open(packPath);
        // The section handed to the extraction points into this tree, and an undo reads it, so the
        // log has to be declared before the extraction and outlive it.
        YXmlNode log(YString("Installation"));
        SetText(log, "type", YString("Rhythmora"));
        SetText(log, "name", packName);
        YXmlNode* section = log.AddChild(YString("Rhythmora"));
        {
            ContentTargets targets(window);
            PackExtraction extraction(targets);
            extraction.Extract(archive, destination, reporter, nullptr, *section, false);
            // A pack that puts no file in place (another kind of archive under a pack's name)
            // installed nothing: it fails, and what it made goes, with no record to remove.
            if (!RecordsAFile(*section))
                throw YException(YString("The pack holds no file to install."), YException::kInvalidArgument);
            // Until this line a throw makes the destructor of the extraction take the files away
            // again; after it they stay.
            extraction.Commit();
        }
        const YString logPath = JoinPathConfined(GetInstalledProductsPath(),
                                                 YFormat("{0}.xml").AddText(GetFileName(packPath)).text, true);
        ExceptionGuard("Save installation log", [&] { SaveXmlFile(log, logPath, false); });
    } catch (const YException& error) {
        // The cause's code is kept, so a caller can still tell a damaged pack (kIo) from a refused
        // one (kInvalidArgument).
        throw YException(YFormat("Error installing pack '{0}'.\n\n{1}").AddText(packPath).AddText(error.Message()).text,
                         error.Code());
    }
}

}  // namespace veltrane::inline app
