// Installed software of the previous generation and program launch (YFile).
#include <string>
#include <vector>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/path.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace veltrane::inline io {

namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Removes every occurrence of `word` (ASCII case ignored), searching on where each one stood.
YString RemoveAllNoCase(const YString& text, const YString& word) {
    YString result;
    const int32_t n = text.Length();
    const int32_t k = word.Length();
    for (int32_t i = 0; i < n;) {
        bool match = k > 0 && i + k <= n;
        for (int32_t j = 0; match && j < k; ++j) match = LowerAscii(text.CharAt(i + j)) == LowerAscii(word.CharAt(j));
        if (match) {
            i += k;
        } else {
            result.AppendChar(text.CharAt(i++));
        }
    }
    return result;
}

bool StartsWithNoCase(const YString& text, const char* prefix) {
    int32_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.Length() || LowerAscii(text.CharAt(i)) != static_cast<char16_t>(prefix[i])) return false;
    return true;
}

UninstallStringReader g_uninstallStringReader = nullptr;

}  // namespace

void SetUninstallStringReader(UninstallStringReader reader) { g_uninstallStringReader = reader; }

bool YFile::HasSetupState(YString folder) { return Exists(JoinPath(folder, "setup.state")); }

YString YFile::GetRegisteredInstallationFolder(YString product) {
    if (!g_uninstallStringReader) throw YException("The uninstall registry is not available.", YException::kGeneral);
    return GetDirectoryPart(NormalizePath(g_uninstallStringReader(product)));
}

YString YFile::GetSoftwareInstallationPath(YString product) {
    YString candidate;
    bool found = false;
    QuietGuard("YFile::GetSoftwareInstallationPath", [&] {
        if (!g_uninstallStringReader) return;
        candidate = GetRegisteredInstallationFolder(product);
        found = HasSetupState(candidate);
    });
    if (found) return candidate;
    candidate = JoinPath(JoinPath(GetSystemFolder(kSystemFolderProgramFiles), "Corvanta"), product);
    if (HasSetupState(candidate)) return candidate;
    candidate = RemoveAllNoCase(candidate, "Corvanta ");
    if (HasSetupState(candidate)) return candidate;
    throw YException("Software installation has not been found. Please use the newest installer.", YException::kGeneral);
}

int32_t YFile::Execute(YString program, const YArray<YString>* arguments, YString directory, bool wait,
                       bool /*shellOnly*/) {
    // The program by its absolute path: no search along PATH, no shell, no "open" of a document.
    YString path = NormalizePath(program);
    std::vector<std::string> argv;
    if (arguments) {
        for (int32_t i = 0; i < arguments->Count(); ++i) argv.push_back(ToNative((*arguments)[i]));
    }
    int exitCode = 0;
    const std::string folder = directory.IsEmpty() ? std::string() : ToNative(NormalizePath(directory));
    int error = veltrane::platform::SpawnProgram(ToNative(path), argv, wait, exitCode, folder);
    if (error) {
        ThrowSystemFailure("Could not execute file \"{0}\".", path, error);
    }
    return wait ? exitCode : 0;
}

void YFile::ExecuteWWW(YString address) {
    if (address.IsEmpty()) return;
    // Only web addresses go to the desktop's opener; it is never asked to open a file or run a
    // program named by outside text.
    if (!StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://")) return;
    QuietGuard("YFile::ExecuteWWW", [&] { veltrane::platform::OpenWithDesktop(ToNative(address)); });
}

}  // namespace veltrane::inline io
