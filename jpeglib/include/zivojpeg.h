/* The public interface of ZIVOJPEG, the Zivo JPEG library.
 *
 * Every request travels in one control block, jpeg_control, that the caller fills and passes to
 * the exported entries. The non-pointer fields keep the order and widths of the library's 120-byte
 * record; pointer fields are native pointers, so on a 64-bit build the offsets after the first
 * pointer move (both layouts are checked below). file_info has no pointers and is exactly 104
 * bytes on every build.
 *
 * 64-bit offsets of jpeg_control: src_type 0, dst_type 2, src 8, dst 16, in_buf 24, strip_buf 32,
 * in_buf_size 40, strip_buf_size 44, content 48, image_kind 50, sampling 52, colour_kind 54,
 * file_type 56, bytes_per_pixel 58, pixel_format 60, width 62, height 64, y_quality 66,
 * c_quality 68, status 70, user_area 72, reserved 98, info 136; size 144.
 * 64-bit offsets of jfif_info: units 0, x_density 2, y_density 4, thumb_width 6, thumb_height 8,
 * thumbnail 16, comment 24; size 32 (32-bit build: thumbnail 12, comment 16; size 20).
 *
 * Threads. The library's state is one per process: its tables, the registered procedures, the
 * static input buffer and the working buffers of the convenience entries. Calls from several
 * threads are safe all the same: every entry holds one process-wide lock while it runs, so calls
 * take turns and each gives the result it would give alone (a long expansion makes the other
 * threads' calls wait for it). A callback of a running expansion may call entries on its own
 * thread, with the results documented for such nested calls (an expansion asked for there does
 * nothing and returns 0); it must not wait for another thread that calls the library, which
 * waits for it in turn. The registered meter, abort and advisory procedures are the process's:
 * an expansion calls the ones registered when it runs, whichever thread registered them. The
 * message buffer is kept per thread: jdll_GetLastMessage gives the message of the calling
 * thread's own last failing call. The static input buffer may be the in_buf of calls in several
 * threads, as they take turns; no thread may write into it while another thread's call runs.
 *
 * Failures. No C++ exception ever leaves an entry: the lack of memory, or an exception thrown by
 * a caller's callback, ends the call with its failure value (in a control block, status
 * JPEG_SYSTEM_ERROR) and a message. A null control block gives JPEG_SYSTEM_ERROR.
 *
 * Output files (an expansion's, JDLL_WRITEDIBTOFILE's, the tables-only file of a compact file)
 * are written whole: a new file in the destination's directory (beside the file a symbolic link
 * points to) takes the destination's name, with its owner and mode, only when it is complete. A
 * failed, aborted or killed request never changes a file that existed before it. A destination
 * that is no regular file (a device, a FIFO), is read-only or is the source file itself is
 * refused before anything is written; so are sources that are no regular file.
 */
#ifndef ZIVOJPEG_H
#define ZIVOJPEG_H

#include <stddef.h>
#include <stdint.h>

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Source and destination kinds (src_type, dst_type) ----------------------------------- */
#define SourceFile 2
#define SourceFunction 3
#define SourceMemDib 23
#define DestFile 2
#define DestFunction 3
#define DestMemDib 23

/* ---- Pixel format codes (low byte of pixel_format) ---------------------------------------- */
#define MONO_8 2
#define RGB_565 3
#define RGB_555 4
#define RGB_888 5
#define JPG_8 11
#define JPG_24 12
#define MONO_8_NEG 16
#define RAW_BLOCKS 17
#define BGR_888 18
#define MAPPED_8C 19
#define MAPPED_8G 23
#define PIXEL_BOTTOM_UP 0x0800 /* bit of pixel_format: rows stored bottom-up */

/* ---- File type codes (file_type) ---------------------------------------------------------- */
#define FILE_JPEG 74
#define FILE_BMP_8 8
#define FILE_BMP_24 24
#define FILE_TARGA_RGB 2
#define FILE_TARGA_GREY 3
#define FILE_TIFF_GREY 71
#define FILE_TIFF_RGB 82
#define FILE_PHOTO_CD 900

