// MessageBox: a modal box owned by a window, with a caption, text broken at line feeds and, where
// a line is too wide for the screen, at blanks (or inside a word without them, a long path), an
// icon (stop, question, exclamation, information) and a row of buttons. While it runs, the owner
// is disabled and the box's own loop keeps every window painted and the presenter polled. Enter
// chooses the default button, Escape the Cancel button (OK in an MB_OK box), Tab and the arrows
// move the default, a button's mnemonic letter chooses it. The box's class has CS_SAVEBITS: what
// it covers is put back when it goes.
#include <algorithm>
#include <cctype>

#include "dialog_internal.h"

namespace zivo {

namespace {
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonGap = 8;
// A wrapped text takes at most this share of the screen's width (numerator, denominator); only
// when it would then be taller than the screen does it take the whole width.
constexpr int kTextShare[2] = {5, 8};

struct Button {
    int id;
    const char* text;
};

struct BoxState {
    MessageBoxInfo info;
    std::vector<Button> buttons;
    std::vector<HWND> button_windows;
    int default_index = 0;
    int icon = -1;  // IDI number offset (1 hand, 2 question, 3 exclamation, 4 asterisk)
    std::vector<std::string> lines;
    RECT text_rect{0, 0, 0, 0};
    bool done = false;
    int result = 0;
};

std::vector<BoxState*> g_boxes;  // innermost last
WORD g_box_class = 0, g_button_class = 0;

BoxState* state_of_box(HWND box) {
    for (BoxState* s : g_boxes)
        if (s->info.box == box) return s;
    return nullptr;
}

std::vector<Button> buttons_for(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default:
            return {{IDOK, "OK"}};
    }
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            lines.emplace_back();
        } else if (c == '\r') {
            // "\r\n" and "\n\r" are one break; a lone "\r" is one too.
            bool pair =
                (i + 1 < text.size() && text[i + 1] == '\n') || (i > 0 && text[i - 1] == '\n');
            if (!pair) lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

// The width of a line of the box's text as it is drawn (no '&' prefixes).
int line_width(const std::string& line) {
    return text_width_with(system_font(), line);
}

// Breaks one line into pieces no wider than `width`: after the last word that fits, or, when a
// word alone is wider (a long path), after its last character that fits. The blanks at a break
// are left out.
void wrap_line(const std::string& line, int width, std::vector<std::string>* out) {
    size_t start = 0;
    for (;;) {
        std::string rest = line.substr(start);
        if (rest.empty() || line_width(rest) <= width) {
            out->push_back(rest);
            return;
        }
        // The longest start of `rest` that fits, at least one character.
        size_t fit = 1, too_long = rest.size();
        while (fit + 1 < too_long) {
            size_t mid = (fit + too_long) / 2;
            if (line_width(rest.substr(0, mid)) <= width)
                fit = mid;
            else
                too_long = mid;
        }
        size_t end = fit, next = fit;
        size_t blank = rest.rfind(' ', fit);  // a blank inside the part that fits, or just after
        if (blank != std::string::npos) {
            size_t word_end = blank;
            while (word_end > 0 && rest[word_end - 1] == ' ') --word_end;
            if (word_end > 0) {
                end = word_end;
                next = blank;
            }
        }
        while (next < rest.size() && rest[next] == ' ') ++next;
        out->push_back(rest.substr(0, end));
        start += next;
        if (start >= line.size()) return;
    }
}

void end_box(BoxState* s, int id) {
    if (s->done) return;
    s->done = true;
    s->result = id;
}

int cancel_id(const BoxState* s) {
    for (const Button& b : s->buttons)
        if (b.id == IDCANCEL) return IDCANCEL;
    if (s->buttons.size() == 1 && s->buttons[0].id == IDOK) return IDOK;
    return 0;
}

void set_default(BoxState* s, int index) {
    int n = static_cast<int>(s->buttons.size());
    s->default_index = ((index % n) + n) % n;
    for (HWND b : s->button_windows) InvalidateRect(b, nullptr, FALSE);
}

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = win(hwnd);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(hwnd);
            SetWindowWord(hwnd, 0, 1);
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == hwnd) {
                RECT r;
                GetClientRect(hwnd, &r);
                WORD inside = rect_contains(r, static_cast<short>(LOWORD(lparam)),
                                            static_cast<short>(HIWORD(lparam)));
                if (inside != GetWindowWord(hwnd, 0)) {
                    SetWindowWord(hwnd, 0, inside);
                    InvalidateRect(hwnd, nullptr, FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd) {
                ReleaseCapture();
                bool pressed = GetWindowWord(hwnd, 0) != 0;
                SetWindowWord(hwnd, 0, 0);
                InvalidateRect(hwnd, nullptr, FALSE);
                if (pressed) send(w->parent, WM_COMMAND, w->id, MAKELPARAM(hwnd, 0));
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            BoxState* s = state_of_box(w->parent);
            RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
            bool is_default = false;
            if (s)
                for (size_t i = 0; i < s->button_windows.size(); ++i)
                    if (s->button_windows[i] == hwnd)
                        is_default = static_cast<int>(i) == s->default_index;
            fill_rect(dc, r, sys_color(COLOR_WINDOWFRAME));
            RECT face = r;
            InflateRect(&face, is_default ? -2 : -1, is_default ? -2 : -1);
            draw_bevel(dc, face, GetWindowWord(hwnd, 0) != 0);
            draw_text_in(dc, w->text, face, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                         sys_color(COLOR_BTNTEXT));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

void paint_box(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    BoxState* s = state_of_box(hwnd);
    if (dc && s) {
        if (s->icon >= 0)
            DrawIcon(dc, kMargin, kMargin, LoadIcon(0, MAKEINTRESOURCE(32512 + s->icon)));
        int y = s->text_rect.top, h = text_height();
        for (const std::string& line : s->lines) {
            RECT r{s->text_rect.left, y, s->text_rect.right, y + h};
            draw_text_in(dc, line, r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX,
                         sys_color(COLOR_WINDOWTEXT));
            y += h;
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT box_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    BoxState* s = state_of_box(hwnd);
    switch (message) {
        case WM_PAINT:
            paint_box(hwnd);
            return 0;
        case WM_COMMAND:
            if (s) end_box(s, static_cast<int>(wparam));
            return 0;
        case WM_KEYDOWN:
            if (!s) return 0;
            switch (wparam) {
                case VK_RETURN:
                    end_box(s, s->buttons[static_cast<size_t>(s->default_index)].id);
                    break;
                case VK_ESCAPE:
                    if (cancel_id(s)) end_box(s, cancel_id(s));
                    break;
                case VK_TAB:
                    set_default(s, s->default_index + ((GetKeyState(VK_SHIFT) < 0) ? -1 : 1));
                    break;
                case VK_RIGHT:
                case VK_DOWN:
                    set_default(s, s->default_index + 1);
                    break;
                case VK_LEFT:
                case VK_UP:
                    set_default(s, s->default_index - 1);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_CHAR:
            if (s)
                for (const Button& b : s->buttons)
                    if (mnemonic_of(b.text) &&
                        mnemonic_of(b.text) == tolower(static_cast<int>(wparam)))
                        end_box(s, b.id);
            return 0;
        case WM_SYSCOMMAND:
            if ((wparam & 0xFFF0) == SC_CLOSE) {
                if (s && cancel_id(s)) end_box(s, cancel_id(s));
                return 0;
            }
            return DefWindowProc(hwnd, message, wparam, lparam);
        case WM_CLOSE:
            if (s && cancel_id(s)) end_box(s, cancel_id(s));
            return 0;
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

void register_classes() {
    if (g_box_class) return;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;  // what the box covers is put back when it goes
    wc.lpfnWndProc = box_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "#32770msgbox";
    g_box_class = register_layer_class(&wc);
    WNDCLASS bc{};
    bc.lpfnWndProc = button_proc;
    bc.cbWndExtra = 2;
    bc.hCursor = LoadCursor(0, IDC_ARROW);
    bc.lpszClassName = "#msgbutton";
    g_button_class = register_layer_class(&bc);
}

}  // namespace

const MessageBoxInfo* current_message_box() {
    return g_boxes.empty() ? nullptr : &g_boxes.back()->info;
}

std::vector<std::string> message_box_lines(const std::string& text, int width) {
    std::vector<std::string> lines;
    for (const std::string& line : split_lines(text)) wrap_line(line, std::max(width, 1), &lines);
    return lines;
}

}  // namespace zivo

using namespace zivo;

extern "C" int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ensure_user_init();
    register_classes();
    if (owner && !win(owner)) owner = 0;
    BoxState state;
    state.info.text = text ? text : "";
    state.info.caption = caption ? caption : "Error";
    state.info.type = type;
    state.buttons = buttons_for(type);
    int def = static_cast<int>((type & MB_DEFMASK) >> 8);
    state.default_index = std::min(def, static_cast<int>(state.buttons.size()) - 1);
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            state.icon = 1;
            break;
        case MB_ICONQUESTION:
            state.icon = 2;
            break;
        case MB_ICONEXCLAMATION:
            state.icon = 3;
            break;
        case MB_ICONASTERISK:
            state.icon = 4;
            break;
        default:
            state.icon = -1;
            break;
    }
    // Size: text block beside the icon, buttons centred under both; the whole box on the screen.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
    RECT screen = desktop()->rect;
    int line_h = text_height();
    int button_w = 0;
    for (const Button& b : state.buttons) button_w = std::max(button_w, text_width(b.text) + 24);
    button_w = std::max(button_w, 64);
    int button_h = line_h + 10;
    int n = static_cast<int>(state.buttons.size());
    int row_w = n * button_w + (n - 1) * kButtonGap;
    int icon_w = state.icon >= 0 ? kIconSize + kMargin : 0;
    int widest_text = screen.right - frame_w - 2 * kMargin - icon_w;
    int room_h = screen.bottom - frame_h - 3 * kMargin - button_h;
    state.lines = message_box_lines(
        state.info.text, std::min(widest_text, screen.right * kTextShare[0] / kTextShare[1]));
    if (line_h * static_cast<int>(state.lines.size()) > room_h)
        state.lines = message_box_lines(state.info.text, widest_text);
    // What is still too tall for the screen is left out rather than drawn past the box.
    size_t fitting = static_cast<size_t>(std::max(1, room_h / std::max(line_h, 1)));
    if (state.lines.size() > fitting) state.lines.resize(fitting);
    int text_w = 0;
    for (const std::string& l : state.lines) text_w = std::max(text_w, line_width(l));
    int text_h = line_h * static_cast<int>(state.lines.size());
    int client_w = std::max(icon_w + text_w, row_w) + 2 * kMargin;
    client_w = std::max(client_w, text_width(state.info.caption) + 48);
    client_w = std::min(client_w, std::max(screen.right - frame_w, icon_w + text_w + 2 * kMargin));
    int body_h = std::max(text_h, state.icon >= 0 ? kIconSize : 0);
    int client_h = kMargin + body_h + kMargin + button_h + kMargin;
    int width = client_w + frame_w, height = client_h + frame_h;
    RECT centre_on = owner && IsWindowVisible(owner) ? window_rect_on_screen(win(owner)) : screen;
    int x = (centre_on.left + centre_on.right - width) / 2;
    int y = (centre_on.top + centre_on.bottom - height) / 2;
    x = std::clamp(x, 0, std::max(0, screen.right - width));
    y = std::clamp(y, 0, std::max(0, screen.bottom - height));
    state.text_rect = RECT{kMargin + icon_w, kMargin + (body_h - text_h) / 2,
                           kMargin + icon_w + text_w + 4, kMargin + (body_h - text_h) / 2 + text_h};

    g_boxes.push_back(&state);
    HWND box = CreateWindowEx(WS_EX_DLGMODALFRAME, MAKEINTRESOURCE(g_box_class),
                              state.info.caption.c_str(), style, x, y, width, height, owner, 0, 0,
                              nullptr);
    if (!box) {
        g_boxes.pop_back();
        return 0;
    }
    state.info.box = box;
    int bx = (client_w - row_w) / 2, by = kMargin + body_h + kMargin;
    for (int i = 0; i < n; ++i) {
        HWND b = CreateWindow(
            MAKEINTRESOURCE(g_button_class), state.buttons[static_cast<size_t>(i)].text,
            WS_CHILD | WS_VISIBLE, bx + i * (button_w + kButtonGap), by, button_w, button_h, box,
            static_cast<HMENU>(state.buttons[static_cast<size_t>(i)].id), 0, nullptr);
        state.button_windows.push_back(b);
    }
    bool owner_was_enabled = owner && IsWindowEnabled(owner);
    if (owner_was_enabled) EnableWindow(owner, FALSE);
    ShowWindow(box, SW_SHOW);
    SetFocus(box);
    ++g_nesting;
    bool quit = false;
    int quit_code = 0;
    while (!state.done && IsWindow(box)) {
        MSG m;
        if (!fetch_message(&m, 0, 0, 0, true, true)) continue;
        if (m.message == WM_QUIT) {
            quit = true;
            quit_code = static_cast<int>(m.wParam);
            end_box(&state, cancel_id(&state) ? cancel_id(&state) : state.buttons[0].id);
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    --g_nesting;
    if (!state.done) state.result = cancel_id(&state);
    // The owner is enabled again before the box goes, so that it becomes active again.
    if (owner_was_enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(box)) DestroyWindow(box);
    g_boxes.erase(std::remove(g_boxes.begin(), g_boxes.end(), &state), g_boxes.end());
    if (quit) PostQuitMessage(quit_code);
    return state.result;
}
