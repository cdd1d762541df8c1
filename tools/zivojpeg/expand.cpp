// zivojpeg expand: expands JPEG files into BMP, TIFF, Targa or described raw files with the
// library, showing progress on a terminal and stopping cleanly on Ctrl-C, SIGTERM and SIGHUP.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "diagnosis.h"
#include "interruption.h"
#include "library_names.h"
#include "zivojpeg.h"

namespace {

bool show_progress = false;
bool progress_drawn = false;
bool extended_decoding = true;  // off with --baseline-only

// Draws "[#####.....]  50%" on stderr; the library's final call reports (100, 100).
int16_t draw_progress(uint16_t done, uint16_t total, uint32_t) {
    if (!show_progress || total == 0) return 0;
    constexpr int width = 40;
    unsigned percent = done >= total ? 100u : done * 100u / total;
    int filled = static_cast<int>(percent * width / 100);
    std::fprintf(stderr, "\r[%.*s%.*s] %3u%%", filled, "########################################",
                 width - filled, "........................................", percent);
    progress_drawn = true;
    return 0;
}

// Buffers laid out as the library expects them: a strip of JPEG_SPLIT_STRIP_SIZE bytes or more
// is given as a table of 8 block pointers.
struct expand_buffers {
    std::vector<uint8_t> input, strip;
    void* table[8] = {};
};

int16_t expand_one(const char* source, const char* destination) {
    jpeg_control ctl;
    std::memset(&ctl, 0, sizeof ctl);
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(source);
    if (jpeg_dll_query(&ctl) != 0) return ctl.status;
    if (ctl.content != CONTENT_IMAGE) {
        ctl.status = JPEG_UNSUPPORTED;
        return ctl.status;
    }
    expand_buffers buffers;
    buffers.input.resize(ctl.in_buf_size);
    buffers.strip.resize(ctl.strip_buf_size);
    ctl.in_buf = buffers.input.data();
    ctl.strip_buf = buffers.strip.data();
    if (ctl.strip_buf_size >= JPEG_SPLIT_STRIP_SIZE) {
        size_t block = (ctl.strip_buf_size + 7) / 8;
        buffers.strip.resize(block * 8);
        for (int i = 0; i < 8; ++i) buffers.table[i] = buffers.strip.data() + i * block;
        ctl.strip_buf = buffers.table;
    }
    ctl.src_type = SourceFile;
    ctl.dst_type = DestFile;
    ctl.src = const_cast<char*>(source);
    ctl.dst = const_cast<char*>(destination);
    ctl.status = 0;
    ctl.info = nullptr;
    progress_drawn = false;
    jpeg_dll_expand(&ctl);
    if (progress_drawn) std::fputc('\n', stderr);
    return ctl.status;
}
void report(const library_names& names, const char* source, const std::string& destination,
            int status) {
    std::fprintf(stderr, "zivojpeg expand: %s: %s (status %d)\n", source, status_text(status),
                 status);
    if (status == JPEG_ABORTED) {
        // The library composes no message for an abort (its buffer still holds the advisory
        // text of the running expansion): the account is the tool's.
        const char* signal = interrupting_signal();
        std::fprintf(stderr, "  stopped by %s; %s was not written\n", signal ? signal : "request",
                     destination.c_str());
        return;
    }
    std::string message = names.in_user_terms(jdll_GetLastMessage());
    if (!message.empty())
        std::fprintf(stderr, "%s%s", message.c_str(), message.back() == '\n' ? "" : "\n");
    std::fputs(unsupported_frame_note(names[0], extended_decoding).c_str(), stderr);
}

std::string output_name(const std::string& dir, const char* source, const std::string& ext) {
    std::string base = source;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    std::string out = dir.empty() ? base : dir + (dir.back() == '/' ? "" : "/") + base;
    return out + "." + ext;
}

int usage(FILE* out, int code) {
    std::fputs(
        "usage: zivojpeg expand [-q] [--baseline-only] SRC DST\n"
        "       zivojpeg expand [-q] [--baseline-only] -d DIR -t bmp|tif|tga FILE...\n"
        "\n"
        "Expands JPEG files (JFIF, plain JPEG, JPEG DIB, compact) into the format that the\n"
        "destination's extension selects: BMP, TIF, TGA or HDR. A progress bar is shown on a\n"
        "terminal. Each output is written whole: a new file beside the destination takes its\n"
        "name only when complete, so a failure or a stop leaves an existing file as it was.\n"
        "Ctrl-C, SIGTERM and SIGHUP stop the expansion (status 10) and remove the new file.\n"
        "Progressive (SOF2), extended sequential (SOF1) and multi-scan files of any\n"
        "sampling are expanded too, through the library's extended decoding.\n"
        "  -q        no progress bar and no messages\n"
        "  --baseline-only\n"
        "            only what the library expands without its extended decoding: other\n"
        "            frames get its refusal (status and message)\n"
        "  -d DIR    write the outputs into DIR, named after each FILE; a FILE whose output\n"
        "            name an earlier FILE of the run already has is refused (status 2)\n"
        "  -t TYPE   the output type for -d: bmp, tif or tga\n"
        "Exit code: 0, or the library's status code of the first failure.\n",
        out);
    return code;
}

}  // namespace

