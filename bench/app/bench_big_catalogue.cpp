// The real program's manager window on generated catalogues of 1,000 and 10,000 plug-ins (one
// package each) whose tile pictures are on disk, served over HTTPS on the loopback, under an X
// server without a window manager (run it under xvfb-run), drawn in software. For each catalogue,
// in one run of the program:
//  - start to first frame, as bench_first_frame times it (goal: 10,000 within 3x of 1,000);
//  - the idle window's processor time over 10 s, once it showed its first frame and settled for
//    2 s (goal: under 0.1 s at 10,000);
// The window is maximised first (a double click on its caption band), as a user browsing a big
// catalogue has it. Then:
//  - the processor time of a page of scrolling: 16 wheel steps over the tile grid (one step is a
//    sixteenth of the page), eight pages from the top (goal: a page at 10,000 within 1.5x of one
//    at 1,000);
//  - the peak resident memory (VmHWM) after scrolling on with the wheel through every tile to the
//    end (goal: under 1 GB at 10,000; BIG_CATALOGUE_PAGES=<n> stops after n pages).
// Three runs each (BENCH_ITERATIONS=<n> asks for another number); the medians are compared.
// BIG_CATALOGUE_SIZES=1000 runs one size only; BIG_CATALOGUE_PROGRAM=<file> starts another build of
// the program.
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/app/plugin_site.h"
#include "bench/app/x_watcher.h"
#include "bench/time_reporters.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

