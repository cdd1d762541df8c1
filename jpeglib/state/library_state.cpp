#include "state/library_state.h"

#include <cstring>

namespace zj {

library_state lib;

namespace {
// One buffer per thread: a thread's message is that of its own last failing call, whatever other
// threads call in between.
thread_local char message_buffer[message_capacity];

void append(const char* text) {
    size_t used = std::strlen(message_buffer);
    size_t room = sizeof message_buffer - 1 - used;
    size_t n = std::strlen(text);
    if (n > room) n = room;  // a long file name is cut, never written past the buffer
    std::memcpy(message_buffer + used, text, n);
    message_buffer[used + n] = '\0';
}
}  // namespace

void message_clear() {
    message_buffer[0] = '\0';
}

void message_set(const char* text) {
    message_clear();
    append(text);
}

void message_compose(const char* text, const char* name) {
    message_set(text);
    append(name ? name : "");
    append("\n");
}

const char* message_text() {
    return message_buffer;
}

}  // namespace zj