/* ---- Sampling codes (sampling) ------------------------------------------------------------ */
#define SAMPLING_HR 9   /* 1x1, "HR - 4:4:4" */
#define SAMPLING_MR 8   /* 2x1, "MR - 4:2:2" */
#define SAMPLING_LR1 13 /* 4x1, "LR1 - 4:1:1" */
#define SAMPLING_LR2 19 /* 2x2, "LR2 - 4:1:1" */
/* Extended decoding only (jdll_SetExtendedDecoding): a colour frame whose sampling none of the
 * codes above names (4:4:0, 1x2, chroma sampled unlike each other, luminance subsampled...). */
#define SAMPLING_ANY 30

/* ---- content and colour_kind ---------------------------------------------------------------- */
#define CONTENT_NONE 6
#define CONTENT_IMAGE 7
#define CONTENT_TABLES_ONLY 22
#define COLOUR_KIND_COLOUR 10
#define COLOUR_KIND_GREY 14
#define COLOUR_KIND_RESTARTS 0x1000

/* ---- JPEG stream kinds (image_kind) ------------------------------------------------------- */
#define STREAM_JPEG 4
#define STREAM_COMPACT 5
#define STREAM_JFIF 20
#define STREAM_TABLES_ONLY 21
#define STREAM_NO_TABLES 24
#define STREAM_JPEG_DIB 25

/* ---- Status codes (status); their texts are jpeg_status_text's, below ---------------------- */
#define JPEG_OK 0
#define JPEG_BAD_SOURCE 1      /* the source is invalid */
#define JPEG_BAD_DESTINATION 2 /* the destination is invalid */
#define JPEG_EARLY_END 3       /* the input ended early */
#define JPEG_BAD_HEADER 4      /* a file header is invalid */
#define JPEG_BAD_DATA 5        /* the image data is invalid or unexpected */
#define JPEG_BUFFER_OVERFLOW 6 /* the caller's buffers are too small */
#define JPEG_FILE_ACCESS 7     /* a file could not be opened, read or written */
#define JPEG_UNSUPPORTED 8     /* a format, kind or conversion is not supported */
#define JPEG_SYSTEM_ERROR 9    /* no table memory, or buffers missing */
#define JPEG_ABORTED 10        /* the abort procedure asked to stop */

/* ---- Buffers ------------------------------------------------------------------------------ */
#define JPEG_STATIC_BUFFER_SIZE 12288
/* A strip buffer of at most this many bytes is one block; from JPEG_SPLIT_STRIP_SIZE on,
 * strip_buf addresses a table of 8 pointers to blocks of ceil(size / 8) bytes each. */
#define JPEG_LARGEST_SINGLE_STRIP 65530u
#define JPEG_SPLIT_STRIP_SIZE 65531u

struct jpeg_control;

/* ---- Callbacks ---------------------------------------------------------------------------- */
/* Meter: rows done so far and the total; the result is ignored by the expansion. */
typedef int16_t (*jpeg_meter_proc)(uint16_t done, uint16_t total, uint32_t user_data);
/* Abort: non-zero asks the running expansion to stop (status 10). */
typedef int16_t (*jpeg_abort_proc)(uint32_t user_data);
/* Advisory: a short text about the expansion ("Expanding"). */
typedef void (*jpeg_advisory_proc)(const char* text);
/* SourceFunction: store up to `count` bytes at `dest`, return how many were stored. Fewer than
 * asked means the source is exhausted; setting ctl->status stops the expansion. */
typedef uint32_t (*jpeg_read_proc)(void* dest, uint32_t count, struct jpeg_control* ctl);
/* DestFunction: `rows` addresses 8 rows (contiguous, or a table of 8 row pointers when the strip
 * buffer is split); setting ctl->status stops the expansion. */
typedef void (*jpeg_write_proc)(void* rows, struct jpeg_control* ctl);

/* ---- The control block -------------------------------------------------------------------- */
typedef struct jpeg_control {
    int16_t src_type; /* SourceFile, SourceFunction, SourceMemDib */
    int16_t dst_type; /* DestFile, DestFunction, DestMemDib */
    void* src;        /* file name, jpeg_read_proc, or the BITMAPINFOHEADER of a JPEG DIB */
    void* dst;        /* file name, jpeg_write_proc, or the locked DIB memory */
    void* in_buf;     /* compressed-input buffer (0: the library's static buffer) */
    void* strip_buf;  /* strip buffer, or a table of 8 pointers (JPEG_SPLIT_STRIP_SIZE) */
    uint32_t in_buf_size;
    uint32_t strip_buf_size;
    int16_t content;         /* 6 no image, 7 an image, 22 tables only */
    int16_t image_kind;      /* STREAM_..., 0 when not JPEG */
    int16_t sampling;        /* SAMPLING_... */
    uint16_t colour_kind;    /* low byte 10 colour, 14 grey; COLOUR_KIND_RESTARTS */
    int16_t file_type;       /* FILE_... */
    int16_t bytes_per_pixel; /* 1 grey, 2 16-bit, 3 colour */
    uint16_t pixel_format;   /* low byte: pixel format code; PIXEL_BOTTOM_UP */
    uint16_t width;          /* pixels; unsigned so that widths up to 65535 do not wrap */
    uint16_t height;
    int16_t y_quality;
    int16_t c_quality;
    int16_t status;        /* caller clears, library sets */
    uint8_t user_area[26]; /* the caller's; passed untouched to a DestFunction */
    uint8_t reserved[38];
    void* info; /* optional jfif_info to fill, or null */
} jpeg_control;

