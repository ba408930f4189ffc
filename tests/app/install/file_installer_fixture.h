#pragma once
// A package built by hand (component tree plus entry bytes), an engine over it, a destination in a
// temp folder, and the manager log in a file the test reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/catalogue/manager_model.h"
#include "app/install/file_installer.h"
#include "app/install/installation_engine.h"
#include "app/install/staged_run.h"
#include "app/run/manager_log.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/text/variant.h"
#include "tests/support/temp_dir.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace fileinstalltest {

namespace fs = std::filesystem;

inline YString Y(const std::string& text) { return YString::FromLatin1(text); }
inline std::string S(const YString& text) { return ToNative(text); }

inline void Set(YXmlNode& node, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(Y(text));
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}
inline void SetInt(YXmlNode& node, const char* name, int64_t number) {
    YVariant value;
    value.SetInt64(number);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

constexpr const char* kTime = "2021-03-04 05:06:07";

/// The last-write time of a file as the installer reads it.
inline YString FileTime(const fs::path& path) {
    YDateTime time;
    YFile::GetFileTime(Y(path.string()), nullptr, &time, nullptr);
    return time.ToString();
}
inline void SetTime(const fs::path& path, const char* text) {
    const YDateTime time = YDateTime::Parse(Y(text));
    YFile::SetFileTime(Y(path.string()), nullptr, &time, nullptr);
}

class FileInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file installer's own tests run silently unless they say otherwise: log lines, no
        // progress window.
        model.options.SilentMode = true;
        engine->model = &model;
        LogFile.Open(Y(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);
        destination = dir.Path() / "dest";
        fs::create_directories(destination);
    }
    void TearDown() override {
        LogFile.Close();
        SetLockedFileQuestion(nullptr);
        StagedRun::OpenSeam() = nullptr;
    }

    /// A "file" item below parent whose entry holds the bytes.
    YXmlNode* File(YXmlNode& parent, const std::string& name, const std::string& bytes, const char* op = "create",
                   const char* time = kTime) {
        YXmlNode* file = parent.AddChild("file");
        Set(*file, "name", name);
        Set(*file, "op", op);
        if (time) Set(*file, "time", time);
        Set(*file, "filesize", std::to_string(bytes.size()));
        SetInt(*file, "filestart", static_cast<int64_t>(data.size()));
        data += bytes;
        return file;
    }
    YXmlNode* Dir(YXmlNode& parent, const std::string& name, const char* op = "create") {
        YXmlNode* item = parent.AddChild("dir");
        Set(*item, "name", name);
        Set(*item, "op", op);
        return item;
    }

    /// Writes the package and runs the installer over it into the destination.
    void Run(bool uninstall = false, const fs::path& into = fs::path()) {
        const fs::path file = dir.Path() / ("package" + std::to_string(++runs) + ".pkg");
        {
            YFileStream out(Y(file.string()), YFileStream::kWrite | YFileStream::kCreate);
            out.Write(data.data(), static_cast<int64_t>(data.size()));
            YArchive::WriteDefinition(component, out, 0);
            out.Close();
        }
        archive = std::make_unique<YArchive>();
        archive->Open(Y(file.string()));
        engine->archive = archive.get();
        stage = std::make_unique<StagedRun>();
        engine->staged = stage.get();
        options.uninstall = uninstall ? 1 : 0;
        FileInstaller(*engine, Y((into.empty() ? destination : into).string()), *archive, true, options);
    }

    /// What the engine does once every destination performed.
    void Commit() { stage->Commit(); }

    std::string Log() {
        LogFile.Flush();
        return ReadFile(dir.File("log.txt"));
    }
    /// The log with the date and time of each line removed, lines joined by '\n'.
    std::string Lines() {
        std::string text = Log(), out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            out += text.substr(at + 20, end - at - 20) + "\n";
            at = end + 2;
        }
        return out;
    }
    void NewEngine() {
        engine = std::make_unique<InstallationEngine>();
        engine->model = &model;
    }
    std::string Dest(const std::string& name) const { return (destination / name).string(); }

    veltrane::test::TempDir dir;
    fs::path destination;
    YXmlNode component{YString("Component")};
    std::string data;
    ManagerModel model;
    std::unique_ptr<InstallationEngine> engine = std::make_unique<InstallationEngine>();
    InstallOptions options;
    std::unique_ptr<YArchive> archive;
    std::unique_ptr<StagedRun> stage;
    int runs = 0;
};

}  // namespace fileinstalltest
