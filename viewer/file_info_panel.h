// The "File Info" panel of the Display and Expand dialogs: eight label and value pairs filled from
// the header query in viewer.query_block, and the code-to-name tables the dialogs use to decide
// whether a file can be shown.
#pragma once

#include "platform/types.h"

namespace qzk {

// Empties the eight value fields 720 to 727 of the dialog.
void clear_file_info(HWND dialog);
// Fills the eight value fields from viewer.query_block.
void show_file_info(HWND dialog);
// The name of a file type code ("JPEG FILE", "BMP_24", ...), or nullptr when it has none.
const char* file_type_name(int file_type);
// The name of the pixel format in the low byte of `pixel_format`, or nullptr.
const char* pixel_format_name(int pixel_format);
// Whether the code has a name in the tables above.
bool is_known_file_type(int file_type);
bool is_known_pixel_format(int pixel_format);
// The name of a sampling code ("MR - 4:2:2", ...), "N/A" for others.
const char* sampling_name(int sampling);

}  // namespace qzk
