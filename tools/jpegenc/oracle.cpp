// djpeg and cjpeg runners. Commands run through /bin/sh with every argument single-quoted, on
// files in a private temporary directory that is removed afterwards.
#include "oracle.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace fixtures {

namespace {

// Runs djpeg and cjpeg as child processes and exchanges data with them through files. Each runner
// creates a temporary directory, writes its input there, builds an argument list for run, reads
// the results back and only then removes the directory. If the directory or the input cannot be
// made, the caller gets the default result: exit code -1 or an empty optional.
std::string quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the string is closed, an escaped
            // quote added and the string reopened: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

int run(const std::vector<std::string>& argv, const std::string& err_path) {
    std::string command;
    for (const auto& a : argv) command += quote(a) + " ";
    // The redirection operators stay outside the quotes so that the shell acts on them. With
    // /dev/null as input, a tool that reads standard input sees its end at once instead of
    // waiting.
    command += "2>" + quote(err_path) + " </dev/null";
    const int status = std::system(command.c_str());
    // A shell that could not be started or did not exit normally gives -1; a command the shell
    // cannot find gives 127.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string read_text(const std::string& path) {
    auto bytes = read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

std::string make_temp_dir(const std::string& tag) {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/" + tag + ".XXXXXX";
    // mkdtemp replaces the trailing X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return {};
    return std::string(buf.data());
}

void remove_temp_dir(const std::string& path) {
    if (path.empty()) return;
    // The error_code overload reports file system errors here instead of throwing, and the code is
    // ignored.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

DjpegResult djpeg(const Bytes& stream, bool nosmooth, const std::vector<std::string>& extra) {
    DjpegResult result;
    const std::string dir = make_temp_dir("djpeg");
    if (dir.empty()) return result;
    const std::string in = dir + "/in.jpg", out = dir + "/out.pnm", err = dir + "/err.txt";
    if (write_file(in, stream)) {
        std::vector<std::string> argv{"djpeg", "-pnm"};
        if (nosmooth) argv.push_back("-nosmooth");
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.insert(argv.end(), {"-outfile", out, in});
        result.exit_code = run(argv, err);
        result.messages = read_text(err);
        // Read whatever the exit code, since djpeg can warn and still write a picture.
        result.image = read_pnm(out);
    }
    remove_temp_dir(dir);
    return result;
}

std::optional<Bytes> cjpeg(const Image& image, const std::vector<std::string>& args) {
    const std::string dir = make_temp_dir("cjpeg");
    if (dir.empty()) return std::nullopt;
    const std::string in = dir + (image.components == 1 ? "/in.pgm" : "/in.ppm");
    const std::string out = dir + "/out.jpg", err = dir + "/err.txt";
    std::optional<Bytes> result;
    if (write_pnm(in, image)) {
        std::vector<std::string> argv{"cjpeg"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"-outfile", out, in});
        // Any status but 0 gives nothing, even if an output file exists.
        if (run(argv, err) == 0) result = read_file(out);
    }
    remove_temp_dir(dir);
    return result;
}

std::optional<Bytes> cjpeg_scans(const Image& image, const std::string& script,
                                 const std::vector<std::string>& args) {
    const std::string dir = make_temp_dir("scans");
    if (dir.empty()) return std::nullopt;
    const std::string path = dir + "/scans.txt";
    std::optional<Bytes> result;
    if (write_file(path, Bytes(script.begin(), script.end()))) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-scans", path});
        // cjpeg works in a second directory of its own, so this one must last until it returns.
        result = cjpeg(image, all);
    }
    remove_temp_dir(dir);
    return result;
}

}  // namespace fixtures
