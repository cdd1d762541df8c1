// jpegenc: makes fixture pictures and JPEG data from the command line (development only).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures.h"

using namespace fixtures;

namespace {

// Printed to stdout by --help and to stderr after a usage error. parse does not consult it, so an
// option added or changed there has to be described here by hand.
const char kUsage[] =
    "usage: jpegenc [options] -o OUTPUT\n"
    "picture:\n"
    "  --input FILE            PPM/PGM source (else a generated pattern)\n"
    "  --pattern NAME          gradient, checker, edges, photo (default)\n"
    "  --size WxH              generated size (default 64x48)\n"
    "  --grey                  grey picture (one component)\n"
    "  --seed N                seed of the photo pattern (default 1)\n"
    "coding:\n"
    "  --sampling HxV[,HxV,HxV]  component sampling factors (default 2x1 colour, 1x1 grey)\n"
    "  --quality Q             cjpeg-style quality 1..100 (default: Annex K tables as they are)\n"
    "  --zivo-quality Y,C      the system's quality factors (-8..100)\n"
    "  --flat-quant N          every quantiser N (N > 255 writes 16-bit tables)\n"
    "  --restart N             restart interval in MCUs\n"
    "  --separate-scans        one non-interleaved scan per component\n"
    "  --optimise              Huffman tables from the picture's statistics\n"
    "stream (form jpeg):\n"
    "  --no-jfif | --jfif-version M.N   leave out the JFIF APP0 or give its version\n"
    "  --com TEXT              add a COM segment after SOI (repeatable; the first one\n"
    "                          also goes into dib-file/dib-memory streams)\n"
    "  --app1 TEXT             add an APP1 segment after SOI\n"
    "  --no-dqt --no-dht --no-eoi       leave those out\n"
    "  --sof N                 frame marker (0xC0 default; 0xC1, 0xC2 for refusal tests)\n"
    "  --fill N                N fill bytes before every marker after SOI\n"
    "output:\n"
    "  --form F                jpeg (default), dib-file, dib-memory, tables, compact,\n"
    "                          compact-equivalent, raw (entropy-coded data), pnm (the picture)\n"
    "  --compact-sampling S    hr, mr (default) or lr1 for compact files\n"
    "  --compact-restart       restart markers at every MCU row in compact files\n"
    "  --components N          component word of a compact file (1..3)\n"
    "  --cpp NAME[:NAMESPACE]  write the output bytes as a C++ array definition instead\n"
    "  -o FILE                 output file\n";

// Ends the program with status 2, which sets a wrong command line apart from the 1 that main
// returns when the work itself fails. It leaves through std::exit and not by an exception, so the
// catch in main does not see it, and [[noreturn]] lets picture end on a call to it.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "jpegenc: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

struct Options {
    std::string input, pattern = "photo", output, form = "jpeg", sampling, cpp;
    std::string first_comment;
    // For quality, flat, restart, and for fill and components below, 0 stands for "not given", and
    // the code that uses them tests for it.
    int width = 64, height = 48, seed = 1, quality = 0, flat = 0, restart = 0, sof = 0xC0;
    int fill = 0, components = 0;
    // zivo is a flag of its own because 0 is a legal quality factor in the range -8 to 100, so the
    // numbers cannot show whether the option was used.
    bool grey = false, zivo = false, separate = false, optimise = false, jfif = true;
    bool dqt = true, dht = true, eoi = true, compact_restart = false;
    int zivo_y = 0, zivo_c = 0;
    JfifParams jfif_params;
    // Finished segments, markers included, in the order of the command line; jpeg_stream copies
    // them in unchanged.
    std::vector<Bytes> extra_segments;
    uint16_t compact_sampling = kCompactMR;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves the index past it, so the loop does not read it as an
        // option. The text may start with a dash, which "--zivo-quality -8,0" depends on.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--input") {
            o.input = value();
        } else if (a == "--pattern") {
            o.pattern = value();
        } else if (a == "--size") {
            // Both numbers must convert, so "64" alone is refused. The temporary string lives
            // until the whole condition has been evaluated, long enough for sscanf.
            if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2) fail("bad size");
        } else if (a == "--grey") {
            o.grey = true;
        } else if (a == "--seed") {
            o.seed = std::atoi(value().c_str());
        } else if (a == "--sampling") {
            o.sampling = value();
        } else if (a == "--quality") {
            o.quality = std::atoi(value().c_str());
        } else if (a == "--zivo-quality") {
            if (std::sscanf(value().c_str(), "%d,%d", &o.zivo_y, &o.zivo_c) != 2) {
                fail("bad quality factors");
            }
            o.zivo = true;
        } else if (a == "--flat-quant") {
            o.flat = std::atoi(value().c_str());
        } else if (a == "--restart") {
            o.restart = std::atoi(value().c_str());
        } else if (a == "--separate-scans") {
            o.separate = true;
        } else if (a == "--optimise") {
            o.optimise = true;
        } else if (a == "--no-jfif") {
            o.jfif = false;
        } else if (a == "--jfif-version") {
            int major = 0, minor = 0;
            // The parts are read as separate integers, so "1.02" gives major 1 and minor 2, not a
            // fraction.
            if (std::sscanf(value().c_str(), "%d.%d", &major, &minor) != 2) fail("bad version");
            o.jfif_params.major = static_cast<uint8_t>(major);
            o.jfif_params.minor = static_cast<uint8_t>(minor);
        } else if (a == "--com") {
            // Kept in a variable because the text is needed twice and each call of value() would
            // consume another argument.
            const std::string text = value();
            if (o.first_comment.empty()) o.first_comment = text;
            o.extra_segments.push_back(com_segment(text));
        } else if (a == "--app1") {
            const std::string text = value();
            o.extra_segments.push_back(app_segment(1, Bytes(text.begin(), text.end())));
        } else if (a == "--no-dqt") {
            o.dqt = false;
        } else if (a == "--no-dht") {
            o.dht = false;
        } else if (a == "--no-eoi") {
            o.eoi = false;
        } else if (a == "--sof") {
            // Base 0 lets strtol take the prefix into account, so "0xC1" and "193" mean the same
            // marker. atoi, used for the other numbers, would stop at the "x" and give 0.
            o.sof = static_cast<int>(std::strtol(value().c_str(), nullptr, 0));
        } else if (a == "--fill") {
            o.fill = std::atoi(value().c_str());
        } else if (a == "--form") {
            o.form = value();
        } else if (a == "--compact-sampling") {
            const std::string s = value();
            o.compact_sampling = s == "hr" ? kCompactHR : s == "lr1" ? kCompactLR1 : kCompactMR;
        } else if (a == "--compact-restart") {
            o.compact_restart = true;
        } else if (a == "--components") {
            o.components = std::atoi(value().c_str());
        } else if (a == "--cpp") {
            o.cpp = value();
        } else if (a == "-o") {
            o.output = value();
        } else {
            fail("unknown option " + a);
        }
    }
    // Checked after the loop because -o may stand anywhere. --help has already left by then and
    // needs no output file.
    if (o.output.empty()) fail("no output file (-o)");
    return o;
}

