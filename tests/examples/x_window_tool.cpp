// sketra_x_window_tool: what the screen tests and scripts/gallery do to one
// X window, safe against the window going away meanwhile.
//
//   sketra_x_window_tool search PID [TITLE]     viewable windows of process PID
//                                               (titled exactly TITLE), one a line
//   sketra_x_window_tool key WINDOW KEY...      press and release each key
//   sketra_x_window_tool keydown WINDOW KEY     press KEY (keyup releases it)
//   sketra_x_window_tool keyup WINDOW KEY
//   sketra_x_window_tool raise WINDOW           raise it above its siblings
//   sketra_x_window_tool grab WINDOW [X Y W H]  its picture (or a part) as a
//                                               binary PPM on standard output
//                                               (WINDOW "root": the screen)
//   sketra_x_window_tool held-keys              keys the X server holds down
//   sketra_x_window_tool release-keys           releases them, naming each
//
// KEY is an X key name (Escape, Left, a). Exit status 0 when done, 1 when the
// window is gone or not viewable (nothing is done then, and nothing waits),
// 2 on a bad command line or without a display.
//
// Keys go to the window itself as events sent to it (XSendEvent), never
// through the X server's keyboard (XTEST, as xdotool does when the window
// has the focus): a key pressed that way stays down on the server when the
// window that should see its release is gone, and the server's auto-repeat
// then sends it to whichever window has the focus next. Every request
// tolerates BadWindow: the window of a program that has just ended (or a
// window of another process met while searching) is skipped, not fatal.
// release-keys is the one use of XTEST (loaded at run time): it lets go of
// keys left down on the server by earlier runs.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Last: Xlib defines macros (Bool, Status, None) that other headers use as names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int DONE = 0;
constexpr int WINDOW_GONE = 1;
constexpr int BAD_USE = 2;
constexpr int SHOW_USAGE = -1;  // a bad command line: the usage, then BAD_USE

constexpr const char* USAGE =
    "usage: sketra_x_window_tool search PID [TITLE] | key WINDOW KEY... | keydown WINDOW KEY |\n"
    "       keyup WINDOW KEY | raise WINDOW | grab WINDOW [X Y W H] | held-keys | release-keys\n";

// The last X error, cleared by `checked`.
int g_x_error = Success;

int note_error(Display*, XErrorEvent* error) {
    g_x_error = error->error_code;
    return 0;
}

// Waits for the server to handle every request sent so far; true when none
// of them failed.
bool checked(Display* display) {
    XSync(display, False);
    const bool ok = g_x_error == Success;
    g_x_error = Success;
    return ok;
}

bool parse_window(Display* display, const char* text, Window* window) {
    if (std::strcmp(text, "root") == 0) {
        *window = DefaultRootWindow(display);
        return true;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || value == 0) return false;
    *window = value;
    return true;
}

bool viewable(Display* display, Window window, XWindowAttributes* attributes) {
    const Status got = XGetWindowAttributes(display, window, attributes);
    return checked(display) && got != 0 && attributes->map_state == IsViewable;
}

// ------------------------------------------------------------------ search

bool window_pid(Display* display, Window window, unsigned long* pid) {
    static const Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type,
                                       &format, &count, &after, &data);
    const bool ok =
        checked(display) && got == Success && data != nullptr && format == 32 && count == 1;
    if (ok) *pid = *reinterpret_cast<unsigned long*>(data);
    if (data != nullptr) XFree(data);
    return ok;
}

std::string window_title(Display* display, Window window) {
    static const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    const int got = XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type,
                                       &format, &count, &after, &data);
    if (checked(display) && got == Success && data != nullptr && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data != nullptr) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    checked(display);
    return title;
}

// Every window below `parent`, depth first; a window that goes away while
// it is looked at is left out with everything below it.
void collect(Display* display, Window parent, std::vector<Window>* out) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status got = XQueryTree(display, parent, &root, &up, &children, &count);
    if (!checked(display) || got == 0) return;
    std::vector<Window> below(children, children + count);
    if (children != nullptr) XFree(children);
    for (Window child : below) {
        out->push_back(child);
        collect(display, child, out);
    }
}

int search(Display* display, const char* pid_text, const char* title) {
    char* end = nullptr;
    const unsigned long wanted = std::strtoul(pid_text, &end, 10);
    if (end == pid_text || *end != '\0') return SHOW_USAGE;
    std::vector<Window> windows;
    collect(display, DefaultRootWindow(display), &windows);
    for (Window window : windows) {
        unsigned long pid = 0;
        XWindowAttributes attributes;
        if (!window_pid(display, window, &pid) || pid != wanted) continue;
        if (!viewable(display, window, &attributes)) continue;
        if (title != nullptr && window_title(display, window) != title) continue;
        std::printf("%lu\n", window);
    }
    return DONE;
}

// -------------------------------------------------------------------- keys

