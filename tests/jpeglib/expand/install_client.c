/* A program of another project using an installed ZIVOJPEG: expands a JPEG file into a new
 * memory DIB and reports its size and the progress calls it saw. */
#include <stdio.h>

#include "platform/kernel.h"
#include "zivojpeg.h"

static int meter_calls;

static int16_t count_meter(uint16_t done, uint16_t total, uint32_t user_data) {
    (void)done;
    (void)total;
    (void)user_data;
    ++meter_calls;
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    if (jdll_RegisterMeterProc(count_meter, 0) != 1) return 1;
    HGLOBAL dib = JDLL_EXPNFILETODIB(argv[1], 0);
    if (!dib) {
        fprintf(stderr, "expansion failed: %s", jdll_GetLastMessage());
        return 2;
    }
    const BITMAPINFOHEADER* header = (const BITMAPINFOHEADER*)GlobalLock(dib);
    printf("%ldx%ld %d bits, %d meter calls\n", (long)header->biWidth, (long)header->biHeight,
           header->biBitCount, meter_calls);
    GlobalUnlock(dib);
    return GlobalFree(dib) == 0 ? 0 : 3;
}
