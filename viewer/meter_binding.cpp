// The meter module bound around a metered expansion: found beside the program or through the
// search path, loaded, checked with the viewer's compatibility text, its dialog created and
// placed, and its meter, abort and advisory entries handed to the JPEG library, which from then
// on talks to the meter without the viewer. Unbinding withdraws the entries, destroys the
// dialog and frees the module, so it is in memory only while an expansion is metered.
#include "meter_binding.h"

#include <cstring>

#include "gaugewin.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "viewer_limits.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

constexpr char kMeterFileName[] = "gaugewin.dll";
constexpr char kMissingText[] = "GAUGEWIN.DLL file missing\nMetering Not Available";
constexpr char kMissingCaption[] = "Zivo JPEG";
// The meter's update interval in hundredths of a second, and where its dialog goes.
constexpr WORD kMeterInterval = 5;
constexpr int kMeterX = 160;
constexpr int kMeterY = 60;
// LoadLibrary's results up to this are error codes.
constexpr HINSTANCE kLastLoadError = 32;
// The meter's lines hold 39 characters and the terminator.
constexpr int kMeterLineSize = 40;
constexpr char kFileLabel[] = "File:  ";
constexpr char kSizeLabel[] = "Size:  ";
constexpr char kCutMark[] = "...";

struct meter_entries {
    ZMISMETERCOMPATIBLEPROC is_compatible = nullptr;
    ZMCREATEGAUGEWINPROC create = nullptr;
    ZMDESTROYGAUGEWINPROC destroy = nullptr;
    ZMSETMETERMODEPROC set_mode = nullptr;
    ZMSHOWMETERPROC show = nullptr;
    ZMHIDEMETERPROC hide = nullptr;
    ZMSETMETERTITLEPROC set_title = nullptr;
    ZMSETMETERSTRINGSPROC set_strings = nullptr;
    ZMMETERADVISORYPROC advisory = nullptr;
    ZMMETERPROCPROC meter = nullptr;
    ZMABORTPROCPROC abort = nullptr;
    ZMREGISTERUPDATECALLBACKPROC register_callback = nullptr;
};

// The binding's own state, beside its two procedures.
struct meter_binding_state {
    HINSTANCE library = 0;     // meter_library_handle: 0 while the module is not loaded
    bool unavailable = false;  // the module was not found or did not load; kept for the run
    int depth = 0;             // bindings not yet unbound; only the outermost binds and unbinds
    meter_entries zm;
};
meter_binding_state binding;

template <typename T>
void look_up(T* entry, const char* name) {
    *entry = reinterpret_cast<T>(GetProcAddress(binding.library, name));
}

void look_up_entries() {
    meter_entries& zm = binding.zm;
    look_up(&zm.is_compatible, "ZMisMeterCompatible");
    look_up(&zm.create, "ZMcreateGaugeWin");
    look_up(&zm.destroy, "ZMdestroyGaugeWin");
    look_up(&zm.set_mode, "ZMsetMeterMode");
    look_up(&zm.show, "ZMshowMeter");
    look_up(&zm.hide, "ZMhideMeter");
    look_up(&zm.set_title, "ZMsetMeterTitle");
    look_up(&zm.set_strings, "ZMsetMeterStrings");
    look_up(&zm.advisory, "ZMmeterAdvisory");
    look_up(&zm.meter, "ZMmeterProc");
    look_up(&zm.abort, "ZMabortProc");
    look_up(&zm.register_callback, "ZMregisterUpdateCallback");
}

// Loads gaugewin.dll from the program's directory, else from where the search finds it.
HINSTANCE load_meter_module() {
    char path[kPathSize];
    zivo_wsnprintf(path, sizeof path, "%s%s", viewer.program_directory, kMeterFileName);
    OFSTRUCT found;
    if (OpenFile(path, &found, OF_EXIST) == HFILE_ERROR &&
        OpenFile(kMeterFileName, &found, OF_EXIST | OF_SEARCH) == HFILE_ERROR)
        return 0;
    return LoadLibrary(found.szPathName);
}