int run_expand(int argc, char** argv) {
    bool quiet = false;
    bool baseline_only = false;
    std::string dir, type;
    bool many = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return usage(stdout, 0);
        if (!std::strcmp(argv[i], "-q")) {
            quiet = true;
        } else if (!std::strcmp(argv[i], "--baseline-only")) {
            baseline_only = true;
        } else if (!std::strcmp(argv[i], "-d") && i + 1 < argc) {
            dir = argv[++i];
            many = true;
        } else if (!std::strcmp(argv[i], "-t") && i + 1 < argc) {
            type = argv[++i];
            many = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "zivojpeg expand: unknown option '%s'\n", argv[i]);
            return usage(stderr, usage_error);
        } else {
            files.push_back(argv[i]);
        }
    }
    if (many ? (dir.empty() || files.empty() || (type != "bmp" && type != "tif" && type != "tga"))
             : files.size() != 2)
        return usage(stderr, usage_error);

    // Progressive, multi-scan and any-sampling files are expanded unless asked otherwise.
    extended_decoding = !baseline_only;
    jdll_SetExtendedDecoding(baseline_only ? EXTENDED_DECODING_OFF : EXTENDED_DECODING_ON);
    show_progress = !quiet && isatty(STDERR_FILENO);
    interruption_scope stopping;
    jdll_RegisterMeterProc(draw_progress, 0);

    int first_failure = 0;
    auto fail = [&](int status) {
        if (first_failure == 0) first_failure = status;
    };
    auto run = [&](const char* source, const std::string& destination) {
        // Names longer than the library takes are handed over relative to their directories.
        library_names names({source, destination});
        int status = expand_one(names[0], names[1]);
        if (status != 0) {
            if (!quiet) report(names, source, destination, status);
            fail(status);
        }
    };
    if (!many) {
        run(files[0], files[1]);
    } else {
        // Two inputs of one base name would have one output: the later is refused rather than
        // written over the earlier one's output.
        std::map<std::string, const char*> expanded_into;
        for (const char* source : files) {
            if (interrupted()) {  // a stop ends the whole run, not just one file
                if (!quiet)
                    std::fprintf(stderr, "zivojpeg expand: stopped by %s before %s\n",
                                 interrupting_signal(), source);
                fail(JPEG_ABORTED);
                break;
            }
            std::string destination = output_name(dir, source, type);
            auto [earlier, fresh] = expanded_into.emplace(destination, source);
            if (!fresh) {
                if (!quiet)
                    std::fprintf(stderr,
                                 "zivojpeg expand: %s: %s (status %d)\n"
                                 "  its output %s is the output of %s; not expanded\n",
                                 source, status_text(JPEG_BAD_DESTINATION), JPEG_BAD_DESTINATION,
                                 destination.c_str(), earlier->second);
                fail(JPEG_BAD_DESTINATION);
                continue;
            }
            run(source, destination);
        }
    }
    jdll_RegisterMeterProc(nullptr, 0);
    return first_failure;
}
