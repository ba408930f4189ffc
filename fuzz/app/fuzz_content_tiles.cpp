// The content-pack tiles built headless from content-pack catalogues made of random "item" and
// "update" elements and their attributes, pictures fetched from an override folder that holds a
// file that is no picture and from a loopback server that has a picture for every ".png" (plain
// HTTP: the transfer is not what is fuzzed, and a TLS handshake per picture would cost more than
// the tile).
// Whatever the catalogue says, building succeeds or throws YException, every web address stays on
// the site, and no file is made in the data folder outside "AddonPictures".
//
// Input: byte 0 chooses a silent run (bit 0); the rest is the catalogue (fuzz/definition_bytes.h).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/download/server_access.h"
#include "app/manager/content_tile.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "fuzz/gui/definition_bytes.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/scratch_folder.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/style/plain_style.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;

const char* const kNames[] = {"item", "update", "other"};
const char* const kAttributes[] = {"name", "type", "essential",  "image", "size",    "price",
                                   "www",  "beta", "minversion", "url",   "version", "md5"};
const char* const kValues[] = {"",
                               "0",
                               "1",
                               "x",
                               "../x",
                               "a/b.yproduct",
                               "<b>&",
                               "[p]one[P]",
                               "99.00",
                               "Drums",
                               "//evil.test/",
                               "@evil.test",
                               "a.png",
                               "../../a.png",
                               "/abs.png",
                               "p/Settings.xml",
                               "Tonalith",
                               "%2e%2e/x",
                               "a\\b",
                               "15.00"};

// A 2 x 2 PNG picture.
const char kPicture[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02"
    "\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x0c\x10"
    "\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

/// The site's server on 127.0.0.1, one request at a time: a GET for a path ending in ".png" is
/// answered with the picture, anything else with 404. It allocates nothing, so an input leaves
/// nothing behind in it.
class PictureServer {
public:
    PictureServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~PictureServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);  // ends the waiting accept
        thread_.join();
        ::close(listener_);
    }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    int Port() const { return port_; }

private:
    void Serve() {
        static const char kNotFound[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        char head[128];
        const int headLength =
            std::snprintf(head, sizeof head,
                          "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n",
                          sizeof kPicture - 1);
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            char request[8192];
            size_t used = 0;
            while (used < sizeof request - 1) {
                const ssize_t got = ::recv(client, request + used, sizeof request - 1 - used, 0);
                if (got <= 0) break;
                used += static_cast<size_t>(got);
                request[used] = 0;
                if (std::strstr(request, "\r\n\r\n")) break;
            }
            request[used] = 0;
            // "GET <path> HTTP/1.1": the path ends at the first space after the method's.
            const char* path = std::strchr(request, ' ');
            const char* end = path ? std::strchr(path + 1, ' ') : nullptr;
            if (end && end - path > 4 && std::strncmp(end - 4, ".png", 4) == 0) {
                Send(client, head, static_cast<size_t>(headLength));
                Send(client, kPicture, sizeof kPicture - 1);
            } else {
                Send(client, kNotFound, sizeof kNotFound - 1);
            }
            ::close(client);
        }
    }
    static void Send(int socket, const char* bytes, size_t size) {
        while (size > 0) {
            const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
            if (sent <= 0) return;
            bytes += sent;
            size -= static_cast<size_t>(sent);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

/// What every input shares, made on the first input: the folders, the style and the server. The
/// override folder stays as it is; the data folder is emptied for each input.
struct Fixture {
    sfs::path folder;
    YPlainStyle style;
    PictureServer server;
    YString serverBase = FromNative("http://127.0.0.1:" + std::to_string(server.Port()));

    Fixture() {
        folder = ScratchFolderOf("fuzz_content_tiles");
        sfs::remove_all(folder);
        sfs::create_directories(folder / "server" / "download");
        std::ofstream(folder / "server" / "download" / "a.png", std::ios::binary) << "not a picture";
    }
    ~Fixture() {
        std::error_code ignored;
        sfs::remove_all(folder, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    InstallCaptionOnce();
    static Fixture fixture;
    const sfs::path dataFolder = fixture.folder / "data";
    sfs::remove_all(dataFolder);
    sfs::create_directories(dataFolder);

    HeadlessGui& gui = SharedHeadlessGui();
    HeadlessGui::Clearing clearing(gui);  // this input's windows go at its end
    GuiContext().defaultStyle = &fixture.style;
    {
        ManagerModel model;
        model.state.DataFolder = FromNative(dataFolder.string());
        model.state.AddonDownloadFolder = FromNative((fixture.folder / "downloads").string());
        model.state.KernelVersion = "17.00.00";
        model.options.SilentMode = (data[0] & 1) != 0;
        fuzzdefinition::Build(model.products, data + 1, size - 1, kNames, kAttributes, kValues, 96, 140);
        ServerSite site;
        site.serverBase = site.catalogueServerBase = fixture.serverBase;
        site.overrideFolder = FromNative((fixture.folder / "server").string());
        auto* content = new YPlainControl(gui.root.get(), "content");
        auto& grid = AppendLayout<YGridLayout>(*content, 4);
        try {
            model.BuildContentPackRecords();
            for (int32_t i = 0; i < model.addons.Count(); ++i) BuildContentTile(site, *model.addons[i], i, *content, grid);
        } catch (const YException&) {
        }
        for (AddonItem* pack : model.addons) {
            try {
                const YString address = AddonWebAddress(YString("https://site.test"), pack->GetWebPage());
                if (address.Find(YString("https://site.test"), 0) != 0) std::abort();
                const int32_t slash = address.Find(YString("/"), 8);
                if (slash >= 0 && slash != 17) std::abort();  // the host is the site's
            } catch (const YException&) {
            }
        }
        delete content;
    }
    for (const auto& entry : sfs::recursive_directory_iterator(dataFolder)) {
        const sfs::path relative = entry.path().lexically_relative(dataFolder);
        if (relative != "AddonPictures" && relative.parent_path() != "AddonPictures") std::abort();
    }
    return 0;
}