/* ---- The file information record (104 bytes, no pointers) --------------------------------- */
typedef struct file_info {
    uint32_t file_size;
    uint16_t file_type;
    uint16_t pixel_type;
    uint32_t reserved_8;
    uint32_t reserved_12;
    uint32_t palette_offset;
    uint32_t palette_size;
    uint32_t palette_format;
    uint32_t palette_count;
    uint32_t data_offset;
    uint32_t data_size;
    uint32_t width;
    uint32_t height;
    uint16_t components;
    uint16_t row_padding;
    uint16_t row_order; /* 0 bottom-up, 2 top-down */
    uint16_t density_units;
    uint32_t x_density;
    uint32_t y_density;
    uint32_t reserved_64;
    uint32_t reserved_68;
    uint32_t soi_offset;
    uint32_t reserved_76;
    uint32_t image_kind;
    uint32_t sampling;
    uint32_t colour_kind;
    uint32_t restart_interval;
    int32_t y_quality;
    int32_t c_quality;
} file_info;

/* ---- The optional JFIF information record ------------------------------------------------- */
/* The bytes a thumbnail buffer must hold: the RGB bytes of the largest thumbnail the query copies
 * (10,000 pixels, 3 bytes each). A JFIF thumbnail of more pixels is not copied; thumb_width and
 * thumb_height still give its size. */
#define JPEG_THUMBNAIL_BUFFER_SIZE 30000
/* The bytes a comment buffer must hold. */
#define JPEG_COMMENT_BUFFER_SIZE 145

typedef struct jfif_info {
    uint16_t units;
    uint16_t x_density;
    uint16_t y_density;
    uint16_t thumb_width;
    uint16_t thumb_height;
    uint8_t* thumbnail; /* caller's buffer of JPEG_THUMBNAIL_BUFFER_SIZE bytes for the thumbnail's
                           RGB bytes, or null */
    char* comment;      /* caller's buffer of JPEG_COMMENT_BUFFER_SIZE bytes for the first
                           comment, or null */
} jfif_info;

/* ---- Exports ------------------------------------------------------------------------------ */
/* Start-up of the module: notes the instance handle; returns 1. */
int LIBMAIN(HINSTANCE instance, WORD data_segment, WORD heap_size, LPSTR command_line);
/* Exit of the module: returns 1. */
int WEP(int exit_code);

/* What the source in ctl holds (kind, size, sampling, quality) and the buffer sizes an expansion
 * of it to a DIB needs; returns the status. ctl->info, when set, receives the JFIF record: its
 * thumbnail buffer (when set) must hold JPEG_THUMBNAIL_BUFFER_SIZE bytes and its comment buffer
 * JPEG_COMMENT_BUFFER_SIZE, whatever the file's thumbnail (a smaller buffer can be overrun). For a
 * compact JPEG file the query writes the tables-only file ZIVOJPEG.DAT beside it. */
int16_t jpeg_dll_query(jpeg_control* ctl);
/* The same as jpeg_dll_query. */
int16_t JPEG_DLL_QUERYJFIF(jpeg_control* ctl);
/* Expands the source in ctl to its destination with the caller's buffers; returns the status. */
int16_t jpeg_dll_expand(jpeg_control* ctl);
/* The strip and input buffer sizes of an expansion to a DIB (input at most source_length when
 * that is not 0); returns the status. */
int16_t jdll_CalcExpandBuffers(jpeg_control* ctl, uint32_t source_length);

/* The file information record of the named file, with its size; 0, or -1 on failure. */
int16_t jdll_QZFileQuery(const char* name, file_info* info);

