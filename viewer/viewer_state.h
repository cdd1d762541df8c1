// The viewer's global state: one instance, `viewer`, for the life of the program. The main window
// owns it; each item says which part of the viewer sets it. State that only one procedure uses
// (the scroll-range guard, the expansion buffers, the meter library's handle) lives beside that
// procedure instead.
#pragma once

#include <cstdint>

#include "file_names.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "settings_file.h"
#include "viewer_limits.h"
#include "zivojpeg.h"

namespace qzk {

// The display classes found when the main window is created.
constexpr int kDisplay16Colour = 4;
constexpr int kDisplayPalette = 8;
constexpr int kDisplayHiColour = 24;

// The metering threshold set by the start-up image command: expansions of images with more than
// three times this many pixels show the meter.
constexpr uint32_t kStartupMeteringThreshold = 10000;

struct viewer_state {
    // Program and window facts (start-up).
    HINSTANCE instance = 0;
    HWND main_window = 0;
    int screen_width = 0;
    int screen_height = 0;
    int start_client_width = 0;
    int start_client_height = 0;
    char window_title[kTitleSize] = "Zivo JPEG";

    // Command-line switches and the file argument (start-up).
    bool test_mode = false;          // switch T
    bool row_callback_mode = false;  // switch F: JPEG rows through row_writer
    bool bad_argument = false;       // the file argument failed its check

    // Directories (start-up): the working directory at start, the program's own directory
    // (ending in '/'), and the settings file in the start directory.
    char start_directory[kPathSize] = "";
    char program_directory[kPathSize] = "";
    char settings_path[kPathSize] = "";

    // The file to display or expand, the next output, and the typed names (start-up, dialogs).
    char current_file[kPathSize] = "";
    char expand_destination[kPathSize] = "";
    file_name_record source_name;
    file_name_record dest_name;

    // Preferences (settings file, dialogs).
    settings_record current_settings;
    settings_record saved_settings;

    // The dialogs' shared state.
    bool preferences_mode = false;  // a dialog opened from the Preferences menu
    bool lock_source = false;       // the source directory is locked
    bool lock_destination = false;  // the destination directory is locked
    char list_pattern[kPathSize] = "*.jpg";
    int display_list_scroll = 0;  // remembered top of the Display dialog's file list
    int expand_list_scroll = 0;   // remembered top of the Expand dialog's file list

    // Display capabilities and the default palette block (main window creation).
    int display_class = kDisplayPalette;
    bool hi_color = false;
    bool can_bitblt = true;
    int system_palette_size = 0;
    HGLOBAL default_logpalette = 0;  // 1032 bytes: a LOGPALETTE of up to 256 entries

    // Window state (main window, start-up image).
    bool window_cleared = true;
    bool blank_on_palette_change = false;
    bool startup_image_shown = false;
    char displayed_file[kPathSize] = "";

    // The displayed image (loading, painting).
    HGLOBAL image_dib = 0;
    HBITMAP image_bitmap = 0;
    HDC memory_dc = 0;
    HPALETTE image_palette = 0;
    bool palette_in_use = false;
    bool index_colour_table = false;  // the DIB's colour table holds palette indices 0..255
    bool image_present = false;
    // The device bitmap holds the system palette indices of an earlier realisation of the image
    // palette: a realisation since has moved its colours (painting makes the bitmap again).
    bool image_bitmap_stale = false;
    uint32_t pixel_data_offset = 0;  // file offset of the pixels, found by read_image_header

    // Palette-change repaints (painting).
    int update_colors_count = 0;

    // View settings (zoom and mirroring).
    int zoom_percent = 100;
    int zoom_working = 100;
    int zoomed_width = 0;
    int zoomed_height = 0;
    bool vertical_mirror = false;
    bool horizontal_mirror = false;

    // The one control block of every library request; fields a request does not set keep the
    // values of the previous one.
    jpeg_control query_block{};

    // Expansions (expand_file): the metering threshold, and whether an expansion is running (the
    // meter's message pump can run the window's commands in the middle of one).
    uint32_t metering_threshold = kStartupMeteringThreshold;
    bool expansion_running = false;
};

extern viewer_state viewer;

}  // namespace qzk