int send_key(Display* display, Window window, const char* name, bool press, bool release) {
    const KeySym symbol = XStringToKeysym(name);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) {
        std::fprintf(stderr, "sketra_x_window_tool: no key named '%s'\n", name);
        return BAD_USE;
    }
    XWindowAttributes attributes;
    if (!viewable(display, window, &attributes)) return WINDOW_GONE;
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = attributes.root;
    event.subwindow = None;
    event.time = CurrentTime;
    event.x = event.y = event.x_root = event.y_root = 1;
    event.same_screen = True;
    event.keycode = code;
    event.state = 0;
    if (press) {
        event.type = KeyPress;
        XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    }
    // The program may end on the press; a release it cannot get is no failure.
    if (!checked(display)) return WINDOW_GONE;
    if (release) {
        event.type = KeyRelease;
        XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
        checked(display);
    }
    return DONE;
}

// The keys the X server holds down, by key code.
std::vector<int> held_keys(Display* display) {
    char keys[32];
    XQueryKeymap(display, keys);
    std::vector<int> held;
    for (int code = 0; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8))) held.push_back(code);
    return held;
}

std::string key_name(Display* display, int code) {
    const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
    const char* name = symbol == NoSymbol ? nullptr : XKeysymToString(symbol);
    return name != nullptr ? name : "key code " + std::to_string(code);
}

int print_held_keys(Display* display) {
    for (int code : held_keys(display)) std::printf("%s\n", key_name(display, code).c_str());
    return DONE;
}

int release_keys(Display* display) {
    const std::vector<int> held = held_keys(display);
    if (held.empty()) return DONE;
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
    auto fake_key =
        xtst != nullptr ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (fake_key == nullptr) {
        std::fputs("sketra_x_window_tool: XTEST (libXtst.so.6) is missing; keys stay down\n",
                   stderr);
        return BAD_USE;
    }
    for (int code : held) {
        fake_key(display, static_cast<unsigned int>(code), False, CurrentTime);
        std::printf("released %s\n", key_name(display, code).c_str());
    }
    checked(display);
    return DONE;
}

// ------------------------------------------------------------ raise, grab

int raise(Display* display, Window window) {
    XRaiseWindow(display, window);
    return checked(display) ? DONE : WINDOW_GONE;
}

// One colour channel of a pixel, scaled to 0..255 from its mask.
unsigned channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

int grab(Display* display, Window window, int argc, char** argv) {
    XWindowAttributes attributes;
    if (!viewable(display, window, &attributes)) return WINDOW_GONE;
    int x = 0, y = 0, width = attributes.width, height = attributes.height;
    if (argc == 4) {
        x = std::atoi(argv[0]);
        y = std::atoi(argv[1]);
        width = std::atoi(argv[2]);
        height = std::atoi(argv[3]);
    }
    if (width <= 0 || height <= 0) return SHOW_USAGE;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!checked(display) || image == nullptr) {
        if (image != nullptr) XDestroyImage(image);
        return WINDOW_GONE;
    }
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            rgb.push_back(static_cast<unsigned char>(channel(pixel, image->red_mask)));
            rgb.push_back(static_cast<unsigned char>(channel(pixel, image->green_mask)));
            rgb.push_back(static_cast<unsigned char>(channel(pixel, image->blue_mask)));
        }
    XDestroyImage(image);
    std::printf("P6\n%d %d\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), stdout);
    return std::fflush(stdout) == 0 ? DONE : BAD_USE;
}

int run(Display* display, int argc, char** argv) {
    const std::string command = argv[1];
    if (command == "held-keys" && argc == 2) return print_held_keys(display);
    if (command == "release-keys" && argc == 2) return release_keys(display);
    if (command == "search" && (argc == 3 || argc == 4))
        return search(display, argv[2], argc == 4 ? argv[3] : nullptr);
    Window window = 0;
    if (argc < 3 || !parse_window(display, argv[2], &window)) return SHOW_USAGE;
    if (command == "raise" && argc == 3) return raise(display, window);
    if (command == "grab" && (argc == 3 || argc == 7))
        return grab(display, window, argc - 3, argv + 3);
    if (command == "key" && argc >= 4) {
        for (int k = 3; k < argc; ++k) {
            const int status = send_key(display, window, argv[k], true, true);
            if (status != DONE) return status;
        }
        return DONE;
    }
    if (command == "keydown" && argc == 4) return send_key(display, window, argv[3], true, false);
    if (command == "keyup" && argc == 4) return send_key(display, window, argv[3], false, true);
    return SHOW_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return BAD_USE;
    }
    XSetErrorHandler(note_error);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("sketra_x_window_tool: cannot open the display (is DISPLAY set?)\n", stderr);
        return BAD_USE;
    }
    const int status = run(display, argc, argv);
    XCloseDisplay(display);
    if (status != SHOW_USAGE) return status;
    std::fputs(USAGE, stderr);
    return BAD_USE;
}
