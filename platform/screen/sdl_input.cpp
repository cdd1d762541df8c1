// SDL input for both window presenters: keys as Windows virtual-key codes, typed text as
// Windows-1252 characters, wheel steps, and files dropped from a file manager as one drop; and
// the other way, Windows-1252 titles as the UTF-8 the desktop takes.
#include "platform/user.h"
#include "sdl_presenter.h"

namespace zivo {
namespace {

// SDL key codes to Windows virtual-key codes; 0 for keys the layer does not know. Letters and
// digits are their upper-case characters, as in Windows.
unsigned virtual_key(SDL_Keycode k) {
    // SDL's letter codes are the lower-case characters: SDLK_c is 'a' + 2 and gives 'C'.
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    // SDL places keypad 0 after keypad 9, while Windows has it before 1, so it is handled apart in
    // the switch.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD1 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_KP_0:
            return VK_NUMPAD0;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        // Left and right keys share the general code, so the side is lost from here on.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDLK_KP_PLUS:
            return VK_ADD;
        case SDLK_KP_MINUS:
            return VK_SUBTRACT;
        case SDLK_KP_PERIOD:
            return VK_DECIMAL;
        case SDLK_KP_DIVIDE:
            return VK_DIVIDE;
        default:
            return 0;
    }
}

// Characters the keyboard produces without text input: the control characters Windows' key
// translation makes for Backspace, Tab, Enter and Escape (each the same number as its key).
unsigned char control_character(unsigned vk) {
    // Space is left out because it arrives as SDL_TEXTINPUT; listed here it would be typed twice.
    switch (vk) {
        case VK_BACK:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
            return static_cast<unsigned char>(vk);
        default:
            return 0;
    }
}

// The characters of Windows-1252's 0x80..0x9F (0: none).
constexpr unsigned short kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 characters of a UTF-8 text (others are dropped).
void text_characters(const char* utf8, std::deque<input_event>& q, POINT mouse) {
    const unsigned short* high = kHigh1252;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        unsigned cp = *p++;
        // The lead byte tells how many bytes follow. The loop below stops at the first byte that
        // does not continue the sequence, the closing zero included, so a cut-off sequence does
        // not read past the text.
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. The euro
        // sign E2 82 AC starts as 2, grows to 0x82 and then 0x20AC, which is entry 0 of the table
        // and so becomes 0x80.
        if (more) cp &= 0x3F >> more;
        while (more-- > 0 && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
        int ch = -1;
        // In these two ranges Windows-1252 and Unicode use the same numbers; the rest must be
        // searched for in the table.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) ch = static_cast<int>(cp);
        for (int i = 0; i < 32 && ch < 0; ++i)
            if (high[i] && high[i] == cp) ch = 0x80 + i;
        if (ch < 0) continue;
        input_event e;
        e.kind = input_kind::character;
        e.ch = static_cast<unsigned char>(ch);
        e.x = mouse.x;
        e.y = mouse.y;
        e.modifiers = sdl_modifiers();
        e.time = event_time();
        q.push_back(e);
    }
}

}  // namespace

std::string utf8_of_windows_1252(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // From 0xA0 up the byte is already the code point.
        unsigned cp = c >= 0x80 && c < 0xA0 ? kHigh1252[c - 0x80] : c;
        if (!cp) continue;  // no character there
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bytes are enough, as the largest code point in the table is 0x2122.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Asks SDL for the state at the time of the call, not at the time of the event, so events
// translated in one batch can carry a state newer than themselves.
unsigned sdl_modifiers() {
    unsigned m = 0;
    SDL_Keymod k = SDL_GetModState();
    if (k & KMOD_SHIFT) m |= input_shift;
    if (k & KMOD_CTRL) m |= input_control;
    if (k & KMOD_ALT) m |= input_alt;
    Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    if (b & SDL_BUTTON(SDL_BUTTON_LEFT)) m |= input_left_button;
    if (b & SDL_BUTTON(SDL_BUTTON_RIGHT)) m |= input_right_button;
    if (b & SDL_BUTTON(SDL_BUTTON_MIDDLE)) m |= input_middle_button;
    return m;
}

// Left is 0, right 1 and middle 2, unlike SDL's own order of left, middle, right.
int sdl_button(Uint8 button) {
    return button == SDL_BUTTON_RIGHT ? 1 : button == SDL_BUTTON_MIDDLE ? 2 : 0;
}

// True means the event is dealt with, even if nothing was queued, and the caller must not
// translate it further. False leaves it to the caller, with q unchanged.
bool translate_keyboard_event(const SDL_Event& ev, POINT mouse, std::deque<input_event>& q) {
    input_event e;
    e.time = event_time();
    e.x = mouse.x;
    e.y = mouse.y;
    switch (ev.type) {
        case SDL_MOUSEWHEEL: {
            // Only the vertical wheel scrolls: a sideways tilt has no y and must not scroll down.
            int y = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            if (y == 0) return true;
            e.kind = input_kind::wheel;
            // Only the direction counts: a y of 3 is one step of 1.
            e.delta = y > 0 ? 1 : -1;
            e.modifiers = sdl_modifiers();
            q.push_back(e);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            unsigned vk = virtual_key(ev.key.keysym.sym);
            // An unknown key is swallowed here; text it types still comes through SDL_TEXTINPUT.
            if (!vk) return true;
            e.kind = ev.type == SDL_KEYDOWN ? input_kind::key_down : input_kind::key_up;
            e.key = vk;
            e.repeat = ev.key.repeat != 0;
            e.modifiers = sdl_modifiers();
            q.push_back(e);
            // The character follows its key_down in the queue and shares its time, position and
            // modifiers. A held key repeats both.
            if (ev.type == SDL_KEYDOWN && control_character(vk)) {
                e.kind = input_kind::character;
                e.ch = control_character(vk);
                q.push_back(e);
            }
            return true;
        }
        case SDL_TEXTINPUT:
            text_characters(ev.text.text, q, mouse);
            return true;
        default:
            return false;
    }
}

// Between SDL_DROPBEGIN and SDL_DROPCOMPLETE the files only collect, and the end queues them as
// one event. A file that comes without a beginning makes a drop of its own. The result is true for
// every drop event, queued or not.
bool drop_gatherer::take(const SDL_Event& ev, std::deque<input_event>& q, locator locate) {
    switch (ev.type) {
        case SDL_DROPBEGIN:
            begun_ = true;
            files_.clear();
            return true;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
            if (ev.type == SDL_DROPFILE && ev.drop.file) files_.emplace_back(ev.drop.file);
            // SDL 2 leaves this string to the receiver, so it is freed for text as well, after the
            // path has been copied.
            SDL_free(ev.drop.file);
            if (begun_) return true;
            break;
        case SDL_DROPCOMPLETE:
            break;
        default:
            return false;
    }
    begun_ = false;
    // A drop of text alone ends here without an event.
    if (files_.empty()) return true;
    input_event e;
    e.kind = input_kind::drop_files;
    e.files = std::move(files_);
    // A moved-from vector has no promised content, so it is emptied for the next drop.
    files_.clear();
    e.time = event_time();
    e.modifiers = sdl_modifiers();
    POINT at{0, 0};
    // Without a locator, or when it finds no place, has_position is false and the 0, 0 stored
    // below is no real position.
    e.has_position = locate && locate(&at);
    e.x = at.x;
    e.y = at.y;
    q.push_back(e);
    return true;
}

// Forgets a half-gathered drop, so that its files cannot join one made in the next window.
void drop_gatherer::reset() {
    files_.clear();
    begun_ = false;
}

}  // namespace zivo
