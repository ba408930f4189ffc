/*
 * Finds out whether the server offers a newer release and, if so, leaves a setup on disk whose
 * signature has been checked. SelfUpdateCheck drives it: the versions list is downloaded and
 * parsed, its version is compared with kOwnVersion, and then the setup is looked for on disk or
 * downloaded. Bytes in hand are tested with the same signature text and key before state.upToDate
 * stays false, which is the signal to start the file at state.setupPath. Transfers go through
 * HttpDownloadFile, which reports failure as text in error, so that text is tested after each
 * call. DownloadProgramSetup is a separate path that copies a setup into an offline folder.
 */
#include "app/download/self_update.h"

#include <string>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/download/server_access.h"
#include "app/download/setup_statement.h"
#include "app/run/text_cat.h"
#include "app/install/installation_engine.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/crypto/ed25519.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/files/whole_file_writer.h"
#include "io/net/server_address.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline app {

// SelfUpdateCheck compares the list's version against this text, so it has to be written in the
// form CompareVersionsNewer can compare with the list's entries.
const char* const kOwnVersion = "02.09";

namespace {

const char* const kCorruptList =
    "Downloaded list of available Veltrane versions is corrupt, self update will not work. Error: ";

// Element names match whatever their case; a comparison result of 0 means equal.
bool SameName(const YXmlNode& node, const char* name) { return CompareTextNoCase(node.Name(), YString(name)) == 0; }

// Gives 0 to 15, or -1 for any other byte. For 'b' the result is 'b' - 'a' + 10 = 11.
int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly 2 * size hex digits with blanks and line ends around them.
bool ReadHexBytes(const uint8_t* text, size_t length, uint8_t* out, size_t size) {
    // Trimming drops every byte up to 32, so tabs, carriage returns and line feeds go along with
    // spaces. Text made only of such bytes shrinks to length 0 and then fails the length test.
    size_t first = 0;
    size_t last = length;
    while (first < last && text[first] <= 32) ++first;
    while (last > first && text[last - 1] <= 32) --last;
    // The exact length is checked before any digit is read, so the loop cannot run past the text.
    // A 64-byte signature needs 128 digits and a 32-byte key needs 64.
    if (last - first != 2 * size) return false;
    for (size_t i = 0; i < size; ++i) {
        const int high = HexValue(text[first + 2 * i]);
        const int low = HexValue(text[first + 2 * i + 1]);
        // A blank between digits is refused too, since only the ends were trimmed. By then out may
        // hold the bytes decoded so far, so a caller must not use it after false.
        if (high < 0 || low < 0) return false;
        // The first digit of a pair is the high half: "a7" becomes 10 * 16 + 7 = 167.
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

// For "a.exe" this gives "/download/yveltrane/a.exe", and FetchSignature appends ".sig" to it.
// Because the path starts with "/download/", a site with an override folder supplies both from
// there.
YString SetupServerPath(const YString& setupName) { return Cat("/download/yveltrane/", setupName); }

void WriteStream(const YString& path, YMemoryStream& stream) { WriteWholeFile(path, stream.Data(), stream.GetSize()); }

void ShowError(ManagerMessages* messages, const YString& text) {
    if (messages) messages->ShowErrorMessage(text);
}

// Fetches the setup's signature text; empty when it cannot be had.
void FetchSignature(const ServerSite& site, const YString& setupName, YMemoryStream& signature) {
    YString error;
    // The true selects serverBase, the base the setup itself is fetched from, whereas the versions
    // list comes from the catalogue base.
    HttpDownloadFile(site, error, Cat(SetupServerPath(setupName), ".sig"), signature, true, nullptr, -1, -1);
    if (!error.IsEmpty()) {
        WriteToLog(Cat("Download error: ", error));
        // Drops whatever a failed transfer may have left. An empty text cannot hold 128 digits, so
        // Verifies then answers false and no separate error needs to be passed on.
        signature.Clear();
    }
}

// Both the setup already on disk and the fresh download are judged here, so the two routes cannot
// drift apart in what they accept.
bool Verifies(const YString& setupName, const YString& version, YMemoryStream& setup, YMemoryStream& signature,
              const YString& key) {
    return SetupStatementValid(setupName, version, setup.Data(), size_t(setup.GetSize()), signature.Data(),
                               size_t(signature.GetSize()), key);
}

// The setup's bytes from an existing file, or nothing when it cannot be read.
bool ReadExisting(const YString& path, YMemoryStream& bytes) {
    try {
        // The limit is 2^32 bytes (4 GiB). A larger file makes ReadFileBytes throw, which counts
        // as unreadable here, and the caller goes on to download.
        const std::vector<uint8_t> data = ReadFileBytes(path, int64_t{1} << 32);
        bytes.Clear();
        if (!data.empty()) bytes.Write(data.data(), int64_t(data.size()));
        return true;
    } catch (const YException&) {
        return false;
    }
}

}  // namespace

bool ReadSetupSignature(const uint8_t* text, size_t length, uint8_t signature[64]) {
    // The null test comes first because an empty stream may have no buffer to point to.
    return text != nullptr && ReadHexBytes(text, length, signature, 64);
}

bool SetupSignatureValid(const uint8_t* bytes, size_t length, const uint8_t* signatureText, size_t signatureLength,
                         const YString& updateKey) {
    uint8_t signature[64];
    uint8_t key[32];
    if (!ReadSetupSignature(signatureText, signatureLength, signature)) return false;
    std::string narrow;
    // Characters outside ASCII become '?', which is no hex digit, so the key is refused. A plain
    // cast to char could instead turn U+0130 into 0x30, the digit '0', and let a wrong key through
    // the digit check.
    for (int32_t i = 0; i < updateKey.Length(); ++i) narrow.push_back(updateKey[i] < 128 ? char(updateKey[i]) : '?');
    if (!ReadHexBytes(reinterpret_cast<const uint8_t*>(narrow.data()), narrow.size(), key, 32)) return false;
    // Gives the verifier a valid address when there are no bytes, as bytes may then be null.
    static const uint8_t empty = 0;
    // Only a result of exactly 1 counts as valid; any other value is a refusal.
    return Ed25519Verifier(signature, length ? bytes : &empty, length, key) == 1;
}

bool SetupStatementValid(const YString& setupName, const YString& version, const uint8_t* bytes, size_t length,
                         const uint8_t* signatureText, size_t signatureLength, const YString& updateKey) {
    // The signature covers this combined text, not the setup's bytes alone. The same bytes offered
    // under another name or version therefore have to be signed anew.
    const std::string statement = SetupStatement(ToNative(setupName), ToNative(version),
                                                 length ? std::string(reinterpret_cast<const char*>(bytes), length)
                                                        : std::string());
    // An empty statement is refused before any signature is looked at.
    if (statement.empty()) return false;
    return SetupSignatureValid(reinterpret_cast<const uint8_t*>(statement.data()), statement.size(), signatureText,
                               signatureLength, updateKey);
}

// Lists that do not fit are skipped and the search goes on with the next sibling. setupName is
// written only after the name has passed its checks, so it is unchanged when this throws.
YString ParseAvailableVersions(YXmlNode& document, YString& setupName) {
    for (YXmlNode* list = document.FirstChild(); list; list = list->NextSibling()) {
        if (!SameName(*list, "yveltrane_installers")) continue;
        const YString name = list->GetRequiredAttribute(YHashedName::FromLiteral("name")).ToString();
        if (CompareTextNoCase(name, YString("AVAILABLE_VERSIONS_PC")) != 0) continue;
        // Only the last child counts, so the order of entries in the list decides which release is
        // the newest; versions are not compared with each other here.
        YXmlNode* last = list->LastChild();
        if (last == nullptr || !SameName(*last, "yveltrane")) continue;
        const YString version = last->GetRequiredAttribute(YHashedName::FromLiteral("version")).ToString();
        const YString setup = last->GetRequiredAttribute(YHashedName::FromLiteral("setupname")).ToString();
        // A name such as "sub/a.exe" differs from its own file name and is refused. "." and ".."
        // have no folder part to reveal them, so they are named separately.
        if (setup.IsEmpty() || GetFileName(setup) != setup || setup == YString(".") || setup == YString(".."))
            throw YException(YFormat("Setup name {0} is not a plain file name.").AddText(setup).text,
                             YException::kGeneral);
        // The joined path is discarded; the call is made for the exception it raises on a name it
        // will not accept. Raised here, it reaches the handler around the parsing in
        // SelfUpdateCheck.
        JoinPathConfined(YString("/"), setup, true);
        setupName = setup;
        return version;
    }
    WriteToLog(YString("No corresponding Veltrane version found in VELTRANEDATABASE! XML is corrupted. "));
    throw YException(YString(), YString("No corresponding Veltrane version found in VELTRANEDATABASE! XML is corrupted."),
                     0);
}

// Expects a state whose upToDate still has its default of true, because a failed download of the
// list leaves that field as it was. Once the comparison has cleared it, each later way out that
// has no setup to offer sets it back to true.
void SelfUpdateCheck(SelfUpdateContext& context, SelfUpdateState& state) {
    if (context.offlineMode) {
        state.upToDate = true;
        return;
    }
    const ServerSite& site = *context.site;
    // Read first, so that a program without a key says so once on every start.
    const YString key = ReadUpdateKey(context.packageSettings);
    YMemoryStream stream;
    YString error;
    YString setupName;
    HttpDownloadFile(site, error, YString("/download/YVELTRANEDATABASE.xml"), stream, false, nullptr, -1, -1);
    const char* const unreachable =
        "Could not download Veltrane version list - VELTRANEDATABASE.xml.\nPlease check your internet connection.\n\n";
    if (!error.IsEmpty()) {
        ShowError(context.messages, Cat(unreachable, error));
        WriteToLog(YString(unreachable));
    } else {
        try {
            // The download left the position behind the last byte written; parsing has to start at
            // the beginning.
            stream.Seek(0, 0);
            state.versionsDocument.ParseText(stream);
            state.newestVersion = ParseAvailableVersions(state.versionsDocument, setupName);
            state.setupName = setupName;
            // Up to date means that the list's version is not newer, so an equal or older entry
            // starts no update.
            state.upToDate = !CompareVersionsNewer(state.newestVersion, YString(kOwnVersion));
        } catch (const YException& e) {
            WriteToLog(Cat(kCorruptList, e.Message()));
            ShowError(context.messages,
                      Cat("Downloaded list of available Veltrane versions is corrupt, self update will not work. It is "
                          "recommended to reinstall this app and send this message to our support. Error: ",
                          e.Message()));
            state.upToDate = true;
        }
    }
    WriteToLog(Cat("\nVeltrane update check, is this version up to date? : ", state.upToDate ? "1" : "0"));
    WriteToLog(Cat("\nVeltrane installed version: ", kOwnVersion, ", Veltrane newest version: ", state.newestVersion));
    if (state.upToDate) return;

    YString automatic;
    if (context.packageSettings)
        context.packageSettings->GetAttributeText(automatic, YHashedName::FromLiteral("CheckAutoSelfUpdate"),
                                                  YString("1"));
    else automatic = YString("1");
    // Zero means ask first. A missing attribute or missing settings give "1", which updates
    // without a question.
    if (automatic.ToInt64() == 0) {
        const YString question = Cat(YFormat("A new version {0} of ").AddText(state.newestVersion).text, ProductName,
                                     " is available.Would you like to update now ? ");
        // Without messages nobody can be asked, which is treated like a refusal.
        if (context.messages == nullptr || !context.messages->AskQuestion(question, true)) {
            state.upToDate = true;
            return;
        }
    }
    // Tested before anything is fetched, since no setup could pass Verifies with an empty key.
    if (key.IsEmpty()) {
        WriteToLog(YFormat("No update key is configured; {0} was not started.").AddText(setupName).text);
        state.upToDate = true;
        return;
    }

    state.setupPath = JoinPathConfined(GetSystemFolder(kSystemFolderDownloads), setupName, true);
    WriteToLog(YString("Performing Veltrane self update..."));
    YMemoryStream signature;
    // Fetched before looking at the disk because one signature text serves both the existing file
    // and the download.
    FetchSignature(site, setupName, signature);
    if (YFile::IsFile(state.setupPath)) {
        YMemoryStream existing;
        // A file of the right name is not enough: an older or incomplete setup fails the check and
        // is downloaded again.
        if (ReadExisting(state.setupPath, existing) &&
            Verifies(setupName, state.newestVersion, existing, signature, key)) {
            WriteToLog(YFormat("\nSetup: {0} for self update already exists! User probably downloaded the latest "
                               "setup manually before and did not run it yet.")
                           .AddText(setupName)
                           .text);
            state.upToDate = false;
            return;
        }
    }

    ProgressReporter* progress = nullptr;
    if (context.openProgress)
        progress = context.openProgress(
            Cat("A new version ", state.newestVersion, " of ", ProductName, " is available. Updating now..."));
    // The stream still holds the versions list. Downloads add to the target, so without this the
    // setup's bytes would follow the XML and fail the signature check.
    stream.Clear();
    HttpDownloadFile(site, error, SetupServerPath(setupName), stream, true, progress, -1, -1);
    if (!error.IsEmpty()) {
        WriteToLog(Cat("Download error: ", error));
        // The comparison above had set this to false; leaving it so would announce a setup that
        // was never obtained.
        state.upToDate = true;
    } else if (!Verifies(setupName, state.newestVersion, stream, signature, key)) {
        const YString text = YFormat("The setup {0} has no valid signature; it was not started.").AddText(setupName).text;
        WriteToLog(text);
        ShowError(context.messages, text);
        state.upToDate = true;
    } else {
        try {
            // A fresh account may have no Downloads folder yet: it is made, not reported.
            const YString downloads = GetDirectoryPart(state.setupPath);
            if (!YFile::IsDirectory(downloads)) YFile::CreatePathRecursive(downloads);
            // Reached only after the signature check on these same bytes in memory, so nothing
            // unverified is written to this path.
            WriteStream(state.setupPath, stream);
            WriteToLog(Cat("Veltrane  installer sucesfully copied to: ", state.setupPath));
            state.upToDate = false;
        } catch (const YException& first) {
            const auto message = [](const YException& e) {
                return Cat("Cannot perform Veltrane self update, error: ", e.Message(),
                           "\nPlease download and install Veltrane manually from:", kServerBaseAddress, "/downloads");
            };
            WriteToLog(message(first));
            // A Downloads folder that cannot be written gets one more attempt in the temp folder.
            // The first failure is only logged; the user sees a message if the second fails too.
            try {
                const YString folder = JoinPath(GetSystemFolder(kSystemFolderTemp), ProductName);
                if (!YFile::IsDirectory(folder)) YFile::CreatePathRecursive(folder);
                // setupPath has to follow the file to its new place, because the launch starts
                // whatever it names.
                state.setupPath = JoinPathConfined(folder, setupName, true);
                WriteStream(state.setupPath, stream);
                WriteToLog(Cat("Veltrane  installer sucesfully copied to: ", state.setupPath));
                state.upToDate = false;
            } catch (const YException& second) {
                state.upToDate = true;
                ShowError(context.messages, message(second));
            }
        }
    }
    // Success and handled failures all meet here after the progress window was opened, so it does
    // not stay open. The earlier returns happen before it is opened.
    if (context.closeProgress) context.closeProgress();
}

void DownloadProgramSetup(const ServerSite& site, const YString& offlineFolder, const YString& setupName,
                          ManagerMessages* messages) {
    YString target;
    try {
        // Joined inside a try of its own, as a refused name is logged here and must not throw to
        // the caller.
        target = JoinPathConfined(offlineFolder, setupName, true);
    } catch (const YException& e) {
        WriteToLog(Cat("Download error: ", e.Message(), " \nsetup file: ", setupName));
        return;
    }
    // Anything already at the target ends the call, so a setup is fetched at most once per folder
    // and an existing one is never replaced.
    if (YFile::Exists(target)) return;
    YMemoryStream stream;
    YString error;
    HttpDownloadFile(site, error, SetupServerPath(setupName), stream, true, nullptr, -1, -1);
    if (!error.IsEmpty()) {
        WriteToLog(Cat("Download error: ", error, " \nsetup file: ", setupName));
        // Returning before the write keeps a failed transfer from creating a file that later calls
        // would take for the setup.
        return;
    }
    try {
        WriteStream(target, stream);
        WriteToLog(Cat("Veltrane  installer sucesfully copied to: ", target));
    } catch (const YException& e) {
        if (messages) messages->ShowErrorMessage(Cat("Cannot save setup: ", target, e.Message()));
    }
}

}  // namespace veltrane::inline app
