// The settings file "qzk.ini" in the start directory, section "Zivo JPEG": the directories and
// file types of the dialogs and five compression values that are kept unchanged. Normalised at
// every start, read into current_settings and saved_settings, written only by "Save Settings".
#pragma once

#include <cstdint>

#include "viewer_limits.h"

namespace qzk {

// The preferences in memory: current_settings is what the dialogs read and change while the
// viewer runs; saved_settings is the image of the file.
struct settings_record {
    char FileSrcDir[kPathSize] = "";  // directory the Display and Expand dialogs open on
    char FileDstDir[kPathSize] = "";  // output directory of the Expand dialog
    int16_t DispSrcTyp = 0;           // type code chosen in the Display dialog
    int16_t CompSrcTyp = 0;           // compression input type (kept only)
    int16_t CompDstTyp = 0;           // compression output type (kept only)
    int16_t ExpnSrcTyp = 0;           // JPEG type chosen in the Expand dialog
    int16_t ExpnDstTyp = 0;           // output type chosen in the Expand dialog
    int16_t CompSample = 0;           // compression resolution choice (kept only)
    int16_t CompYQuant = 0;           // compression luminance quantisation (kept only)
    int16_t CompCQuant = 0;           // compression chrominance quantisation (kept only)
};

// The section of every key, also the caption of the viewer's message boxes.
inline constexpr const char kSettingsSection[] = "Zivo JPEG";
// The settings file's name in the start directory.
inline constexpr const char kSettingsFileName[] = "qzk.ini";
// The product version written under "VersionID." and shown by the About dialog.
inline constexpr const char kVersionText[] = "Version 3.1";

// Normalises the settings file: writes every key back in canonical form, replaces bad numbers
// and directories that no longer exist or are too long for the viewer's fields; leaves the
// working directory as it was. Returns 1 when the settings file exists afterwards, else 0.
int init_settings_file(const char* start_directory, const char* settings_path);
// Fills current_settings from the file, then copies it into saved_settings; returns 1. A
// directory too long for its field is read as the start directory.
int read_settings(const char* start_directory, const char* settings_path);
// Writes saved_settings to the file (the ten keys after "VersionID."); returns 1 when every key
// was written, else 0.
int write_settings(const char* settings_path);

}  // namespace qzk
