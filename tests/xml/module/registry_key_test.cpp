/*
 * Tests reading registry keys from an XML file and finding an installed program's folder through
 * them. SeedRegistry writes the file, RegistryKey reads it back as text, and
 * YFile::GetSoftwareInstallationPath uses the uninstall keys once InstallUninstallRegistryReader
 * has been called. The folders that the search should find are created on disk by Installation and
 * vanish at the end of each block, so one case cannot satisfy the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/base/exception.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "platform/folders.h"
#include "tests/io/files/file_test_util.h"
#include "xml/module/registry_key.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;

using filetest::S;

sfs::path ProgramFiles() { return S(GetSystemFolder(kSystemFolderProgramFiles)); }

// Every test seeds the same registry file (tests may run in parallel processes), written to a
// temporary name and renamed into place so that no reader sees half a file.
const char kRegistry[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- seeded by the tests -->
<registry>
  <key name="HKEY_LOCAL_MACHINE">
    <key name="SOFTWARE\Microsoft\Windows">
      <key name="CurrentVersion">
        <key name="Uninstall">
          <key name="Corvanta Registered">
            <value name="UninstallString">@PF@/Elsewhere/Registered/uninstall.exe</value>
          </key>
          <key name="Corvanta Stale">
            <value name="UninstallString" type="sz">@PF@/Nowhere/uninstall.exe</value>
          </key>
          <key name="Values">
            <value name="Expand" type="expand_sz">%ProgramFiles%\x &amp; &lt;y&gt; )"
                         "\xC3\xA9"
                         R"(</value>
            <value name="Multi" type="multi_sz"><string>first</string><string>second</string></value>
            <value name="Negative" type="dword">0xFFFFFFFE</value>
            <value name="Big" type="qword">12345678901234</value>
            <value name="Blob" type="binary">00ff</value>
          </key>
        </key>
      </key>
    </key>
  </key>
</registry>
)";

void SeedRegistry() {
    std::string text = kRegistry;
    const std::string pf = ProgramFiles().string();
    // Each pass replaces one placeholder with the real Program Files path, so the uninstall paths
    // point to where Installation creates its folders.
    for (size_t at; (at = text.find("@PF@")) != std::string::npos;) text.replace(at, 4, pf);
    const sfs::path file = veltrane::platform::RegistryFilePath();
    // The process id keeps parallel test processes from writing to the same temporary file.
    // Staying in the same folder lets the rename replace the target in one step.
    const sfs::path temporary = file.string() + "." + std::to_string(getpid());
    filetest::WriteFile(temporary, text);
    sfs::rename(temporary, file);
}

// Creates an installation folder (with or without its marker) that is removed again.
struct Installation {
    sfs::path folder;
    Installation(const sfs::path& where, bool marker) : folder(where) {
        sfs::create_directories(folder);
        // The marker is an empty file, as only its presence counts.
        if (marker) filetest::WriteFile(folder / "setup.state", "");
    }
    // Removes just the last folder of the path; parents made by create_directories stay behind.
    ~Installation() { sfs::remove_all(folder); }
};

TEST(RegistryKeyTest, ReadsTheValueKindsAsText) {
    SeedRegistry();
    RegistryKey key;
    // The path crosses nested key elements, the first of which has backslashes in its own name,
    // and its case differs from the seeded one. The next Open has no root and continues from this
    // key.
    key.Open(RegistryKey::Root::LocalMachine, "software\\microsoft\\windows\\currentversion\\uninstall");
    key.Open("values");
    // Variables such as %ProgramFiles% are left unexpanded, while the XML entities and the two
    // UTF-8 bytes of the accented letter are decoded.
    EXPECT_EQ(key.GetValueText("Expand"), YString::FromUtf16(u"%ProgramFiles%\\x & <y> \u00e9"));
    EXPECT_EQ(key.GetValueText("multi"), YString("first"));
    // A dword is read as signed: 0xFFFFFFFE is 4294967294 without a sign and -2 with one. Of the
    // multi-string above only the first string is returned, and the binary value below gives empty
    // text, not an error.
    EXPECT_EQ(key.GetValueText("Negative"), YString("-2"));
    EXPECT_EQ(key.GetValueText("Big"), YString("12345678901234"));
    EXPECT_EQ(key.GetValueText("Blob"), YString(""));
    EXPECT_EQ(filetest::MessageOf([&] { key.GetValueText("Missing"); }), "Cannot get registry value Missing.");
    EXPECT_EQ(filetest::MessageOf([&] { key.Open("Nothing"); }), "Cannot open registry key Nothing.");
    EXPECT_EQ(key.GetValueText("Big"), YString("12345678901234"));  // the old key is kept
    key.Close();
    // A closed key fails with the same message as a missing value.
    EXPECT_EQ(filetest::MessageOf([&] { key.GetValueText("Big"); }), "Cannot get registry value Big.");
    RegistryKey other;
    EXPECT_EQ(filetest::MessageOf([&] { other.Open(RegistryKey::Root::CurrentUser, "software"); }),
              "Cannot open registry key software.");
}

TEST(InstalledSoftwareTest, FindsTheFolderThatHoldsTheMarker) {
    SeedRegistry();
    // Has to come before the searches, which learn of the uninstall keys through this reader.
    InstallUninstallRegistryReader();
    const sfs::path pf = ProgramFiles();
    {
        // The registry's folder wins when it holds the marker.
        Installation registered(pf / "Elsewhere" / "Registered", true);
        // Both candidates hold the marker, so the result shows their order and not merely which
        // one exists.
        Installation fallback(pf / "Corvanta" / "Corvanta Registered", true);
        EXPECT_EQ(S(YFile::GetSoftwareInstallationPath("Corvanta Registered")), registered.folder.string());
    }
    {
        // Without the marker the registry's folder is never returned.
        Installation unmarked(pf / "Elsewhere" / "Registered", false);
        Installation second(pf / "Corvanta" / "Corvanta Registered", true);
        EXPECT_EQ(S(YFile::GetSoftwareInstallationPath("Corvanta Registered")), second.folder.string());
    }
    {
        // No uninstall key: the third candidate drops the maker's name from the last component.
        Installation third(pf / "Corvanta" / "Synth", true);
        // The maker's name is dropped whatever its case, so this leads to the same folder as the
        // plain "Synth" below.
        EXPECT_EQ(S(YFile::GetSoftwareInstallationPath("corvanta Synth")), third.folder.string());
        EXPECT_EQ(S(YFile::GetSoftwareInstallationPath("Synth")), third.folder.string());
    }
    const std::string notFound = "Software installation has not been found. Please use the newest installer.";
    // This name has an uninstall key, but the folder it points to does not exist and neither do
    // the other candidates, so it ends in the same error as an unknown name.
    EXPECT_EQ(filetest::MessageOf([] { YFile::GetSoftwareInstallationPath("Corvanta Stale"); }), notFound);
    EXPECT_EQ(filetest::MessageOf([] { YFile::GetSoftwareInstallationPath("Unknown"); }), notFound);
}

}  // namespace
