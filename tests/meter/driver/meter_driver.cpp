// A client of the meter module for the tests (not part of the product). It binds gaugewin.dll
// as the viewer does for a metered expansion: finds the file, loads it, presents the viewer's
// compatibility text, looks up the twelve entries by name, creates the dialog, sets mode 0 with
// interval 5, moves it to 160, 60 and gives it its title and lines. Automation scripts then
// drive it with `command N` (the steps below); each step writes its result into the driver's
// window title, where `expect-title` reads it.
//
// Steps:
//   101..105  meter calls 0/300, 150/300, 300/300, 400/300, 700/1024, each one second after the
//             last on the driver's own clock (so each is due)
//   201       ZMsetMeterMode(0, 500): "interval N" with the interval stored
//   301..304  the throttle with interval 5 and a counting update callback: 0/300 at 10:00:00.90,
//             60/300 at .93, 90/300 at .99, 150/300 at 10:00:01.00: "callbacks N"
//   401       ZMabortProc: "abort N"
//   501       a long loop on the real clock calling ZMmeterProc and ZMabortProc like the JPEG
//             library's scan loop, up to 20 seconds: "loop aborted" or "loop completed"
//   601       destroys the dialog, sets title, lines and advisory, creates it again shown
//   602       "caption TEXT" with the dialog's caption
//   603       ZMsetMeterTitle with a text of 60 characters
//   701, 702  ZMisMeterCompatible with the viewer's text in lower case, and with another text
//   801       ZMmeterAdvisory("Expanding")
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "gaugewin.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

struct meter_entries {
    ZMISMETERCOMPATIBLEPROC is_compatible;
    ZMCREATEGAUGEWINPROC create;
    ZMDESTROYGAUGEWINPROC destroy;
    ZMSETMETERMODEPROC set_mode;
    ZMSHOWMETERPROC show;
    ZMHIDEMETERPROC hide;
    ZMSETMETERTITLEPROC set_title;
    ZMSETMETERSTRINGSPROC set_strings;
    ZMMETERADVISORYPROC advisory;
    ZMMETERPROCPROC meter;
    ZMABORTPROCPROC abort;
    ZMREGISTERUPDATECALLBACKPROC register_callback;
};

struct driver_state {
    HINSTANCE instance = 0;
    HWND main = 0;
    HINSTANCE library = 0;
    meter_entries zm = {};
    HWND meter = 0;
    ZIVO_TIME_OF_DAY clock = {9, 0, 0, 0};  // the steps' own clock
    int callbacks = 0;
} g;

constexpr int kLoopTotal = 2000;
constexpr DWORD kLoopMsPerPosition = 10;  // 20 seconds for the whole loop

void show_result(const std::string& text) {
    SetWindowText(g.main, text.c_str());
}

template <typename T>
void look_up(T* entry, const char* name) {
    *entry = reinterpret_cast<T>(GetProcAddress(g.library, name));
}

// Places and fills a new meter dialog as the viewer does.
void set_up_dialog() {
    g.zm.set_mode(GAUGEWIN_MODE_CANCEL, 5);
    RECT r;
    GetWindowRect(g.meter, &r);
    MoveWindow(g.meter, 160, 60, r.right - r.left, r.bottom - r.top, TRUE);
}

// Returns false when the module cannot be bound; the reason goes to standard error.
bool bind_meter(const char* path) {
    OFSTRUCT found;
    if (OpenFile(path, &found, OF_EXIST) == HFILE_ERROR) {
        fprintf(stderr, "meter_driver: no file %s\n", path);
        return false;
    }
    g.library = LoadLibrary(found.szPathName);
    if (g.library <= 32) {
        fprintf(stderr, "meter_driver: LoadLibrary(%s) gave %u\n", found.szPathName,
                (unsigned)g.library);
        return false;
    }
    look_up(&g.zm.is_compatible, "ZMisMeterCompatible");
    look_up(&g.zm.create, "ZMcreateGaugeWin");
    look_up(&g.zm.destroy, "ZMdestroyGaugeWin");
    look_up(&g.zm.set_mode, "ZMsetMeterMode");
    look_up(&g.zm.show, "ZMshowMeter");
    look_up(&g.zm.hide, "ZMhideMeter");
    look_up(&g.zm.set_title, "ZMsetMeterTitle");
    look_up(&g.zm.set_strings, "ZMsetMeterStrings");
    look_up(&g.zm.advisory, "ZMmeterAdvisory");
    look_up(&g.zm.meter, "ZMmeterProc");
    look_up(&g.zm.abort, "ZMabortProc");
    look_up(&g.zm.register_callback, "ZMregisterUpdateCallback");
    const void* all[] = {
        (void*)g.zm.is_compatible, (void*)g.zm.create,      (void*)g.zm.destroy,
        (void*)g.zm.set_mode,      (void*)g.zm.show,        (void*)g.zm.hide,
        (void*)g.zm.set_title,     (void*)g.zm.set_strings, (void*)g.zm.advisory,
        (void*)g.zm.meter,         (void*)g.zm.abort,       (void*)g.zm.register_callback};
    for (const void* entry : all)
        if (!entry) {
            fprintf(stderr, "meter_driver: an entry is missing\n");
            return false;
        }
    if (g.zm.is_compatible(GAUGEWIN_VIEWER_COMPATIBILITY) == 0) {
        fprintf(stderr, "meter_driver: the handshake was refused\n");
        return false;
    }
    g.meter = g.zm.create(g.main, g.instance, 0);
    if (!g.meter) {
        fprintf(stderr, "meter_driver: no meter dialog\n");
        return false;
    }
    set_up_dialog();
    g.zm.set_title("Expand File");
    g.zm.set_strings("File:  photo.jpg", "Size:  123456 bytes", "");
    g.zm.show();
    return true;
}

