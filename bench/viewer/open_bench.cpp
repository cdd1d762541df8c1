// How long the viewer takes to open a 12-megapixel 4:2:0 JPEG photograph (command 105 until its
// first complete paint, headless, 24-bit screen), against the library's own expansion of the same
// file into memory (JDLL_EXPNFILETODIB, what `zivojpeg expand` does before it writes), measured
// in turns in one process; and how long a repaint takes after scrolling by a page, at 100 % and
// 25 % zoom. Prints medians and the ratio.
//
//   open_bench [RUNS]   (default 7)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "scrolling.h"
#include "startup.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int kWidth = 4032;
constexpr int kHeight = 3024;

double milliseconds_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Handles every message waiting, so that the viewer is idle.
void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// A photograph coded by another encoder (cjpeg, quality 85, 4:2:0).
fs::path make_photograph(const fs::path& dir) {
    const fs::path ppm = dir / "photo.ppm";
    const fs::path jpeg = dir / "photo.jpg";
    fixtures::write_pnm(ppm.string(), fixtures::photo(kWidth, kHeight, 3, 7));
    const std::string command =
        "cjpeg -quality 85 -sample 2x2 -outfile '" + jpeg.string() + "' '" + ppm.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "open_bench: cjpeg failed\n");
        std::exit(1);
    }
    fs::remove(ppm);
    return jpeg;
}

double open_in_viewer(const fs::path& jpeg) {
    HWND window = qzk::viewer.main_window;
    std::snprintf(qzk::viewer.current_file, sizeof qzk::viewer.current_file, "%s", jpeg.c_str());
    const auto start = clock_type::now();
    SendMessage(window, WM_COMMAND, qzk::kCmdDisplayCurrent, 0);
    UpdateWindow(window);
    const double ms = milliseconds_since(start);
    pump();
    return ms;
}

double expand_to_memory(const fs::path& jpeg) {
    const auto start = clock_type::now();
    HGLOBAL dib = JDLL_EXPNFILETODIB(jpeg.c_str(), 256);
    const double ms = milliseconds_since(start);
    if (!dib) {
        std::fprintf(stderr, "open_bench: the library did not expand %s\n", jpeg.c_str());
        std::exit(1);
    }
    GlobalFree(dib);
    return ms;
}

// A page down and the repaint it needs, from the top of the picture.
double repaint_after_page(HWND window) {
    SetScrollPos(window, SB_VERT, 0, TRUE);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    const auto start = clock_type::now();
    SendMessage(window, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(window);
    return milliseconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    setenv("ZIVO_PRESENTER", "headless", 1);
    setenv("ZIVO_SCREEN", "1024x768x24", 1);
    const fs::path dir = fs::temp_directory_path() / ("open_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path jpeg = make_photograph(dir);
    fs::current_path(dir);

    zivo_start_modules();
    const HINSTANCE instance = zivo_program_instance();
    if (!qzk::register_main_class(instance) || !qzk::init_instance(instance, "", SW_SHOWNORMAL)) {
        std::fprintf(stderr, "open_bench: the viewer did not start\n");
        return 1;
    }
    pump();

    std::vector<double> viewer_ms, library_ms;
    for (int i = 0; i < runs; ++i) {
        library_ms.push_back(expand_to_memory(jpeg));
        viewer_ms.push_back(open_in_viewer(jpeg));
    }
    std::vector<double> page_100, page_25;
    for (int i = 0; i < runs; ++i) page_100.push_back(repaint_after_page(qzk::viewer.main_window));
    qzk::viewer.zoom_percent = 25;
    qzk::fit_window_to_image(qzk::viewer.main_window);
    pump();
    for (int i = 0; i < runs; ++i) page_25.push_back(repaint_after_page(qzk::viewer.main_window));

    const double v = median(viewer_ms), l = median(library_ms);
    std::printf("opening a %dx%d 4:2:0 JPEG (12.2 megapixels), medians of %d runs in turns:\n",
                kWidth, kHeight, runs);
    std::printf("  viewer, command 105 to first paint  %8.1f ms\n", v);
    std::printf("  library, JDLL_EXPNFILETODIB         %8.1f ms\n", l);
    std::printf("  ratio viewer/library                %8.2f\n", v / l);
    std::printf("repaint after scrolling a page down:\n");
    std::printf("  100 %% zoom                          %8.2f ms\n", median(page_100));
    std::printf("  25 %% zoom                           %8.2f ms\n", median(page_25));
    DestroyWindow(qzk::viewer.main_window);
    pump();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
