#pragma once
// A manager model with its folders and log in a temp folder, and a loopback HTTPS site standing
// in for the download server.

#include <string>

#include "app/run/manager_download.h"
#include "app/download/server_access.h"
#include "tests/app/catalogue/catalogue_fixture.h"
#include "tests/support/test_site.h"

using namespace veltrane;

class DownloadTest : public ::testing::Test, public CatalogueState {
protected:
    void SetUp() override {
        Start();
        std::string base = web.Url("");
        base.pop_back();
        server.serverBase = server.catalogueServerBase = YString::FromLatin1(base);
        server.caFile = YString::FromLatin1(web.CaFile());
        server.overrideFolder = YString();
        ScopedLock lock(g_managerDownload.lock);
        g_managerDownload.abortRequested = false;
    }
    void TearDown() override { Stop(); }
    /// The paths the server was asked for, in order.
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const auto& request : web.Server().Requests()) paths.push_back(request.path);
        return paths;
    }
    static YString Text(const std::string& text) { return YString::FromLatin1(text); }

    veltrane::test::TestSite web;
    ServerSite server;
};
