// Writes the demo data into a folder: a test CA with a loopback server certificate, the public
// half of a signing key made for this run (the secret half is never stored), and two catalogue
// generations ("gen1", "gen2"), each a folder whose "download/" the folder server serves.
//
//   generate_demo <output folder>
//
// The catalogue is shaped as the maker's: the plug-in files of every format in the one binaries
// package "VURAdozavu_binx64" (the VST file into the VST folder, its VST3 copy into "{vst3}",
// each plug-in's files found by its name), the kernel in two processor variants, the global
// factory presets, the user presets of each plug-in in a by-plug-in package, and the plug-in
// categories with a hidden one listed last. Two content packs come along: the drum pack
// "Demo Kit" (samples in the content packs' flat layout) and the sound-design library
// "Demo Strings" (its "Devices" and "Samples" sections). "perplugin/gen1" and "perplugin/gen2"
// hold the same catalogue with two packages of each plug-in's own instead of the binaries package
// (the shape the silent road also serves), for the tests.
//
// Everything is generated: the plug-in files are small placeholders laid out as on Linux, the
// packages are archives with their ".md5" side files (and ".sig" where they are signed), the
// plug-in pictures are PNGs drawn here. Generation 2 raises DemoEcho and the binaries (17.01)
// and the kernel, adds a preset file and lists program version 02.10 with a signed setup stub.

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/download/setup_statement.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "tools/demo/catalogue_builder.h"
#include "tools/test_server/test_pki.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

YString Y(const std::string& text) { return FromNative(text); }

void SetText(YXmlNode& node, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(Y(text));
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

void SetInt(YXmlNode& node, const char* name, int32_t number) {
    YVariant value;
    value.SetInt32(number);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Hex(const unsigned char* bytes, size_t size, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string Md5Hex(const char* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 failed");
    return Hex(digest, length, true);
}

/// The side file: the whole file's MD5, the size, an empty line, one MD5 per 1 MiB block.
std::string SideFile(const std::string& bytes) {
    std::string text = Md5Hex(bytes.data(), bytes.size()) + "\n" + std::to_string(bytes.size()) + "\n\n";
    constexpr size_t kBlock = size_t(1) << 20;
    for (size_t start = 0; start < bytes.size(); start += kBlock)
        text += Md5Hex(bytes.data() + start, std::min(kBlock, bytes.size() - start)) + "\n";
    return text;
}

/// An Ed25519 key made for this run; only its public half leaves the program.
class SigningKey {
public:
    SigningKey() {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (context == nullptr || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &key_) != 1)
            throw std::runtime_error("Ed25519 key generation failed");
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(key_); }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    std::string PublicHex() const {
        unsigned char bytes[32];
        size_t length = sizeof bytes;
        if (EVP_PKEY_get_raw_public_key(key_, bytes, &length) != 1) throw std::runtime_error("no public key");
        return Hex(bytes, length, false);
    }
    /// The signature as the ".sig" files hold it: 128 hex digits.
    std::string Sign(const std::string& bytes) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        unsigned char signature[64];
        size_t length = sizeof signature;
        const bool ok = context != nullptr && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_) == 1 &&
                        EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size()) == 1;
        EVP_MD_CTX_free(context);
        if (!ok) throw std::runtime_error("Ed25519 signing failed");
        return Hex(signature, length, false) + "\n";
    }

private:
    EVP_PKEY* key_ = nullptr;
};

/// A PNG of a square tile in one colour with a lighter band: what a plug-in picture needs to be.
std::string PicturePng(uint32_t rgb) {
    constexpr uint32_t kSize = 64;
    std::string raw;
    for (uint32_t y = 0; y < kSize; ++y) {
        raw += '\0';  // no filter
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool band = y > 24 && y < 40;
            for (int shift : {16, 8, 0}) {
                const uint32_t channel = (rgb >> shift) & 255;
                raw += static_cast<char>(band ? (channel + 255) / 2 : channel);
            }
        }
    }
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  raw.size(), 9) != Z_OK)
        throw std::runtime_error("zlib failed");
    packed.resize(packedSize);
    auto be32 = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (24 - 8 * i)) & 255);
        return bytes;
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
        return be32(static_cast<uint32_t>(data.size())) + body + be32(crc);
    };
    const std::string header = be32(kSize) + be32(kSize) + std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

/// One placeholder file of an archive: its path inside the archive's source tree and its bytes.
struct SourceFile {
    std::string path;
    std::string bytes;
};

