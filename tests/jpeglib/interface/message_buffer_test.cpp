// The library's message buffer: composed texts, replacement, and names too long for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/initialisation.h"
#include "state/library_state.h"

// Writes messages through the compose, set and clear calls and reads them back from the one shared
// buffer, where each call replaces the previous text.
TEST(MessageBuffer, ComposesTextNameAndNewline) {
    zj::message_compose("  abort - unable to open file: ", "/tmp/x.jpg");
    EXPECT_STREQ(jdll_GetLastMessage(), "  abort - unable to open file: /tmp/x.jpg\n");
    zj::message_set("Expanding");
    EXPECT_STREQ(zj::message_text(), "Expanding");
    zj::message_clear();
    EXPECT_STREQ(zj::message_text(), "");
}

TEST(MessageBuffer, LongNameIsCutNeverOverrun) {
    std::string name(1000, 'n');
    zj::message_compose("  abort - header invalid in file: ", name.c_str());
    const char* text = zj::message_text();
    // One byte is kept for the terminating zero, so a 1000-character name fills the buffer to its
    // capacity minus one.
    EXPECT_EQ(std::strlen(text), size_t(zj::message_capacity - 1));
    EXPECT_EQ(std::string(text).rfind("  abort - header invalid in file: nnn", 0), 0u);
}