/* Registers the meter procedure an expansion reports progress to (null for none); 1 when set. */
int16_t jdll_RegisterMeterProc(jpeg_meter_proc proc, uint32_t user_data);
/* Registers the procedure an expansion asks whether to stop (null for none); 1 when set. */
int16_t jdll_RegisterAbortProc(jpeg_abort_proc proc, uint32_t user_data);
/* Registers the procedure an expansion hands its advisory text to (null for none); 1 when set. */
int16_t jdll_RegisterMeterAdvisory(jpeg_advisory_proc proc);
/* Relays a per-pass figure to the registered meter as an overall one (see jdll_SetMeterPasses). */
int16_t SHELL_METERPROC(uint16_t done, uint16_t total, uint32_t user_data);
/* Added: sets the pass number and pass count that SHELL_METERPROC scales by. */
void jdll_SetMeterPasses(uint16_t pass_number, uint16_t pass_count);

/* Saves a packed DIB held in memory as a BMP file; 0, or -1 on failure. */
int16_t JDLL_WRITEDIBTOFILE(const BITMAPINFOHEADER* dib, const char* name);
/* Expands a JPEG file into an image file (the extension chooses the format); pixels per second,
 * 0 on failure. */
uint32_t JDLL_EXPNFILETOFILE(const char* source, const char* destination);
/* Expands a JPEG file into a new DIB with `colours` table entries; its handle, 0 on failure. */
HGLOBAL JDLL_EXPNFILETODIB(const char* source, uint32_t colours);
/* Expands a JPEG DIB in memory into a new DIB with `colours` table entries; 0 on failure. */
HGLOBAL jdll_ExpnJdibToDib(const BITMAPINFOHEADER* jpeg_dib, uint32_t colours);
/* A new, cleared DIB of 8 or 24 bits per pixel (8 bits: a grey table of 256); 0 on failure. */
HGLOBAL JDLL_ALLOCRGBDIB(uint32_t width, uint32_t height, uint16_t bit_count, uint32_t colours);

/* Fills the caller's LOGPALETTE (up to palNumEntries) with the 238-colour default palette; 1, or
 * 0 when the library is not initialised. */
int16_t jdll_GetZivoDefPal(LOGPALETTE* palette);
/* Maps a block of 64 pixels of the given type to default-palette indices in place; 1, or 0. */
int16_t jdll_GetDefPalIndex(uint16_t* block, int16_t type);

/* Expands the built-in calibration picture; pixels per second, 0 on failure. */
uint32_t JDLL_CALIBEXPAND(void);
/* A new DIB of random pixels (8 or 24 bits, width at most 3000); 0 on failure. */
HGLOBAL JDLL_BUILDRANDOMDIB(int16_t width, int16_t height, int16_t bit_count);
/* The library's static input buffer when `size` is JPEG_STATIC_BUFFER_SIZE, else null (one per
 * process; see Threads above). */
void* JDLL_GETSTATICHUFBUF(uint32_t size);
/* An uncompressed image file opened and positioned at its pixels; HFILE_ERROR for a JPEG file
 * or a failure, 0 when the library is not initialised. */
HFILE JDLL_SEEKFILEPIXELS(const char* name);

/* Extended decoding (added; off when the library is loaded). Off, every query and expansion
 * behaves as the library always has: only baseline frames (SOF0) of one interleaved scan with
 * the four sampling codes are decoded, and the others are refused. On, the library also decodes
 * Huffman-coded 8-bit frames that are progressive (SOF2) or extended sequential (SOF1, four
 * tables of each kind), in any number of scans, interleaved or not, with any sampling factors
 * 1..4 whose ratios are whole (SAMPLING_ANY when no code names them), into every destination
 * and pixel format; such an image's scans are first decoded into a coefficient buffer of 2
 * bytes per coefficient (status 9 when it cannot be had), then turned into rows by the stages
 * that decode baseline frames, so a meter sees two passes (scans, then rows: 0..100 and
 * 100..200 of 200). Arithmetic-coded, lossless, hierarchical, 12-bit and four-component images
 * stay refused (status 8) with their kind in the message. The setting is the process's, like
 * the registered procedures. EXTENDED_DECODING_ALL also sends baseline frames through the
 * extended decoder (for comparisons: the bytes are the same). Returns the previous setting. */
