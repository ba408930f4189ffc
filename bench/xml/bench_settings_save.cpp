// The save the manager makes after every package: a settings document of N = 1,000 and 10,000
// package elements (seven attributes each, as the package settings file holds them), one flag of
// one element changed, then written whole over the file. Ours is SaveXmlFile with the document's
// record; beside it pugixml with the same tree, change and whole-file write (its text into memory,
// then a temporary file renamed over the old one), and the floor that the file's size sets: the
// same bytes, already made, written the same way. Prints ours against both (goal within 1.5x of
// pugixml) and what a save costs per element at 10,000 against 1,000 (goal within 1.3x).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bench/time_reporters.h"
#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

const char* const kFlags[] = {"Download", "Downloaded", "Install", "Installed", "Uninstall"};

std::string PackageName(int i) {
    char name[24];
    std::snprintf(name, sizeof name, "Plugin%04d", i);
    return name;
}

/// The folder the saves write into, under $TMPDIR; removed at the end.
const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "veltrane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

void BuildOurs(YXmlNode& root, int n) {
    root.SetName(YString("VeltranePackagesSettings"));
    for (const char* key : {"CheckBeta", "CheckVST", "CheckVST3", "CheckAAX", "CheckAutoPkgUpdate"})
        widgetxml::SetInt8(root, key, 1);
    widgetxml::SetText(root, "VST64PluginsPath", YString("/home/user/.vst/Plugins"));
    for (int i = 0; i < n; ++i) {
        YXmlNode* item = root.AddChild(YString("item"));
        widgetxml::SetText(*item, "name", YString::FromLatin1(PackageName(i)));
        for (const char* flag : kFlags) widgetxml::SetInt8(*item, flag, 0);
        widgetxml::SetText(*item, "Version", YString("17.01"));
    }
}

void BuildPugixml(pugi::xml_document& document, int n) {
    pugi::xml_node root = document.append_child("VeltranePackagesSettings");
    for (const char* key : {"CheckBeta", "CheckVST", "CheckVST3", "CheckAAX", "CheckAutoPkgUpdate"})
        root.append_attribute(key) = 1;
    root.append_attribute("VST64PluginsPath") = "/home/user/.vst/Plugins";
    for (int i = 0; i < n; ++i) {
        pugi::xml_node item = root.append_child("item");
        item.append_attribute("name") = PackageName(i).c_str();
        for (const char* flag : kFlags) item.append_attribute(flag) = 0;
        item.append_attribute("Version") = "17.01";
    }
}

/// The bytes written whole: a temporary file beside the target, renamed over it.
void WriteWhole(const fs::path& target, const char* data, size_t size) {
    const std::string temporary = target.string() + ".tmp";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(file, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    if (::close(file) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) std::abort();
}

void BM_SaveOurs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    YXmlNode root;
    BuildOurs(root, n);
    const YString path = FromNative((Folder() / ("ours" + std::to_string(n) + ".xml")).string());
    YXmlSavedFile saved;
    SaveXmlFile(root, path, false, saved);
    std::vector<YXmlNode*> items;
    for (YXmlNode* item = root.FirstChild(); item; item = item->NextSibling()) items.push_back(item);
    int8_t flag = 0;
    int i = 0;
    for (auto _ : state) {
        YXmlNode* item = items[static_cast<size_t>(i++ % n)];
        flag ^= 1;
        widgetxml::SetInt8(*item, "Installed", flag);
        SaveXmlFile(root, path, false, saved);
    }
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_SavePugixml(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    pugi::xml_document document;
    BuildPugixml(document, n);
    const fs::path path = Folder() / ("pugixml" + std::to_string(n) + ".xml");
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node item : document.first_child().children()) items.push_back(item);
    int flag = 0;
    int i = 0;
    for (auto _ : state) {
        pugi::xml_node item = items[static_cast<size_t>(i++ % n)];
        flag ^= 1;
        item.attribute("Installed") = flag;
        StringWriter out;
        document.save(out, "\t");
        WriteWhole(path, out.text.data(), out.text.size());
    }
}

void BM_WriteFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    YXmlNode root;
    BuildOurs(root, n);
    YMemoryStream bytes;
    root.Save(bytes, false, false);
    const fs::path path = Folder() / ("floor" + std::to_string(n) + ".xml");
    for (auto _ : state)
        WriteWhole(path, reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.GetSize()));
}

BENCHMARK(BM_SaveOurs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_SavePugixml)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_WriteFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    RunTimeCollector runs;
    RunRegisteredBenchmarks(argc, argv, runs);
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    const auto ms = [&runs](const std::string& name) { return runs.MillisecondsOf(name + "/repeats:5_median"); };
    PrintComparison("settings save after a change", "pugixml",
                    {{"1,000 elements", ms("BM_SaveOurs/1000"), ms("BM_SavePugixml/1000"), "<= 1.5"},
                     {"10,000 elements", ms("BM_SaveOurs/10000"), ms("BM_SavePugixml/10000"), "<= 1.5"}});
    PrintComparison("settings save after a change", "bytes only",
                    {{"1,000 elements", ms("BM_SaveOurs/1000"), ms("BM_WriteFloor/1000"), "-"},
                     {"10,000 elements", ms("BM_SaveOurs/10000"), ms("BM_WriteFloor/10000"), "-"}});
    PrintComparison("per element, 10,000 against 1,000", "1,000",
                    {{"ours", ms("BM_SaveOurs/10000") / 10, ms("BM_SaveOurs/1000"), "<= 1.3"},
                     {"pugixml", ms("BM_SavePugixml/10000") / 10, ms("BM_SavePugixml/1000"), "-"}});
    return 0;
}
