// In-process runs of the viewer's dialogs: a headless screen with an owner window, a temporary
// directory tree for the files the dialogs list, and DialogBox driven by an automation script.
// The dialog procedure is wrapped so that the test can read what the user saw: the state of
// every control after WM_INITDIALOG and just before each WM_COMMAND is handled.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/user.h"

namespace qzk_test {

// One control as the user sees it.
struct control_state {
    bool enabled = false;
    bool checked = false;
    std::string text;
    std::vector<std::string> items;  // a list box's entries
    int scroll = 0;                  // a list box's vertical scroll position (its top entry)
};

// Every control of the dialog at one moment.
struct dialog_snapshot {
    int command = 0;  // the WM_COMMAND id about to be handled; 0 after WM_INITDIALOG
    std::map<int, control_state> controls;
    // The control `id`; a test fails when the dialog has none.
    const control_state& operator[](int id) const;
};

struct dialog_run {
    int result = -1;
    std::vector<std::string> failures;  // script failures, and a dialog the script left open
    std::vector<dialog_snapshot> snapshots;
    // The state after WM_INITDIALOG.
    const dialog_snapshot& initial() const;
    // The state just before the last WM_COMMAND with `id` was handled.
    const dialog_snapshot& before(int id) const;
};

class DialogFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the template with the procedure until it ends, driven by `script`. With
    // `screenshot`, the dialog's rectangle is written as a PNG of that name under the build
    // folder's screenshots/dialogs just before `screenshot_command` is handled.
    dialog_run run(const char* template_name, DLGPROC procedure, const std::string& script,
                   const char* screenshot = nullptr, int screenshot_command = 2);

    // The failures of scripts started directly (zivo_automation_start) since the last call.
    std::vector<std::string> take_failures();

    // A directory below the test's temporary tree (made when absent), as an absolute path.
    std::string make_dir(const std::string& relative) const;
    // An absolute path below the tree.
    std::string path(const std::string& relative) const;
    const std::string& root() const { return root_; }

    HWND owner = 0;

  private:
    std::filesystem::path previous_directory_;
    std::string root_;
};

// Files for the dialogs to list and query.
std::vector<uint8_t> colour_jpeg(int width, int height);
std::vector<uint8_t> grey_jpeg(int width, int height);
std::vector<uint8_t> tables_only_jpeg();
// A bottom-up 24-bit BMP file of the given size.
std::vector<uint8_t> bmp_24(int width, int height);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string read_text(const std::string& path);

// Script lines that replace the text of edit control `id` with `text`.
std::string replace_text(int id, const std::string& text);

}  // namespace qzk_test