#define EXTENDED_DECODING_OFF 0
#define EXTENDED_DECODING_ON 1
#define EXTENDED_DECODING_ALL 2
int16_t jdll_SetExtendedDecoding(int16_t setting);

/* Added: the library's message buffer, the text composed by the last failing call ("" if none).
 * The library itself never shows it. */
const char* jdll_GetLastMessage(void);

#ifdef __cplusplus
}
#endif

/* ---- Status texts ------------------------------------------------------------------------- */
/* The text of a status code as the viewer shows it: "" for JPEG_OK, "Expansion Aborted" for
 * JPEG_ABORTED (the viewer reports an aborted expansion in words of its own), null for a value
 * that is no status code. */
static inline const char* jpeg_status_text(int status) {
    switch (status) {
        case JPEG_OK:
            return "";
        case JPEG_BAD_SOURCE:
            return "Invalid Source File";
        case JPEG_BAD_DESTINATION:
            return "Invalid Destination File";
        case JPEG_EARLY_END:
            return "Premature End-Of-File";
        case JPEG_BAD_HEADER:
            return "Invalid File Header";
        case JPEG_BAD_DATA:
            return "File Data Invalid";
        case JPEG_BUFFER_OVERFLOW:
            return "Buffer Overflow";
        case JPEG_FILE_ACCESS:
            return "File Access Error";
        case JPEG_UNSUPPORTED:
            return "Unsupported File Format";
        case JPEG_SYSTEM_ERROR:
            return "System Error";
        case JPEG_ABORTED:
            return "Expansion Aborted";
        default:
            return 0;
    }
}

/* ---- Layout checks ------------------------------------------------------------------------ */
#ifdef __cplusplus
#define ZIVOJPEG_STATIC_ASSERT static_assert
#else
#define ZIVOJPEG_STATIC_ASSERT _Static_assert
#endif
ZIVOJPEG_STATIC_ASSERT(sizeof(file_info) == 104, "file_info is 104 bytes");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, file_type) == 4, "file_info.file_type");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, palette_offset) == 16, "file_info.palette_offset");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, data_offset) == 32, "file_info.data_offset");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, width) == 40, "file_info.width");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, components) == 48, "file_info.components");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, row_order) == 52, "file_info.row_order");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, density_units) == 54, "file_info.density_units");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, x_density) == 56, "file_info.x_density");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, reserved_64) == 64, "file_info.reserved_64");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, soi_offset) == 72, "file_info.soi_offset");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, image_kind) == 80, "file_info.image_kind");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, restart_interval) == 92, "file_info.restart_interval");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, y_quality) == 96, "file_info.y_quality");
ZIVOJPEG_STATIC_ASSERT(offsetof(file_info, c_quality) == 100, "file_info.c_quality");
#if UINTPTR_MAX == 0xFFFFFFFFu
ZIVOJPEG_STATIC_ASSERT(sizeof(jpeg_control) == 120, "jpeg_control is 120 bytes on 32-bit");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, src) == 4, "jpeg_control.src");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, in_buf_size) == 20, "jpeg_control.in_buf_size");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, content) == 28, "jpeg_control.content");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, status) == 50, "jpeg_control.status");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, user_area) == 52, "jpeg_control.user_area");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, info) == 116, "jpeg_control.info");
ZIVOJPEG_STATIC_ASSERT(offsetof(jfif_info, thumbnail) == 12, "jfif_info.thumbnail");
#else
ZIVOJPEG_STATIC_ASSERT(sizeof(jpeg_control) == 144, "jpeg_control is 144 bytes on 64-bit");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, src) == 8, "jpeg_control.src");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, in_buf_size) == 40, "jpeg_control.in_buf_size");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, content) == 48, "jpeg_control.content");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, width) == 62, "jpeg_control.width");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, status) == 70, "jpeg_control.status");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, user_area) == 72, "jpeg_control.user_area");
ZIVOJPEG_STATIC_ASSERT(offsetof(jpeg_control, info) == 136, "jpeg_control.info");
ZIVOJPEG_STATIC_ASSERT(offsetof(jfif_info, thumbnail) == 16, "jfif_info.thumbnail");
ZIVOJPEG_STATIC_ASSERT(offsetof(jfif_info, comment) == 24, "jfif_info.comment");
ZIVOJPEG_STATIC_ASSERT(sizeof(jfif_info) == 32, "jfif_info is 32 bytes on 64-bit");
#endif

#endif /* ZIVOJPEG_H */