void free_meter_module() {
    if (binding.library > kLastLoadError) FreeLibrary(binding.library);
    binding.library = 0;
    binding.zm = meter_entries{};
}

// "File:  " and the name; a name too long for the line keeps its end (the file's own name),
// after "...".
void file_line(char* line, const char* name) {
    const size_t room = kMeterLineSize - 1 - (sizeof kFileLabel - 1);
    const size_t length = std::strlen(name);
    if (length <= room) {
        zivo_wsnprintf(line, kMeterLineSize, "%s%s", kFileLabel, name);
        return;
    }
    const size_t kept = room - (sizeof kCutMark - 1);
    zivo_wsnprintf(line, kMeterLineSize, "%s%s%s", kFileLabel, kCutMark, name + length - kept);
}

// "Size:  " with the file's length and " bytes"; no number when the file cannot be opened.
void size_line(char* line, const char* name) {
    OFSTRUCT opened;
    const HFILE file = OpenFile(name, &opened, OF_READ);
    LONG length = -1;
    if (file != HFILE_ERROR) {
        length = _llseek(file, 0, 2);
        _lclose(file);
    }
    if (length >= 0)
        zivo_wsnprintf(line, kMeterLineSize, "%s%ld bytes", kSizeLabel, static_cast<long>(length));
    else
        zivo_wsnprintf(line, kMeterLineSize, "%s bytes", kSizeLabel);
}

// Creates the dialog, sets its mode and place, and hands the three entries to the library.
HWND set_up_meter(const char* title, HWND owner, HINSTANCE instance, const char* file_name) {
    meter_entries& zm = binding.zm;
    const HWND meter = zm.create ? zm.create(owner, instance, 0) : 0;
    if (zm.set_mode) zm.set_mode(GAUGEWIN_MODE_CANCEL, kMeterInterval);
    if (meter) {
        RECT r;
        GetWindowRect(meter, &r);
        MoveWindow(meter, kMeterX, kMeterY, r.right - r.left, r.bottom - r.top, TRUE);
    }
    jdll_RegisterMeterAdvisory(zm.advisory);
    jdll_RegisterMeterProc(zm.meter, 0);
    jdll_RegisterAbortProc(zm.abort, 0);
    if (zm.set_title) zm.set_title(title);
    char line1[kMeterLineSize];
    char line2[kMeterLineSize];
    file_line(line1, file_name ? file_name : "");
    size_line(line2, file_name ? file_name : "");
    if (zm.set_strings) zm.set_strings(line1, line2, "");
    return meter;
}

}  // namespace

HWND bind_meter_library(const char* title, HWND owner, HINSTANCE instance, const char* file_name) {
    // A binding inside a running one (a command run by the meter's message pump) gets no meter
    // and leaves the outer binding's module alone.
    if (binding.depth++ > 0) return 0;
    if (binding.unavailable) return 0;
    if (binding.library == 0) binding.library = load_meter_module();
    if (binding.library <= kLastLoadError) {
        binding.library = 0;
        binding.unavailable = true;
        MessageBox(owner, kMissingText, kMissingCaption, MB_OK | MB_ICONSTOP);
        return 0;
    }
    look_up_entries();
    const meter_entries& zm = binding.zm;
    if (!zm.is_compatible || !zm.meter || !zm.abort ||
        zm.is_compatible(GAUGEWIN_VIEWER_COMPATIBILITY) == 0) {
        free_meter_module();  // silent: the next expansion tries again
        return 0;
    }
    return set_up_meter(title, owner, instance, file_name);
}

void show_meter() {
    if (binding.zm.show) binding.zm.show();
}

void unbind_meter_library(HWND meter) {
    if (binding.depth > 0) --binding.depth;
    if (binding.depth > 0) return;  // the outer binding still uses the module
    jdll_RegisterMeterAdvisory(nullptr);
    jdll_RegisterMeterProc(nullptr, 0);
    jdll_RegisterAbortProc(nullptr, 0);
    if (meter && binding.zm.destroy) binding.zm.destroy(meter);
    free_meter_module();
}

}  // namespace qzk
