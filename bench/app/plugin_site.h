#pragma once
// For the benchmarks that start the manager window on a generated catalogue: the loopback HTTPS
// server with its own CA, serving the connection test, the catalogue files of `packages` packages
// and the self-update database; with plug-ins, each package is a plug-in's of its own with a tile
// picture, served and also already in a data folder.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/app/site_files.h"
#include "graphics/bitmap/bitmap.h"
#include "io/net/http_client.h"
#include "io/streams/memory_stream.h"
#include "tools/demo/catalogue_builder.h"
#include "tools/test_server/loopback_server.h"
#include "tools/test_server/test_pki.h"

namespace benchsite {

namespace fs = std::filesystem;

const char* const kFiles[] = {"ConnectionTest.pkgy", "YInstallerDefinition.ybx", "PRODUCTSX.xml", "YINSTALLERDATABASE.xml",
                              "YVELTRANEDATABASE.xml"};

struct Site {
    fs::path dir;
    std::string caFile, base;
    std::unique_ptr<veltrane::test::LoopbackServer> server;

    std::vector<std::string> pictures;  // the served pictures' addresses

    /// `packages` packages; with `plugins`, each is a plug-in's of its own with a tile picture,
    /// served and also already in the data folder.
    explicit Site(int packages, bool plugins = false) {
        std::string pattern = (fs::temp_directory_path() / "veltrane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        fs::create_directories(dir / "site" / "download");
        fs::create_directories(dir / "root");
        fs::create_directories(dir / "data");
        setenv("VELTRANE_ROOT", (dir / "root").c_str(), 1);
        veltrane::test::TestCertificateAuthority ca("Bench CA");
        caFile = (dir / "ca.pem").string();
        ca.WriteCertificate(caFile);
        ca.IssueServerCertificate({"localhost"}, {"127.0.0.1"}, (dir / "server.pem").string(),
                                  (dir / "server.key").string());
        veltrane::test::LoopbackServer::Options options;
        options.root = (dir / "site").string();
        options.tls = true;
        options.certFile = (dir / "server.pem").string();
        options.keyFile = (dir / "server.key").string();
        server = std::make_unique<veltrane::test::LoopbackServer>(options);
        base = server->Url("");
        base.pop_back();

        CatalogueBuilder catalogue;
        for (int i = 0; i < packages; ++i) {
            const YString name = YString::FromLatin1("Package" + std::to_string(i));
            catalogue.AddPackage(YString::FromLatin1("pkg/package" + std::to_string(i) + ".pkgy"), name);
            catalogue.AddDatabaseEntry(name);
        }
        if (plugins) {
            // One picture for every tile, as big as the catalogue's own (two device pixels a pixel).
            YBitmap picture;
            picture.SetSize({400, 240});
            for (int32_t y = 0; y < 240; ++y)
                for (int32_t x = 0; x < 400; ++x)
                    picture.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 0x010203 + y * 0x030201);
            YMemoryStream png;
            picture.SavePng(png);
            const std::string bytes(reinterpret_cast<const char*>(png.Data()), static_cast<size_t>(png.GetSize()));
            fs::create_directories(dir / "site" / "download" / "PluginPictures");
            fs::create_directories(dir / "data" / "PluginPictures");
            for (int i = 0; i < packages; ++i) {
                const std::string name = "Package" + std::to_string(i);
                catalogue.AddPlugin(YString::FromLatin1("Category" + std::to_string(i % 10)), YString::FromLatin1(name),
                                    YString::FromLatin1(name));
                for (const fs::path& folder :
                     {dir / "site" / "download" / "PluginPictures", dir / "data" / "PluginPictures"})
                    std::ofstream(folder / (name + "00.png"), std::ios::binary) << bytes;
                pictures.push_back("/download/PluginPictures/" + name + "00.png");
            }
        }
        YVariant server;
        server.SetText(YString::FromLatin1(base));
        catalogue.products.SetAttribute(YHashedName::FromLiteral("server"), server);
        const fs::path download = dir / "site" / "download";
        std::ofstream(download / kFiles[0], std::ios::binary) << "ok";
        std::ofstream(download / kFiles[1], std::ios::binary) << benchsite::DocumentBytes(catalogue.definition, true);
        std::ofstream(download / kFiles[2], std::ios::binary) << benchsite::DocumentBytes(catalogue.products, false);
        std::ofstream(download / kFiles[3], std::ios::binary) << benchsite::DocumentBytes(catalogue.database, false);
        // The program's own version is the newest: the self-update check finds nothing to do.
        std::ofstream(download / kFiles[4], std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<yveltrane_database>\n"
               "\t<yveltrane_installers name=\"AVAILABLE_VERSIONS_PC\">\n"
               "\t\t<yveltrane version=\"02.09\" setupname=\"YVeltrane_02.09_setup.sh\"/>\n"
               "\t</yveltrane_installers>\n</yveltrane_database>\n";
    }
    // Points the program at this site: its server and its CA (the window is handed its own data
    // folder in its run state).
    void Use() const {
        setenv("VELTRANE_ROOT", (dir / "root").c_str(), 1);
        setenv("VELTRANE_SERVER", base.c_str(), 1);
        setenv("VELTRANE_CA_FILE", caFile.c_str(), 1);
        YHttpClient::StartLibrary();
    }
    /// Gives the program started on `root` (its VELTRANE_ROOT) the tile pictures on disk: links
    /// to those of the data folder, in its user data folder's "Downloader".
    void PlacePictures(const fs::path& root) const {
        const fs::path folder = root / "home" / ".local" / "share" / "Corvanta" / "Downloader" / "PluginPictures";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(dir / "data" / "PluginPictures"))
            fs::create_hard_link(entry.path(), folder / entry.path().filename());
    }
    ~Site() {
        server.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

}  // namespace benchsite