Image picture(const Options& o) {
    // An input file takes precedence: the pattern, size and seed options then have no effect, and
    // --grey converts the picture that was read.
    if (!o.input.empty()) {
        auto img = read_pnm(o.input);
        if (!img) fail("cannot read " + o.input);
        return o.grey ? to_grey(*img) : *img;
    }
    // Generated pictures are made with the right number of components from the start, so they need
    // no conversion to grey.
    const int c = o.grey ? 1 : 3;
    if (o.pattern == "gradient") return gradient(o.width, o.height, c);
    if (o.pattern == "checker") return checkerboard(o.width, o.height, c);
    if (o.pattern == "edges") return edges(o.width, o.height, c);
    if (o.pattern == "photo") return photo(o.width, o.height, c, static_cast<uint32_t>(o.seed));
    fail("unknown pattern " + o.pattern);
}

Bytes jpeg_stream(const Options& o, const Encoded& e) {
    StreamOptions so;
    so.jfif = o.jfif_params;
    // Changes just the marker written to the stream. The encoder is not told, so asking for 0xC2
    // yields the same coded data under a different frame marker, which suits refusal tests.
    so.sof_marker = static_cast<uint8_t>(o.sof);
    std::vector<Piece> layout{Piece::kSoi};
    // These follow SOI directly, ahead of the JFIF segment, and do not go through add, so no fill
    // bytes are put before them.
    for (const auto& seg : o.extra_segments) layout.push_back(raw_piece(seg));
    auto add = [&](Piece p) {
        // The test for a positive count also keeps a negative one from turning into a huge size in
        // the cast. With --fill 2, two fill bytes precede each piece added this way.
        if (o.fill > 0) layout.push_back(raw_piece(fill_bytes(static_cast<size_t>(o.fill))));
        layout.push_back(std::move(p));
    };
    // The order is that of a decodable stream: tables, frame header and restart interval come
    // before the scans that need them. Leaving a piece out affects the stream alone; the scans
    // were coded with the tables all the same.
    if (o.jfif) add(Piece::kJfif);
    if (o.dqt) add(Piece::kDqt);
    add(Piece::kSof);
    if (o.dht) add(Piece::kDht);
    if (e.settings.restart_interval > 0) add(Piece::kDri);
    // One piece per coded scan, picked by its index: a colour picture coded with --separate-scans
    // gives three.
    for (size_t i = 0; i < e.scans.size(); ++i) add(Piece(Piece::kScan, static_cast<int>(i)));
    if (o.eoi) add(Piece::kEoi);
    return assemble(e, layout, so);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    try {
        const Image img = picture(o);
        // Writes the picture as it is, before any coding, and returns, so the coding and --cpp
        // options play no part in this form.
        if (o.form == "pnm") return write_pnm(o.output, img) ? 0 : 1;
        Bytes out;
        if (o.form == "compact" || o.form == "compact-equivalent") {
            CompactParams p;
            // An explicit --components goes into the file's component word even when it differs
            // from the picture; otherwise the picture's own count is used.
            p.components = static_cast<uint16_t>(o.components ? o.components : img.components);
            p.sampling = o.compact_sampling;
            p.restart = o.compact_restart;
            p.luma_quality = static_cast<int16_t>(o.zivo_y);
            p.chroma_quality = static_cast<int16_t>(o.zivo_c);
            const CompactFile f = make_compact(img, p);
            // Both forms come from the same make_compact call, so with equal options the compact
            // file and its equivalent describe the same picture.
            out = o.form == "compact" ? f.file : f.equivalent;
        } else {
            EncoderSettings s = baseline_settings(img.components);
            // A single component gets 1x1 sampling first, so that --sampling, applied on the next
            // line, can still override it.
            if (img.components == 1) s.components[0].h = s.components[0].v = 1;
            if (!o.sampling.empty()) set_sampling(s, parse_sampling(o.sampling));
            if (o.quality) set_quality(s, o.quality);
            if (o.zivo) set_zivo_quality(s, o.zivo_y, o.zivo_c);
            // Comes after the other quality options because it assigns both quantiser tables and
            // so replaces whatever they put there.
            if (o.flat) s.quant[0] = s.quant[1] = flat_quant(static_cast<uint16_t>(o.flat));
            s.restart_interval = o.restart;
            s.optimise_huffman = o.optimise;
            if (o.separate) {
                for (size_t i = 0; i < s.components.size(); ++i) {
                    // Adds a scan list holding one component index; for a colour picture the
                    // result is {0}, {1}, {2}.
                    s.scans.push_back({static_cast<int>(i)});
                }
            }
            const Encoded e = encode(img, s);
            if (o.form == "jpeg") {
                out = jpeg_stream(o, e);
            } else if (o.form == "dib-file" || o.form == "dib-memory") {
                // The DIB forms use the template layout, with the first --com text as its comment.
                // The switches handled in jpeg_stream, such as --no-dqt, --sof and --fill, do not
                // reach them.
                const Bytes stream = assemble(e, template_layout(o.first_comment));
                out = o.form == "dib-file" ? jpeg_dib_file(stream, dib_options_for(e))
                                           : jpeg_dib_memory(stream, dib_options_for(e));
            } else if (o.form == "tables") {
                out = tables_only_stream(e.settings);
            } else if (o.form == "raw") {
                // Joins the coded data of the scans end to end, with no headers between them.
                for (const auto& scan : e.scans)
                    out.insert(out.end(), scan.data.begin(), scan.data.end());
            } else {
                fail("unknown form " + o.form);
            }
        }
        if (!o.cpp.empty()) {
            // Splits at the first colon, so "kPic:a::b" gives the array kPic in namespace a::b.
            // Without a colon find returns npos, substr then takes the whole text as the name, and
            // the namespace is empty.
            const size_t colon = o.cpp.find(':');
            const std::string source =
                cpp_array_source(out, o.cpp.substr(0, colon),
                                 colon == std::string::npos ? "" : o.cpp.substr(colon + 1));
            // The source text takes the place of the bytes it describes, so the same write below
            // serves both kinds of output.
            out.assign(source.begin(), source.end());
        }
        if (!write_file(o.output, out)) {
            std::fprintf(stderr, "jpegenc: cannot write %s\n", o.output.c_str());
            return 1;
        }
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "jpegenc: %s\n", ex.what());
        return 1;
    }
    return 0;
}