/// Adds "dir" elements for every folder of `path` below `parent` (reusing those made before) and
/// the "file" element; returns the file element.
YXmlNode& AddFileEntry(YXmlNode& parent, const std::string& path) {
    YXmlNode* folder = &parent;
    size_t start = 0;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        const std::string name = path.substr(start, slash - start);
        YXmlNode* found = nullptr;
        for (YXmlNode* child = folder->FirstChild(); child != nullptr; child = child->NextSibling()) {
            YString text;
            child->GetAttributeText(text, YHashedName::FromLiteral("name"), YString());
            if (child->Name() == YString("dir") && text == Y(name)) found = child;
        }
        if (found == nullptr) {
            found = folder->AddChild(YString("dir"));
            SetText(*found, "name", name);
            SetText(*found, "op", "create");
        }
        folder = found;
        start = slash + 1;
    }
    YXmlNode& file = *folder->AddChild(YString("file"));
    SetText(file, "path", path);
    SetText(file, "name", path.substr(start));
    SetText(file, "op", "create");
    return file;
}

constexpr const char* kFirstRelease = "2024-01-10 10:00:00";
constexpr const char* kSecondRelease = "2024-03-01 10:00:00";

class Generator {
public:
    explicit Generator(fs::path output) : output_(std::move(output)) {}

    void Run() {
        fs::remove_all(output_ / "gen1");
        fs::remove_all(output_ / "gen2");
        fs::remove_all(output_ / "perplugin");
        fs::remove_all(output_ / "work");
        veltrane::test::TestCertificateAuthority authority("Veltrane demo CA");
        authority.WriteCertificate((output_ / "ca.pem").string());
        authority.IssueServerCertificate({"localhost"}, {"127.0.0.1"}, (output_ / "server.pem").string(),
                                         (output_ / "server.key").string());
        WriteFile(output_ / "update_key.txt", key_.PublicHex() + "\n");
        Generation(1, Shape::kBinaries, output_ / "gen1");
        Generation(2, Shape::kBinaries, output_ / "gen2");
        Generation(1, Shape::kPerPlugin, output_ / "perplugin/gen1");
        Generation(2, Shape::kPerPlugin, output_ / "perplugin/gen2");
        fs::remove_all(output_ / "work");
    }

private:
    /// Packs the files into "<download>/<folder>/<name>_<version>.pkgy" with its side file (and
    /// signature when asked). `root` is the archive's definition root; the files go below
    /// `filesParent`, a node inside it.
    std::string Package(const fs::path& download, const std::string& folder, const std::string& fileName, YXmlNode& root,
                        const std::vector<SourceFile>& files, bool sign) {
        // Every file carries its release time: the installation replaces a file whose time differs.
        const std::string time = fileName.find("_1.1") != std::string::npos || fileName.find("_17.01") != std::string::npos
                                     ? kSecondRelease
                                     : kFirstRelease;
        StampTimes(root, time);
        const fs::path source = output_ / "work" / std::to_string(counter_++);
        for (const SourceFile& file : files) WriteFile(source / file.path, file.bytes);
        const fs::path target = download / folder / fileName;
        fs::create_directories(target.parent_path());
        {
            YFileStream out;
            out.Open(Y(target.string()), YFileStream::kWrite | YFileStream::kCreate);
            YArchive::Write(Y(source.string()), root, out, YArchive::SourceFiles(), 0);
            out.Close();
        }
        const std::string bytes = ReadFile(target);
        WriteFile(target.string() + ".md5", SideFile(bytes));
        if (sign) WriteFile(target.string() + ".sig", key_.Sign(bytes));
        return bytes;
    }

    static void StampTimes(YXmlNode& node, const std::string& time) {
        for (YXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
            if (child->Name() == YString("file")) SetText(*child, "time", time);
            StampTimes(*child, time);
        }
    }

    static void Version(YXmlNode& entry, const std::string& version, const std::string& time) {
        YXmlNode& package = *entry.AddChild(YString("package"));
        SetText(package, "version", version);
        SetText(package, "time", time);
    }

