// zivojpeg expand: expands JPEG files into BMP, TIFF, Targa, described raw or PNG files, one
// file (from and to the standard streams too) or a -d batch on several cores, showing progress
// on a terminal and stopping cleanly on Ctrl-C, SIGTERM and SIGHUP.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch.h"
#include "command_options.h"
#include "commands.h"
#include "diagnosis.h"
#include "expansion.h"
#include "interruption.h"
#include "library_names.h"
#include "standard_streams.h"
#include "zivojpeg.h"

namespace {

constexpr const char* command_name = "zivojpeg expand";
constexpr const char* standard_stream = "-";
constexpr unsigned most_workers = 1024;

// The output types -t names: the extension of the files it makes.
constexpr const char* output_types[] = {"bmp", "tif", "tga", "png"};

// The comparison is exact, so "BMP" is no type, and neither is the empty string that a missing -t
// leaves.
bool is_output_type(const std::string& type) {
    for (const char* known : output_types)
        if (type == known) return true;
    return false;
}

// Drops the source's directories and its last extension only: with dir "out" and ext "png",
// "a/b.c.jpg" becomes "out/b.c.png". Sources from different directories can therefore get the same
// name, which batch_files looks for.
std::string output_name(const std::string& dir, const char* source, const std::string& ext) {
    std::string base = source;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    size_t dot = base.rfind('.');
    // A dot in first place belongs to the name, so ".jpg" becomes ".jpg.png" rather than a bare
    // extension.
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    std::string out = dir.empty() ? base : dir + (dir.back() == '/' ? "" : "/") + base;
    return out + "." + ext;
}

// Hands `code` back so that a caller can print and return in one statement; the signature is the
// one exit_after_options calls.
int usage(FILE* out, int code) {
    std::fputs(
        "usage: zivojpeg expand [-q] [--baseline-only] SRC DST\n"
        "       zivojpeg expand [-q] [--baseline-only] -t bmp|tif|tga|png SRC -\n"
        "       zivojpeg expand [-q] [--baseline-only] [-j N] -d DIR -t bmp|tif|tga|png "
        "FILE...\n"
        "\n"
        "Expands JPEG files (JFIF, plain JPEG, JPEG DIB, compact) into the format that the\n"
        "destination's extension selects: BMP, TIF, TGA, HDR or PNG (8-bit grey or 24-bit\n"
        "colour, with the JFIF density). A progress bar is shown on a terminal. Each output is\n"
        "written whole: a new file beside the destination takes its name only when complete,\n"
        "so a failure or a stop leaves an existing file as it was. Ctrl-C, SIGTERM and SIGHUP\n"
        "stop the expansion (status 10) and remove the new file. Progressive (SOF2), extended\n"
        "sequential (SOF1) and multi-scan files of any sampling are expanded too, through the\n"
        "library's extended decoding.\n"
        "  SRC -     read the JPEG file from the standard input\n"
        "  DST -     write to the standard output, in the format -t names; nothing is\n"
        "            written there when the expansion fails\n"
        "  -q        no progress bar and no messages\n"
        "  --baseline-only\n"
        "            only what the library expands without its extended decoding: other\n"
        "            frames get its refusal (status and message)\n"
        "  -d DIR    write the outputs into DIR, named after each FILE; a FILE whose output\n"
        "            name an earlier FILE of the run already has is refused (status 2)\n"
        "  -t TYPE   the output type for -d and for the standard output\n"
        "  -j N      expand a -d batch with N worker processes (default: the number of\n"
        "            cores); a summary line (files, failures, megapixels per second) ends it\n"
        "Exit code: 0, the library's status code of the first failure (in the order of the\n"
        "FILEs), 64 a usage error, 74 the standard output could not be written.\n",
        out);
    return code;
}

// The option table in run_expand points into this object, so it must exist while the options are
// parsed. An empty string means that the option was not given, and the operands point into argv
// without copying it.
struct expand_options {
    bool quiet = false;
    bool baseline_only = false;
    std::string dir, type, jobs;
    std::vector<const char*> operands;
};

// The worker count of -j: 1 to most_workers; 0 for a value that is none.
unsigned worker_count(const std::string& text) {
    // Without -j the number of cores is used as it is, not held to most_workers.
    if (text.empty()) return available_cores();
    char* end = nullptr;
    unsigned long n = std::strtoul(text.c_str(), &end, 10);
    // strtoul accepts a minus sign and wraps the value round, hence the test of the first
    // character. Trailing text such as "4x" leaves `end` on the x, and an overflowing number comes
    // back as the largest unsigned long, which the upper bound refuses.
    if (*end != '\0' || text[0] == '-' || n < 1 || n > most_workers) return 0;
    return unsigned(n);
}

// One file, either side possibly a standard stream.
int expand_single(const expand_options& o) {
    // The two operands are read unchecked; run_expand has made sure that there are exactly two.
    // The expansion itself runs between named files: standard input is first taken into a file,
    // and standard output is filled from a finished one.
    std::string source = o.operands[0], destination = o.operands[1];
    bool from_input = source == standard_stream, to_output = destination == standard_stream;
    std::string shown_source = from_input ? "standard input" : source;
    std::string shown_destination = to_output ? "standard output" : destination;
    // Stays empty when both sides are ordinary files. It is declared outside the block below
    // because the output it names is still needed for the final copy.
    std::optional<stream_files> streams;  // only for a standard stream
    if (from_input || to_output) {
        streams.emplace();
        if (!streams->ready()) {
            std::fprintf(stderr, "%s: %s\n", command_name, streams->error().c_str());
            return JPEG_SYSTEM_ERROR;
        }
    }
    std::string error;
    if (from_input) {
        source = streams->input();
        if (!take_standard_input(source, error)) {
            std::fprintf(stderr, "%s: %s\n", command_name, error.c_str());
            // A stop during the read also makes it fail, so the interruption is asked about first
            // and gets its own status.
            return interrupted() ? JPEG_ABORTED : JPEG_FILE_ACCESS;
        }
    }
    // The type goes into the name because the destination's extension selects the format.
    // run_expand has already checked it for this case.
    if (to_output) destination = streams->output(o.type);
    {
        // Names longer than the library takes are handed over relative to their directories.
        library_names names({source, destination});
        // The indexes follow the list given to the constructor: 0 is the source, 1 the
        // destination. Reports then speak of the standard streams instead of the files standing in
        // for them.
        if (from_input) names.show_as(0, shown_source);
        if (to_output) names.show_as(1, shown_destination);
        expansion_result result = expand_one(names[0], names[1]);
        if (result.status != JPEG_OK) {
            if (!o.quiet) report_failure(names, shown_source, shown_destination, result);
            return result.status;
        }
    }
    // Reached only after a successful expansion, so a failed one puts nothing on the standard
    // output. A failed copy gives output_error unless a stop caused it.
    if (to_output && !copy_to_standard_output(destination, error)) {
        if (!o.quiet) std::fprintf(stderr, "%s: %s\n", command_name, error.c_str());
        return interrupted() ? JPEG_ABORTED : output_error;
    }
    return JPEG_OK;
}

// The files of a -d batch; a file whose output an earlier file already has is refused.
std::vector<batch_file> batch_files(const expand_options& o) {
    // Keeps the order of the operands, refused files included, since run_batch picks the status it
    // returns by that order.
    std::vector<batch_file> files;
    std::map<std::string, const char*> expanded_into;
    for (const char* source : o.operands) {
        batch_file file{source, output_name(o.dir, source, o.type)};
        // emplace inserts only a new key and otherwise returns the entry already there, so the
        // first source keeps the name. With -d out -t bmp, "a/x.jpg" and "b/x.jpg" both lead to
        // "out/x.bmp": the second is refused and the message names the first.
        auto [earlier, fresh] = expanded_into.emplace(file.destination, source);
        if (!fresh) {
            file.refused = JPEG_BAD_DESTINATION;
            if (!o.quiet)
                std::fprintf(stderr,
                             "%s: %s: %s (status %d)\n"
                             "  its output %s is the output of %s; not expanded\n",
                             command_name, source, status_text(JPEG_BAD_DESTINATION),
                             JPEG_BAD_DESTINATION, file.destination.c_str(), earlier->second);
        }
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace

// Settles the whole command line before it touches the library or the signals, so a usage error
// leaves both alone.
int run_expand(int argc, char** argv) {
    expand_options o;
    // A flag's row ends with its bool pointer; a row with a value passes null there to reach the
    // text pointer.
    const command_option options[] = {
        {"-q", nullptr, &o.quiet},      {"--baseline-only", nullptr, &o.baseline_only},
        {"-d", "DIR", nullptr, &o.dir}, {"-t", "TYPE", nullptr, &o.type},
        {"-j", "N", nullptr, &o.jobs},
    };
    int code =
        exit_after_options(parse_options(command_name, argc, argv, options, o.operands), usage);
    if (code >= 0) return code;
    bool batch = !o.dir.empty();
    // Computed for single files too, but a 0 matters only in a batch; elsewhere a non-empty -j is
    // refused as such.
    unsigned workers = worker_count(o.jobs);
    bool to_output = !batch && o.operands.size() == 2 && o.operands[1] == std::string("-");
    const char* wrong = nullptr;
    if (batch) {
        if (o.operands.empty())
            wrong = "-d needs at least one FILE";
        else if (!is_output_type(o.type))
            wrong = "-d needs -t bmp, tif, tga or png";
        else if (workers == 0)
            wrong = "-j takes a number of worker processes from 1 to 1024";
        // Runs after the chain above, so a "-" among the files replaces any message chosen there.
        for (const char* file : o.operands)
            if (file == std::string(standard_stream)) wrong = "a -d batch reads no standard input";
    } else if (o.operands.size() != 2) {
        wrong = "give SRC and DST, or -d DIR -t TYPE FILE...";
    } else if (!o.jobs.empty()) {
        wrong = "-j is for -d batches";
    } else if (to_output && !is_output_type(o.type)) {
        wrong = "the standard output needs -t bmp, tif, tga or png";
    } else if (!to_output && !o.type.empty()) {
        wrong = "-t is for -d batches and the standard output (DST's extension chooses)";
    }
    if (wrong) {
        std::fprintf(stderr, "%s: %s\n", command_name, wrong);
        return usage(stderr, usage_error);
    }

    // Progressive, multi-scan and any-sampling files are expanded unless asked otherwise (the
    // batch's workers inherit the setting).
    use_extended_decoding(!o.baseline_only);
    // Held until the function returns, so it spans the batch or the single expansion as well as
    // the copy to the standard output.
    interruption_scope stopping;
    // Progress bars of several workers would draw over each other.
    show_expansion_progress(!o.quiet && isatty(STDERR_FILENO) && (!batch || workers == 1));
    code = batch ? run_batch(batch_files(o), workers, o.quiet) : expand_single(o);
    // Takes the progress callback out of the library again, whatever the outcome was.
    show_expansion_progress(false);
    return code;
}
