// Text drawing shared by TextOut and DrawText: the DC's sized font, measuring and drawing runs.
#pragma once

#include "gdi_internal.h"

namespace zivo {

struct font_metrics {
    int height = 0, ascent = 0, descent = 0, internal_leading = 0, external_leading = 0;
    int average_width = 0, max_width = 0;
};

font_instance* dc_font(dc_record& dc);
const font_metrics& metrics_of(font_instance* font);
int run_width(font_instance* font, const char* text, int count);
int char_width(font_instance* font, unsigned char c);
// Draws a run with its cell's top-left at (x, y) in surface coordinates, in the DC's text colour;
// OPAQUE mode fills the cell with the background colour first. Underlines and strikes out as the
// font asks; `underline_at` >= 0 additionally underlines that character (a '&' prefix).
void draw_run(dc_record& dc, font_instance* font, int x, int y, const char* text, int count,
              int underline_at);

}  // namespace zivo