    /// A plug-in's two packages: "<name>" puts "<name>.so" into the VST folder, "<name>VST3" the
    /// bundle "<name>.vst3/Contents/x86_64-linux/<name>.so" into "{vst3}".
    void PluginPackages(const fs::path& download, const std::string& name, const std::string& version) {
        const std::string placeholder = "Demo plug-in placeholder: " + name + " " + version + "\n";
        YXmlNode vst{YString("Component")};
        SetText(vst, "name", name + " Plugins");
        SetText(vst, "destination", "{vst}");
        AddFileEntry(vst, name + ".so");
        Package(download, "PKG/" + name, name + "_" + version + ".pkgy", vst, {{name + ".so", placeholder}}, false);
        YXmlNode vst3{YString("Component")};
        SetText(vst3, "name", name + " VST3");
        SetText(vst3, "destination", "{vst3}");
        const std::string inBundle = name + ".vst3/Contents/x86_64-linux/" + name + ".so";
        AddFileEntry(vst3, inBundle);
        Package(download, "PKG/" + name + "VST3", name + "VST3_" + version + ".pkgy", vst3, {{inBundle, placeholder}},
                false);
    }

    /// The one binaries package of every plug-in: its component "Corvanta Plugins" puts
    /// "<name>.so" into the VST folder, and its VST3 copy the same file as "<name>.vst3" into
    /// "{vst3}"; a run installs or removes the files of the plug-ins it names.
    void BinariesPackage(const fs::path& download, const std::string& version, const std::vector<std::string>& names,
                         const std::string& echoVersion) {
        YXmlNode root{YString("Component")};
        SetText(root, "name", "Corvanta Plugins");
        SetText(root, "destination", "{vst}");
        SetInt(root, "detectitems", 1);
        YXmlNode& copy = *root.AddChild(YString("copy"));
        SetText(copy, "name", "Corvanta Plugins (VST3)");
        SetText(copy, "destination", "{vst3}");
        YXmlNode& extension = *copy.AddChild(YString("extension"));
        SetText(extension, "src", "so");
        SetText(extension, "dst", "vst3");
        std::vector<SourceFile> files;
        for (const std::string& name : names) {
            const std::string shown = name == "DemoEcho" ? echoVersion : "1.0";
            files.push_back({name + ".so", "Demo plug-in placeholder: " + name + " " + shown + "\n"});
            AddFileEntry(root, name + ".so");
        }
        Package(download, "PKG/VURAdozavu/binx64", "VURAdozavu_binx64_" + version + ".pkgy", root, files, false);
    }

    /// The user presets of each plug-in, installed for the plug-ins a run names.
    void UserPresetsPackage(const fs::path& download) {
        YXmlNode root{YString("Component")};
        SetText(root, "name", "User presets");
        SetText(root, "destination", "{destination}");
        SetInt(root, "detectitems", 1);
        std::vector<SourceFile> files;
        for (const char* name : {"UserPresets/DemoEcho/Tape.txt", "UserPresets/DemoKeys/Warm.txt"}) {
            files.push_back({name, "Demo user preset placeholder\n"});
            AddFileEntry(root, name);
        }
        Package(download, "PKG/VURAdozavu/UserPresets", "VURAdozavu_UserPresets_1.0.pkgy", root, files, false);
    }

    static YVariant Text(const std::string& text) {
        YVariant value;
        value.SetText(Y(text));
        return value;
    }

    enum class Shape { kBinaries, kPerPlugin };