int BenchIterations() {
    const char* value = std::getenv("BENCH_ITERATIONS");
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 3;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Sleep(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }

/// Waits until the process has used no processor time for 300 ms (at most `limit` ms); returns
/// its processor time then.
double Settle(pid_t pid, int limit = 60000) {
    double last = benchx::ProcessorSeconds(pid);
    int quiet = 0;
    for (int waited = 0; waited < limit && quiet < 3; waited += 100) {
        Sleep(100);
        const double now = benchx::ProcessorSeconds(pid);
        quiet = now - last < 0.002 ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

/// A checksum of the window's pixels (every tile's name among them), to tell whether the grid
/// moved.
unsigned long WindowSum(Display* display, Window window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    unsigned long sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sum = sum * 31 + XGetPixel(image, x, y);
    XDestroyImage(image);
    return sum;
}

struct Figures {
    std::vector<double> firstFrameMs, idleSeconds, pageSeconds, peakMb, pages;
};

std::map<int, Figures> g_figures;

void Click(Display* display, unsigned button) {
    XTestFakeButtonEvent(display, button, True, 0);
    XTestFakeButtonEvent(display, button, False, 0);
    XFlush(display);
}

/// The window's place and size on the screen now.
void Geometry(Display* display, Window window, int& left, int& top, int& width, int& height) {
    XWindowAttributes attributes;
    Window child;
    XGetWindowAttributes(display, window, &attributes);
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    width = attributes.width;
    height = attributes.height;
}

/// Pages of scrolling to the end at most: BIG_CATALOGUE_PAGES=<n> stops sooner.
int PageLimit() {
    const char* value = std::getenv("BIG_CATALOGUE_PAGES");
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 100000;
}

void MeasureShownWindow(benchx::Watcher& watcher, pid_t pid, Figures& figures) {
    Display* display = watcher.display;
    int left = 0, top = 0, width = 0, height = 0;
    Geometry(display, watcher.lastWindow, left, top, width, height);
    // Maximised, as a user browsing a big catalogue has it: a double click on the caption band.
    XTestFakeMotionEvent(display, -1, left + width / 2, top + 6, 0);
    Click(display, 1);
    Sleep(50);
    Click(display, 1);
    Sleep(1000);
    Geometry(display, watcher.lastWindow, left, top, width, height);
    Sleep(1000);  // the shown tiles' pictures and the layouts settle
    Settle(pid);
    const double before = benchx::ProcessorSeconds(pid);
    Sleep(10000);
    figures.idleSeconds.push_back(benchx::ProcessorSeconds(pid) - before);

    // The pointer over the middle of the tile grid; wheel steps down, a sixteenth of a page each.
    XTestFakeMotionEvent(display, -1, left + width / 3, top + height / 2, 0);
    XFlush(display);
    Sleep(200);
    const double start = Settle(pid);
    constexpr int kPages = 8;
    for (int step = 0; step < kPages * 16; ++step) {
        Click(display, 5);
        Sleep(5);
    }
    const double scrolled = Settle(pid);
    figures.pageSeconds.push_back((scrolled - start) / kPages);

    // On to the end, until the grid stops moving.
    unsigned long last = 0;
    int pages = kPages, still = 0;
    while (still < 2 && pages < PageLimit()) {
        for (int i = 0; i < 10 * 16; ++i) {
            Click(display, 5);
            if (i % 4 == 3) Sleep(1);
        }
        pages += 10;
        Settle(pid, 20000);
        const unsigned long sum = WindowSum(display, watcher.lastWindow, width, height);
        still = sum == last ? still + 1 : 0;
        last = sum;
    }
    // BIG_CATALOGUE_END_PPM=<file> keeps the window as it was at the end, to look at.
    if (const char* file = std::getenv("BIG_CATALOGUE_END_PPM")) watcher.Save(watcher.lastWindow, width, height, file);
    // BIG_CATALOGUE_TOP_PPM=<file>: back to the top, the tiles shown again, and kept to look at.
    if (const char* file = std::getenv("BIG_CATALOGUE_TOP_PPM")) {
        for (still = 0; still < 2;) {
            for (int i = 0; i < 10 * 16; ++i) {
                Click(display, 4);
                if (i % 4 == 3) Sleep(1);
            }
            Settle(pid, 20000);
            const unsigned long sum = WindowSum(display, watcher.lastWindow, width, height);
            still = sum == last ? still + 1 : 0;
            last = sum;
        }
        Sleep(500);
        Settle(pid);
        watcher.Save(watcher.lastWindow, width, height, file);
    }
    figures.pages.push_back(pages);
    figures.peakMb.push_back(benchx::PeakResidentMegabytes(pid));
}

void RunSize(int plugins) {
    benchsite::Site site(plugins, true);
    benchx::Watcher watcher;
    if (watcher.display == nullptr) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        std::exit(1);
    }
    Figures& figures = g_figures[plugins];
    for (int run = 0; run < BenchIterations(); ++run) {
        const fs::path root = site.dir / ("root" + std::to_string(run));
        site.PlacePictures(root);
        std::vector<std::string> environment = benchx::DisplayEnvironment();
        environment.insert(environment.end(), {"VELTRANE_ROOT=" + root.string(), "VELTRANE_SERVER=" + site.base,
                                               "VELTRANE_CA_FILE=" + site.caFile, "VELTRANE_UPDATE_KEY="});
        int size[2] = {0, 0};
        const char* program = std::getenv("BIG_CATALOGUE_PROGRAM");
        const double ms = watcher.TimeToFirstFrame({program != nullptr ? program : VELTRANE_PROGRAM}, environment, size,
                                                   [&](pid_t pid) { MeasureShownWindow(watcher, pid, figures); });
        if (ms < 0) {
            std::fprintf(stderr, "%d plug-ins: the program showed no painted window\n", plugins);
            std::exit(1);
        }
        figures.firstFrameMs.push_back(ms);
        std::printf(
            "%6d plug-ins, run %d: first frame %.0f ms, idle %.3f s per 10 s, page %.1f ms, "
            "%0.f pages to the end, peak %.0f MB\n",
            plugins, run + 1, ms, figures.idleSeconds.back(), figures.pageSeconds.back() * 1e3, figures.pages.back(),
            figures.peakMb.back());
        std::fflush(stdout);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
}

}  // namespace

int main() {
    std::vector<int> sizes{1000, 10000};
    if (const char* only = std::getenv("BIG_CATALOGUE_SIZES")) sizes = {std::atoi(only)};
    for (int plugins : sizes) RunSize(plugins);
    const auto median = [](int plugins, std::vector<double> Figures::*field) {
        auto found = g_figures.find(plugins);
        return found == g_figures.end() ? -1.0 : Median(found->second.*field);
    };
    PrintComparison("plug-in catalogue", "1,000",
                    {{"first frame, 10,000", median(10000, &Figures::firstFrameMs), median(1000, &Figures::firstFrameMs),
                      "<= 3"},
                     {"page of scrolling, 10,000", median(10000, &Figures::pageSeconds) * 1e3,
                      median(1000, &Figures::pageSeconds) * 1e3, "<= 1.5"}});
    std::printf("\nidle window, processor s per 10 s (goal < 0.1 at 10,000): 1,000 %.3f, 10,000 %.3f\n",
                median(1000, &Figures::idleSeconds), median(10000, &Figures::idleSeconds));
    std::printf("peak memory after paging to the end, MB (goal < 1024 at 10,000): 1,000 %.0f, 10,000 %.0f\n",
                median(1000, &Figures::peakMb), median(10000, &Figures::peakMb));
    return 0;
}
