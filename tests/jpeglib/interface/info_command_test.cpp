// `zivojpeg info`: the panel's fields and the frame of a cjpeg file (baseline or progressive),
// the status text and message for a file the library refuses, and the exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "../parser/jpeg_bytes.h"

namespace {

// Runs the built zivojpeg program through the shell and checks what it prints and how it exits.
// Each file-based test makes its JPEG files in a temporary directory with convert and cjpeg,
// passes their quoted paths to the info command, and compares the captured text whole or by its
// telling lines. The exit code and the output travel together in one result, so a failed check can
// print what the program said.
struct command_result {
    int exit_code;
    std::string out;
};

// The arguments go to the shell as they are, so callers must quote paths themselves and may add
// redirections. The pipe carries standard output only; error output is not captured.
command_result run_info(const std::string& arguments) {
    std::string command = std::string(ZIVO_BIN_DIR) + "/zivojpeg info " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    command_result r{-1, ""};
    if (!pipe) return r;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) r.out.append(chunk, n);
    // The pipe is read to its end first, so the program can finish writing before its status is
    // collected.
    int status = pclose(pipe);
    // A program ended by a signal has no exit code and yields -1, the same value as a pipe that
    // could not be opened.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A failed conversion is recorded but does not stop the test, because ASSERT macros cannot be used
// in a function that returns a value. The path is returned either way.
std::string cjpeg(const jb::temp_dir& dir, const std::string& name, const std::string& options) {
    std::string out = dir.file(name);
    EXPECT_TRUE(jb::run("convert -size 640x480 gradient:navy-orange -depth 8 ppm:- | cjpeg " +
                        options + " -outfile '" + out + "'"));
    return out;
}

TEST(InfoCommand, DescribesA420File) {
    jb::temp_dir dir;
    // Quality 50: the Annex K tables, whose factors the panel shows as 8, 8.
    std::string file = cjpeg(dir, "s.jpg", "-quality 50 -sample 2x2");
    size_t size = jb::read_file(file).size();
    command_result r = run_info("'" + file + "'");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // Raw size over file size in whole numbers, with the fraction dropped: 921600 bytes against a
    // file of 10000 would show 92.
    std::string ratio = std::to_string(3 * 640 * 480 / size);
    EXPECT_EQ(r.out, file +
                         ":\n"
                         "  File Size:    " +
                         std::to_string(size) +
                         "\n"
                         "  Type:         JPEG'd  " +
                         ratio +
                         ":1\n"
                         "  Bytes/Pixel:  3\n"
                         "  Color:        JPG_24\n"
                         "  Width:        640\n"
                         "  Height:       480\n"
                         "  Quant(Y,C):   8, 8\n"
                         "  Sampling:     LR2 - 4:1:1\n"
                         "  Stream:       JFIF stream (20)\n"
                         "  Frame:        baseline (SOF0), Huffman, 1 scan\n");
}

// A progressive file is described through the library's extended decoding, with its frame's
// kind and the number of scans its script gave it.
TEST(InfoCommand, DescribesAProgressiveFileWithItsScans) {
    jb::temp_dir dir;
    std::string script = dir.file("scans.txt");
    // The script has five scans: the DC values of all three components without their lowest bit,
    // one AC scan for each component, then the missing DC bit. That is where the expected 5 comes
    // from. The doubled backslashes leave the line breaks for the shell's printf to make.
    ASSERT_TRUE(
        jb::run("printf '0 1 2: 0 0 0 1;\\n0: 1 63 0 0;\\n1: 1 63 0 0;\\n2: 1 63 0 0;\\n"
                "0 1 2: 0 0 1 0;\\n' > '" +
                script + "'"));
    std::string file = cjpeg(dir, "p.jpg", "-sample 2x2 -scans '" + script + "'");
    command_result r = run_info("'" + file + "'");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("  Sampling:     LR2 - 4:1:1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Frame:        progressive (SOF2), Huffman, 5 scans\n"),
              std::string::npos)
        << r.out;
}

TEST(InfoCommand, GreyFileShowsNoSampling) {
    jb::temp_dir dir;
    std::string file = cjpeg(dir, "g.jpg", "-grayscale");
    command_result r = run_info("'" + file + "'");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("  Color:        JPG_8\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Sampling:     N/A\n"), std::string::npos) << r.out;
}

TEST(InfoCommand, RefusedFileGivesStatusTextMessageAndExitCode) {
    jb::temp_dir dir;
    std::string good = cjpeg(dir, "s.jpg", "-sample 2x2");
    std::string arithmetic = cjpeg(dir, "a.jpg", "-arithmetic");
    // The refused file comes first, so the good file's panel shows that the run carries on after
    // an error and that a later success does not reset the exit code of 8.
    command_result r = run_info("'" + arithmetic + "' '" + good + "'");
    EXPECT_EQ(r.exit_code, 8);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(r.out.rfind(arithmetic +
                              ":\n"
                              "  Unsupported File Format\n"
                              "  abort - arithmetic-coded JPEG not supported in file: " +
                              arithmetic +
                              "\n"
                              "  the image is an arithmetic-coded JPEG (SOF9): only Huffman-coded "
                              "sequential and progressive JPEG images (SOF0, SOF1, SOF2) can be "
                              "expanded\n" +
                              good + ":\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("  Sampling:     LR2 - 4:1:1\n"), std::string::npos);
}

TEST(InfoCommand, HelpAndUsage) {
    command_result help = run_info("--help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("usage: zivojpeg info FILE..."), std::string::npos);
    // The shell consumes the redirection, so the command runs with no file argument at all.
    EXPECT_EQ(run_info("2>/dev/null").exit_code, 64);
}

}  // namespace