    void Generation(int generation, Shape shape, const fs::path& folder) {
        const fs::path download = folder / "download";
        fs::create_directories(download);
        CatalogueBuilder catalogue;
        // "{destination}": the maker's folder below the program files, where the kernel and the
        // data go.
        YXmlNode& destination = *catalogue.definition.AddChild(YString("directory"));
        SetText(destination, "id", "destination");
        SetText(destination, "default", "Corvanta");
        SetText(destination, "defaultprefix", "");

        struct Plugin {
            const char* category;
            const char* name;
            uint32_t colour;
        };
        // The hidden category comes last, as in the maker's definition.
        const Plugin plugins[] = {
            {"Effects", "DemoEcho", 0x3060a0},
            {"Effects", "DemoChorus", 0x30a060},
            {"Instruments", "DemoKeys", 0xa06030},
            {"Laboratory", "DemoLab", 0x806080},
        };
        const std::string echoVersion = generation == 1 ? "1.0" : "1.1";
        const std::string kernelVersion = generation == 1 ? "17.00" : "17.01";
        std::vector<std::string> names;
        YXmlNode* category = nullptr;
        std::string categoryName;
        for (const Plugin& plugin : plugins) {
            // The page reads its categories straight below the definition's root.
            if (categoryName != plugin.category) {
                categoryName = plugin.category;
                category = catalogue.definition.AddChild(YString("category"));
                SetText(*category, "name", categoryName);
                SetInt(*category, "columns", 4);
                if (categoryName == "Laboratory") SetInt(*category, "hidden", 1);
            }
            YXmlNode& item = *category->AddChild(YString("item"));
            SetText(item, "name", plugin.name);
            names.push_back(plugin.name);
            WriteFile(download / "PluginPictures" / (std::string(plugin.name) + "00.png"), PicturePng(plugin.colour));
            if (shape != Shape::kPerPlugin) continue;
            const bool raised = generation == 2 && std::string(plugin.name) == "DemoEcho";
            for (const std::string& package : {std::string(plugin.name), std::string(plugin.name) + "VST3"}) {
                catalogue.AddPackage(Y("PKG/" + package));
                YXmlNode& entry = catalogue.AddDatabaseEntry(Y(package));
                Version(entry, "1.0", kFirstRelease);
                if (raised) Version(entry, echoVersion, kSecondRelease);
            }
            PluginPackages(download, plugin.name, "1.0");
            // Generation 1's packages stay on the server beside the new ones.
            if (raised) PluginPackages(download, plugin.name, echoVersion);
        }

        if (shape == Shape::kBinaries) {
            // "VURAdozavu/binx64" is "PKG/VURAdozavu/binx64" on the server and in the store.
            catalogue.AddPackage(YString("VURAdozavu/binx64"), YString("Plugins"), YString("global"));
            YXmlNode& entry = catalogue.AddDatabaseEntry(YString("VURAdozavu_binx64"));
            Version(entry, "17.00", kFirstRelease);
            BinariesPackage(download, "17.00", names, "1.0");
            if (generation == 2) {
                Version(entry, "17.01", kSecondRelease);
                BinariesPackage(download, "17.01", names, echoVersion);
            }
            catalogue.AddPackage(YString("VURAdozavu/UserPresets"), YString("User presets"), YString("ubypluginname"));
            Version(catalogue.AddDatabaseEntry(YString("VURAdozavu_UserPresets")), "1.0", kFirstRelease);
            UserPresetsPackage(download);
        }

        // The kernel in two processor variants, both named "Kernel".
        for (const char* variant : {"KernelGeneric", "KernelAVX2"}) {
            const bool avx2 = std::string(variant) == "KernelAVX2";
            YXmlNode& files = catalogue.AddKernelVariant(Y(std::string("PKG/") + variant),
                                                         avx2 ? YString("avx2") : YString(),
                                                         avx2 ? YString() : YString("avx2"));
            SetText(files, "flags", "global");
            YXmlNode& kernelEntry = catalogue.AddDatabaseEntry(Y(variant));
            Version(kernelEntry, "17.00", kFirstRelease);
            if (generation == 2) Version(kernelEntry, kernelVersion, kSecondRelease);
            for (const std::string& version :
                 generation == 1 ? std::vector<std::string>{"17.00"} : std::vector<std::string>{"17.00", "17.01"}) {
                YXmlNode root{YString("Component")};
                SetText(root, "name", "Kernel");
                SetText(root, "destination", "{destination}");
                const std::string file = std::string("libdemokernel_") + (avx2 ? "avx2" : "generic") + ".so";
                AddFileEntry(root, file);
                Package(download, std::string("PKG/") + variant, std::string(variant) + "_" + version + ".pkgy", root,
                        {{file, "Demo kernel placeholder " + version + "\n"}}, false);
            }
        }

        // The global data package with the factory presets; generation 2 adds one.
        catalogue.AddPackage(YString("PKG/FactoryPresets"), YString("Global data"), YString("global"));
        YXmlNode& presetsEntry = catalogue.AddDatabaseEntry(YString("FactoryPresets"));
        const std::string presetsVersion = generation == 1 ? "1.0" : "1.1";
        Version(presetsEntry, "1.0", kFirstRelease);
        if (generation == 2) Version(presetsEntry, "1.1", kSecondRelease);
        {
            YXmlNode root{YString("Component")};
            SetText(root, "name", "FactoryPresets");
            SetText(root, "destination", "{destination}");
            std::vector<SourceFile> files;
            std::vector<std::string> names = {"Presets/DemoEcho/Slapback.txt", "Presets/DemoKeys/Soft Piano.txt"};
            if (generation == 2) names.push_back("Presets/DemoChorus/Wide.txt");
            for (const std::string& name : names) {
                files.push_back({name, "Demo preset placeholder\n"});
                AddFileEntry(root, name);
            }
            Package(download, "PKG/FactoryPresets", "FactoryPresets_" + presetsVersion + ".pkgy", root, files, false);
        }

        // The drum pack, in the content packs' layout: its "dir" and "file" entries directly
        // below the root, each with its "path" below the content folder.
        {
            YXmlNode root{YString("Component")};
            SetText(root, "name", "Demo Kit");
            SetText(*root.AddChild(YString("dir")), "path", "Demo Kit");
            std::vector<SourceFile> files;
            for (const char* name : {"Demo Kit/Kick.wav", "Demo Kit/Snare.wav", "Demo Kit/Hat.wav"}) {
                files.push_back({name, std::string("Demo sample placeholder ") + name + "\n"});
                SetText(*root.AddChild(YString("file")), "path", name);
            }
            Package(download, "content", "DemoKit.rhythmorapack", root, files, false);
            std::string base = "/download/content/DemoKit.rhythmorapack";
            YXmlNode& pack = catalogue.AddContentPack(YString("Demo Kit"), Y(base));
            // The tile's picture: a PNG drawn here, named by the pack's "image".
            SetText(pack, "image", "/download/content/DemoKit.png");
            WriteFile(download / "content" / "DemoKit.png", PicturePng(0x806040));
            // An empty server keeps the configured one ($VELTRANE_SERVER): the port is not known here.
            SetText(catalogue.products, "server", "");
        }

        // The sound-design library: device files for the instrument's folder and samples for the
        // sample root, in its two sections.
        {
            YXmlNode root{YString("Component")};
            SetText(root, "name", "Demo Strings");
            std::vector<SourceFile> files;
            for (const char* sectionName : {"Devices", "Samples"}) {
                YXmlNode& section = *root.AddChild(YString(sectionName));
                SetText(*section.AddChild(YString("dir")), "path", "Demo Strings");
                const bool devices = std::string(sectionName) == "Devices";
                for (const char* name :
                     devices ? std::vector<const char*>{"Demo Strings/Cello.tdev"}
                             : std::vector<const char*>{"Demo Strings/Cello.wav", "Demo Strings/Viola.wav"}) {
                    files.push_back({name, std::string("Demo library placeholder ") + name + "\n"});
                    SetText(*section.AddChild(YString("file")), "path", name);
                }
            }
            Package(download, "content", "DemoStrings.yproduct", root, files, false);
            YXmlNode& pack = catalogue.AddContentPack(YString("Demo Strings"),
                                                      YString("/download/content/DemoStrings.yproduct"));
            SetText(pack, "image", "/download/content/DemoStrings.png");
            WriteFile(download / "content" / "DemoStrings.png", PicturePng(0x406080));
        }

        // The program's versions, each with its signed setup stub on the server; generation 2
        // offers 02.10.
        YXmlNode versions{YString("yveltrane_database")};
        YXmlNode& list = *versions.AddChild(YString("yveltrane_installers"));
        SetText(list, "name", "AVAILABLE_VERSIONS_PC");
        const std::vector<std::string> released = generation == 1 ? std::vector<std::string>{"02.09"}
                                                                  : std::vector<std::string>{"02.09", "02.10"};
        for (const std::string& version : released) {
            const std::string name = "YVeltrane_" + version + "_setup.sh";
            YXmlNode& entry = *list.AddChild(YString("yveltrane"));
            SetText(entry, "version", version);
            SetText(entry, "setupname", name);
            const std::string stub =
                "#!/bin/sh\n# Demo setup stub: records how it was started and ends.\n"
                "echo \"$@\" > \"${VELTRANE_ROOT:-/tmp}/demo-setup-started.txt\"\nexit 0\n";
            const fs::path setup = download / "yveltrane" / name;
            WriteFile(setup, stub);
            WriteFile(setup.string() + ".sig", key_.Sign(SetupStatement(name, version, stub)));
        }

        WriteFile(download / "ConnectionTest.pkgy", "ok");
        Save(catalogue.definition, download / "YInstallerDefinition.ybx", true);
        Save(catalogue.products, download / "PRODUCTSX.xml", false);
        Save(catalogue.database, download / "YINSTALLERDATABASE.xml", false);
        Save(versions, download / "YVELTRANEDATABASE.xml", false);
    }

    static void Save(const YXmlNode& node, const fs::path& path, bool ybx) {
        YMemoryStream stream;
        if (ybx) node.SaveYbx(stream, true);
        else node.Save(stream, false, false);
        WriteFile(path, std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize())));
    }

    fs::path output_;
    SigningKey key_;
    int counter_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_demo <output folder>\n");
        return 2;
    }
    try {
        fs::create_directories(argv[1]);
        Generator(argv[1]).Run();
    } catch (const YException& error) {
        std::fprintf(stderr, "generate_demo: %s\n", ToNative(error.Message()).c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