void set_clock(BYTE hour, BYTE minute, BYTE second, BYTE hundredths) {
    g.clock = {hour, minute, second, hundredths};
    zivo_set_test_time_of_day(&g.clock);
}

// A meter call one second after the last on the steps' clock.
void meter_step(WORD position, WORD total) {
    g.clock.second = (BYTE)((g.clock.second + 1) % 60);
    if (g.clock.second == 0) g.clock.minute = (BYTE)((g.clock.minute + 1) % 60);
    zivo_set_test_time_of_day(&g.clock);
    g.zm.meter(position, total, 0);
    show_result("meter " + std::to_string(position) + " of " + std::to_string(total));
}

WORD counting_callback(WORD, WORD, DWORD) {
    ++g.callbacks;
    return 0;
}

void timed_meter(BYTE second, BYTE hundredths, WORD position) {
    set_clock(10, 0, second, hundredths);
    g.zm.meter(position, 300, 0);
    show_result("callbacks " + std::to_string(g.callbacks));
}

// Like the JPEG library's scan loop: the first meter call reports 0, then before each step the
// abort procedure is asked and after it the meter procedure told.
void long_loop() {
    zivo_clear_test_clock();
    DWORD start = GetTickCount();
    g.zm.meter(0, kLoopTotal, 0);
    WORD position = 0;
    while (position < kLoopTotal) {
        if (g.zm.abort(0)) {
            fprintf(stderr, "meter_driver: loop aborted at %u of %d\n", (unsigned)position,
                    kLoopTotal);
            show_result("loop aborted");
            return;
        }
        usleep(1000);
        DWORD p = (GetTickCount() - start) / kLoopMsPerPosition;
        position = (WORD)(p > kLoopTotal ? kLoopTotal : p);
        g.zm.meter(position, kLoopTotal, 0);
    }
    show_result("loop completed");
}

void recreate_with_pending_texts() {
    WORD destroyed = g.zm.destroy(g.meter);
    g.meter = 0;
    g.zm.set_title("Pending Title");
    g.zm.set_strings("Line one", "Line two", "Line three");
    g.zm.advisory("Pending advisory");
    g.meter = g.zm.create(g.main, g.instance, GAUGEWIN_SHOW);
    if (g.meter) set_up_dialog();
    show_result("destroyed " + std::to_string(destroyed) + (g.meter ? " created" : " not created"));
}

void show_compatibility(const char* text) {
    char result[32];
    snprintf(result, sizeof result, "compatible 0x%08lX", (unsigned long)g.zm.is_compatible(text));
    show_result(result);
}

void command(WPARAM id) {
    static const struct {
        WORD position, total;
    } steps[] = {{0, 300}, {150, 300}, {300, 300}, {400, 300}, {700, 1024}};
    if (id >= 101 && id <= 105) {
        meter_step(steps[id - 101].position, steps[id - 101].total);
        return;
    }
    switch (id) {
        case 201:
            show_result("interval " + std::to_string(g.zm.set_mode(0, 500)));
            break;
        case 301:
            g.callbacks = 0;
            g.zm.register_callback(counting_callback);
            timed_meter(0, 90, 0);
            break;
        case 302:
            timed_meter(0, 93, 60);
            break;
        case 303:
            timed_meter(0, 99, 90);
            break;
        case 304:
            timed_meter(1, 0, 150);
            break;
        case 401:
            show_result("abort " + std::to_string(g.zm.abort(0)));
            break;
        case 501:
            long_loop();
            break;
        case 601:
            recreate_with_pending_texts();
            break;
        case 602: {
            char caption[80] = "";
            GetWindowText(g.meter, caption, sizeof caption);
            show_result(std::string("caption ") + caption);
            break;
        }
        case 603:
            g.zm.set_title("123456789A123456789B123456789C123456789D123456789E123456789F");
            break;
        case 701: {
            std::string lower = GAUGEWIN_VIEWER_COMPATIBILITY;
            for (char& c : lower) c = (char)tolower((unsigned char)c);
            show_compatibility(lower.c_str());
            break;
        }
        case 702:
            show_compatibility("METERCLIENT=SOMEONE ELSE;PROTOCOL=GAUGE1.0");
            break;
        case 801:
            g.zm.advisory("Expanding");
            break;
        default:
            break;
    }
}

LRESULT main_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            command(wparam);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : ZIVO_BIN_DIR "/gaugewin.dll";
    g.instance = zivo_program_instance();
    WNDCLASS wc{};
    wc.lpfnWndProc = main_proc;
    wc.hInstance = g.instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "MeterDriver";
    if (!RegisterClass(&wc)) return 1;
    g.main = CreateWindow("MeterDriver", "Meter Driver", WS_OVERLAPPEDWINDOW, 20, 20, 640, 400, 0,
                          0, g.instance, nullptr);
    if (!g.main) return 1;
    ShowWindow(g.main, SW_SHOWNORMAL);
    UpdateWindow(g.main);
    if (!bind_meter(path)) return 2;

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (g.meter) g.zm.destroy(g.meter);
    FreeLibrary(g.library);
    return (int)msg.wParam;
}
