// The compiled module `sketra._core`: the library's public calls under their
// C names without the g_ prefix (sketra.def_scale_2D, sketra.cls, ...),
// constants without G_ (sketra.VIRIDIS, sketra.KEY_ESCAPE). The package
// `sketra` (python/sketra/) exports all of it and adds the figure layer,
// which draws through these calls and the canvas block below.
//
// Owns the host side of the messages: the Python callback set with
// set_message_handler, the Python exception a message raised during a call
// (kept until the call returns), and the warning categories. Calls the
// public API (sketra.h) and three host hooks of the internal header: the
// default message handler, the misuse escape and the kept presented frame.
//
// Under the hood: every bound call runs through `guarded`, which refuses
// calls that need a window before init, and after the C call raises what a
// message raised (a warnings filter set to "error", a failing callback).
// Messages go to warnings.warn (SketraWarning, SketraInfo) or the callback.
// Misuse the library finds before changing anything (drawing without a
// scale, a bad scale id, an empty 3D frame box, a sphere marker in 2D)
// unwinds to Python as sketra.MisuseError through the misuse escape instead
// of ending the process, and so does a start-up that cannot make its window
// or context (RuntimeError); the other fatal endings (a full triangle
// buffer, exhausted memory) print the library's text (or give it to the
// callback) and end the process as in C, Python's streams flushed first.
// Once the library has started, calls that need it are refused with
// RuntimeError on any thread but the one that called init: the GL context
// is current on that thread only.
// Arrays are taken as C-contiguous float64 (float32 for fields, uint8 for
// pictures), without a copy when they already are; their shapes are checked
// before anything is drawn. The GIL is held during calls (released while
// sleep waits), so messages reach Python on the calling thread.
//
// Families are bound in one block each (bind_lifecycle, bind_scales, ...);
// a new family adds its block and one line in the module definition.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "sketra_internal.h"

namespace py = pybind11;

namespace {

// ============================================================ call guard

struct MisuseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr const char* MSG_NOT_STARTED =
    "sketra: call sketra.init (or sketra.init_core) before this call";
constexpr const char* MSG_NO_FRAME_KEPT =
    "sketra: no presented frame is kept; call sketra.keep_frames(True) (or init with "
    "keep_frames=True) and then sketra.finish";

// The Python exception a message raised during the current call: the first
// one, raised when the call returns.
PyObject* pending_type = nullptr;
// The three pointers own their references and are filled and emptied together. The type alone
// tells whether an exception is waiting, because Python may leave the value or the traceback null
// even when there is an error.
PyObject* pending_value = nullptr;
PyObject* pending_traceback = nullptr;

// Moves the exception out of pybind11's wrapper into the pending slot. restore() puts it into
// Python's error indicator and PyErr_Fetch takes it out again with its references, so the
// indicator is clear when the library goes on. Later messages of the same call can then run Python
// code without an error already set. The caller must hold the GIL.
void keep_pending(py::error_already_set& error) {
    if (pending_type != nullptr) return;  // the first one is raised; later ones dropped
    error.restore();
    PyErr_Fetch(&pending_type, &pending_value, &pending_traceback);
}

// Forgets the waiting exception and gives its references back. Py_XDECREF accepts null, so the
// call is harmless when nothing waits. The pointers must be cleared as well, since raise_pending
// and keep_pending judge by pending_type alone.
void drop_pending() {
    Py_XDECREF(pending_type);
    Py_XDECREF(pending_value);
    Py_XDECREF(pending_traceback);
    pending_type = pending_value = pending_traceback = nullptr;
}

// Turns the waiting exception into a C++ one that pybind11 hands to Python; does nothing when none
// waits.
void raise_pending() {
    if (pending_type == nullptr) return;
    // PyErr_Restore takes over the three references, so the pointers are only set to null
    // afterwards. Calling drop_pending here would release them a second time. The
    // error_already_set constructor then picks the error up from the indicator, which is why the
    // restore must come before the throw.
    PyErr_Restore(pending_type, pending_value, pending_traceback);
    pending_type = pending_value = pending_traceback = nullptr;
    throw py::error_already_set();
}

constexpr const char* MSG_OTHER_THREAD =
    "sketra: this call came from another thread; every call belongs to the thread that "
    "called sketra.init (or made the first figure)";

// The thread that called init: the GL context and SDL belong to it.
std::thread::id library_thread;

// While no window exists the test passes on any thread, because no thread owns the library yet.
// Calls bound with def_free that touch the library's thread-bound parts call this themselves, as
// quit does.
void require_library_thread() {
    if (g_window != nullptr && std::this_thread::get_id() != library_thread)
        throw std::runtime_error(MSG_OTHER_THREAD);
}

// The thread test comes first. Without a window it lets the call through and the second test
// answers with the not-started text; with a window, a foreign thread is told about the thread.
void require_window() {
    require_library_thread();
    if (g_window == nullptr) throw std::runtime_error(MSG_NOT_STARTED);
}

// Wraps a C call (or a captureless lambda) for Python: the window and thread
// checks when the call draws or reads GL state, then the exception a
// message raised during it.
template <typename R, typename... A>
auto guarded(R (*call)(A...), bool needs_window) {
    // The lambda spells out A... and R, so pybind11 reads the Python argument and result types
    // from its signature just as it would from the C function. It captures a function pointer and
    // a flag by value, so nothing it uses can go out of scope while the module lives.
    return [call, needs_window](A... args) -> R {
        // Stands before the try block: a refused call never reaches the library, so no message of
        // it can be waiting.
        if (needs_window) require_window();
        try {
            // A void result cannot be stored in a variable, so the two cases are split at compile
            // time. In both, raise_pending runs after the library call has returned.
            if constexpr (std::is_void_v<R>) {
                call(std::forward<A>(args)...);
                raise_pending();
            } else {
                // The result is held while the pending exception is looked for, and is discarded
                // if there is one. The library call has already had its full effect by then: a
                // warning turned into an error reports the call but does not undo it.
                R result = call(std::forward<A>(args)...);
                raise_pending();
                return result;
            }
        } catch (const MisuseError&) {
            // The misuse is the exception Python sees, so a warning kept earlier in the same call
            // is thrown away. Left in place, it would come out of the next guarded call, which has
            // nothing to do with it.
            drop_pending();
            throw;
        }
    };
}

// Binds a call that needs a started library (def) or none (def_free).
template <typename F, typename... Extra>
void def(py::module_& m, const char* name, F call, const char* doc, const Extra&... extra) {
    // The unary plus turns a captureless lambda into a plain function pointer, from which guarded
    // can deduce R and A; on a function's address it changes nothing. A lambda with captures has
    // no such conversion and fails to compile here. The extras, such as py::arg names and
    // defaults, pass through to pybind11.
    m.def(name, guarded(+call, true), doc, extra...);
}
// For calls that may come before init. Messages and misuse are still handled by guarded; what
// falls away is the window and thread test, so a lambda that needs part of it has to make it
// itself.
template <typename F, typename... Extra>
void def_free(py::module_& m, const char* name, F call, const char* doc, const Extra&... extra) {
    m.def(name, guarded(+call, false), doc, extra...);
}

// ================================================================ arrays

// The address of the data the last array argument was read from; lets the
// tests show that contiguous arrays of the right type are read in place.
const void* last_array_data = nullptr;

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;
using ByteArray = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>;

// Becomes a ValueError in Python. Being marked noreturn, it can end a check without a return after
// it, and the lines below such a check may rely on what was checked.
[[noreturn]] void shape_error(const std::string& what) { throw py::value_error("sketra: " + what); }

// Writes a shape as Python prints the tuple, so the message matches what the user sees in numpy:
// one dimension of 3 gives "(3,)" with its comma, 2 by 3 gives "(2, 3)", and a zero-dimensional
// array gives "()".
std::string shape_of(const py::array& a) {
    std::string s = "(";
    for (py::ssize_t d = 0; d < a.ndim(); ++d) {
        if (d > 0) s += ", ";
        s += std::to_string(a.shape(d));
    }
    return s + (a.ndim() == 1 ? ",)" : ")");
}

// Returns a pointer into the array, which stays valid only as long as the array object does. For
// an argument of a bound call that is the whole call, since pybind11 holds the array, converted or
// not, until the call returns. The c_style flag makes the elements contiguous, so the pointer and
// shape(0) describe the data completely. An empty array passes.
template <typename T>
const T* data_1D(const py::array_t<T, py::array::c_style | py::array::forcecast>& a,
                 const char* name) {
    if (a.ndim() != 1)
        shape_error(std::string(name) + " must be one-dimensional, not of shape " + shape_of(a));
    last_array_data = a.data();
    return a.data();
}

// A field of ny rows of nx cells: shape (ny, nx), row j holding y index j.
template <typename T>
const T* data_2D(const py::array_t<T, py::array::c_style | py::array::forcecast>& a,
                 const char* name, int min_side) {
    // The number of dimensions is tested first, because the tests below ask for shape(0) and
    // shape(1), which a one-dimensional array does not have.
    if (a.ndim() != 2)
        shape_error(std::string(name) + " must be two-dimensional (ny, nx), not of shape " +
                    shape_of(a));
    // Callers ask for 1 where single cells are drawn, as in an image, and for 2 where neighbouring
    // samples are joined, as in surfaces, contours and vector fields.
    if (a.shape(0) < min_side || a.shape(1) < min_side)
        shape_error(std::string(name) + " needs at least " + std::to_string(min_side) +
                    " cells each way, not shape " + shape_of(a));
    // The library takes the sides as int. This test is what lets side() narrow them later without
    // losing digits.
    if (a.shape(0) > INT32_MAX || a.shape(1) > INT32_MAX)
        shape_error(std::string(name) + " is too large");
    last_array_data = a.data();
    return a.data();
}

// Axis 1 is the number of columns (nx) and axis 0 the number of rows (ny). The C calls take nx
// first, so callers pass side(a, 1) before side(a, 0): an array of shape (2, 3) goes out as nx =
// 3, ny = 2. Swapping them would still compile and would read the rows at the wrong stride.
int side(const py::array& a, int axis) { return static_cast<int>(a.shape(axis)); }

// ============================================================== messages

struct StartFailure : std::runtime_error {
    // The text is copied into the exception, so it does not matter how long the library keeps its
    // own message. As a std::runtime_error it reaches Python as RuntimeError without being
    // registered.
    explicit StartFailure(const char* message)
        : std::runtime_error(std::string("sketra.init: the window cannot be made: ") + message) {}
};
bool starting_up = false;  // during init: a fatal message raises StartFailure

// Both categories are created in bind_messages and these references are held from then on, so
// host_handler can use them whenever a message comes.
PyObject* warning_category = nullptr;  // sketra.SketraWarning
PyObject* info_category = nullptr;     // sketra.SketraInfo
// Held through a pointer, so no destructor of a static object runs when the process ends, at a
// time when Python may already be gone. Null means that messages go to warnings.warn. The object
// is deleted when the handler is replaced and in at_python_exit.
py::object* message_callback = nullptr;
bool python_ending = false;  // set by Python's atexit: no Python from here on

// Flushes sys.stdout and sys.stderr without disturbing the caller's error state. The GIL must be
// held.
void flush_python_streams() {
    PyObject* type;
    PyObject* value;
    PyObject* traceback;
    // An exception may be in flight when this runs. Python code must not be called with the error
    // indicator set, so the error is put aside here and put back after the loop.
    PyErr_Fetch(&type, &value, &traceback);
    for (const char* name : {"stdout", "stderr"}) {
        PyObject* stream = PySys_GetObject(name);  // borrowed
        // The stream is missing when a program deleted it and None when Python runs without a
        // console; in both cases there is nothing to flush.
        if (stream == nullptr || stream == Py_None) continue;
        PyObject* result = PyObject_CallMethod(stream, "flush", nullptr);
        // A flush that fails, for example on a closed stream, is ignored. Its error must be
        // cleared so that the next stream's flush starts with a clean indicator.
        if (result == nullptr) PyErr_Clear();
        Py_XDECREF(result);
    }
    PyErr_Restore(type, value, traceback);
}

// The library's handler while the module is loaded.
void host_handler(int level, const char* message, void*) {
    // A start-up that cannot make its window or context leaves Python
    // running: the ending becomes an exception of the init call.
    if (level == G_MESSAGE_FATAL && starting_up) throw StartFailure(message);
    // Once Python is ending, neither the callback nor the warnings module can be used, so the
    // message goes to the library's own handler.
    if (python_ending || !Py_IsInitialized()) {
        sketra::default_message_handler(level, message, nullptr);
        return;
    }
    // A message can come while sleep has released the GIL, so it is taken here before Python is
    // touched. When this thread holds it already, the acquire simply nests.
    py::gil_scoped_acquire gil;
    if (level == G_MESSAGE_FATAL) {
        // The process ends after this: the callback may look, or the
        // library's own text is written; Python's buffered output first.
        flush_python_streams();
        if (message_callback != nullptr) {
            try {
                (*message_callback)(level, message);
            } catch (py::error_already_set& error) {
                // The process is about to end, so an exception from the callback has no call left
                // to return through. It is reported through Python's hook for unraisable
                // exceptions instead.
                error.discard_as_unraisable("sketra message callback");
            }
        } else {
            sketra::default_message_handler(level, message, nullptr);
        }
        // Flushed a second time because the callback may have printed something.
        // std::fflush(nullptr) then does the same for the open C output streams.
        flush_python_streams();
        std::fflush(nullptr);
        return;
    }
    // For messages that do not end the process, Python exceptions stop here and are kept. The
    // library call runs to its end without being unwound halfway, and guarded raises the kept
    // exception afterwards.
    try {
        if (message_callback != nullptr) {
            (*message_callback)(level, message);
        } else {
            // Any level other than G_MESSAGE_INFO takes the warning category here. SketraInfo
            // derives from SketraWarning, so a filter on SketraWarning covers both, while one on
            // SketraInfo leaves real warnings alone.
            PyObject* category = level == G_MESSAGE_INFO ? info_category : warning_category;
            // Stack level 1 names the Python line that is running, which is the line that made the
            // library call. A non-zero result means that a filter turned the warning into an
            // exception; it sits in the error indicator, and error_already_set takes it from there
            // for the catch below.
            if (PyErr_WarnEx(category, message, 1) != 0) throw py::error_already_set();
        }
    } catch (py::error_already_set& error) {
        keep_pending(error);
    }
}

// Called by the library in place of ending the process. The throw unwinds through the library's
// own frames up to guarded, which drops a waiting warning and passes the exception on to pybind11.
[[noreturn]] void escape_misuse(const char* message) { throw MisuseError(message); }

// A C exit inside a call (g_quit on Escape, a fatal ending) skips Python's
// own end: its buffered output is written here.
void flush_at_exit() {
    // On a normal end of Python, at_python_exit has run before and set python_ending, so nothing
    // is done here. The work below is for an exit() reached from inside a library call.
    if (python_ending || !Py_IsInitialized()) return;
    // The exit may come from inside sleep, which runs with the GIL released, so the GIL is taken
    // before the streams are touched.
    PyGILState_STATE state = PyGILState_Ensure();
    flush_python_streams();
    PyGILState_Release(state);
}

// Cuts the ties between the library and Python while the interpreter still works. The two hooks
// are taken out first, so a later message no longer enters this module. Then the Python objects
// held here are released, which has to happen before the interpreter is gone. The flag set last
// makes flush_at_exit and host_handler keep away from Python.
void at_python_exit() {
    g_message_handler(nullptr, nullptr);
    sketra::set_misuse_escape(nullptr);
    if (message_callback != nullptr) {
        delete message_callback;
        message_callback = nullptr;
    }
    drop_pending();
    python_ending = true;
}

// Sets up the exception classes, then installs the hooks. The categories must exist before
// host_handler is installed, since it passes them to PyErr_WarnEx.
void bind_messages(py::module_& m) {
    warning_category = PyErr_NewExceptionWithDoc(
        "sketra.SketraWarning", "A message of the SKETRA library.", PyExc_UserWarning, nullptr);
    // Passing warning_category as the base makes SketraInfo a kind of SketraWarning. That category
    // derives in turn from UserWarning, so the usual warning filters apply to both.
    info_category = PyErr_NewExceptionWithDoc(
        "sketra.SketraInfo", "A report of the SKETRA library that is not about a fault.",
        warning_category, nullptr);
    // A failed creation returns null with the Python error set. Throwing here makes the import
    // fail with that error.
    if (warning_category == nullptr || info_category == nullptr) throw py::error_already_set();
    m.attr("SketraWarning") = py::handle(warning_category);
    m.attr("SketraInfo") = py::handle(info_category);
    // Registers the translation from the C++ type to a Python class derived from RuntimeError, so
    // code that catches RuntimeError catches misuse too.
    py::register_exception<MisuseError>(m, "MisuseError", PyExc_RuntimeError);

    m.attr("MESSAGE_INFO") = static_cast<int>(G_MESSAGE_INFO);
    m.attr("MESSAGE_WARNING") = static_cast<int>(G_MESSAGE_WARNING);
    m.attr("MESSAGE_FATAL") = static_cast<int>(G_MESSAGE_FATAL);

    // Bound with m.def directly, without guarded: it changes this module's state and makes no
    // library call, so it works before init and on any thread that holds the GIL.
    m.def(
        "set_message_handler",
        [](py::object callback) {
            if (!callback.is_none() && !PyCallable_Check(callback.ptr()))
                throw py::type_error("sketra.set_message_handler: a callable or None");
            // Deleting null is allowed, so the first call needs no special case. None is stored as
            // a null pointer, which is the test host_handler makes, and not as a Python None
            // object, which it would try to call.
            delete message_callback;
            message_callback = callback.is_none() ? nullptr : new py::object(callback);
        },
        "Every library message goes to callback(level, text) instead of warnings.warn; "
        "None puts warnings back. Fatal messages come just before the process ends.",
        py::arg("callback"));

    // The handler and the misuse escape are installed at import, so messages that come before init
    // already reach Python. Two exit hooks are needed: std::atexit covers a C exit that skips
    // Python's own end, and Python's atexit module runs at_python_exit while the interpreter is
    // still whole.
    g_message_handler(host_handler, nullptr);
    sketra::set_misuse_escape(escape_misuse);
    std::atexit(flush_at_exit);
    py::module_::import("atexit").attr("register")(py::cpp_function(at_python_exit));
}

// ============================================================ lifecycle

constexpr const char* HEADLESS_VARIABLE = "SKETRA_HEADLESS";

// Has to run before the library starts. A false flag changes nothing: with headless=False, a
// SKETRA_HEADLESS variable already set in the shell still counts, and keep_frames=False does not
// switch off an earlier keep_frames(True).
void start(bool headless, bool keep_frames) {
    if (headless) setenv(HEADLESS_VARIABLE, "1", 1);
    if (keep_frames) sketra::keep_presented_frame(true);
}

// Runs the library's start-up on this thread, which from then on owns it.
template <typename OPEN>
void open_library(OPEN open) {
    // The owner is recorded only while there is no window. A second init from another thread
    // therefore keeps the old owner and is refused by the next line. The id is set before open()
    // runs, so that once the window exists during start-up, calls made from this thread pass the
    // thread test.
    if (g_window == nullptr) library_thread = std::this_thread::get_id();
    require_library_thread();
    // Only while this is true does host_handler turn a fatal message into StartFailure. It is
    // reset on both ways out; left on after a failed start, it would make a later, unrelated fatal
    // message look like a failed window.
    starting_up = true;
    try {
        open();
    } catch (...) {
        starting_up = false;
        throw;
    }
    starting_up = false;
}

// Returns a copy, so the array stays as it is when the next frame replaces the kept one. Needs no
// window test: without a kept frame the library's pointer is null and the caller is told how to
// turn keeping on.
py::array_t<uint8_t> frame_pixels() {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = sketra::presented_frame(&width, &height);
    if (pixels == nullptr) throw std::runtime_error(MSG_NO_FRAME_KEPT);
    py::array_t<uint8_t> out({height, width, 4});
    uint8_t* to = out.mutable_data();
    const size_t row = static_cast<size_t>(width) * 4;
    // The kept frame has its bottom row first, the array its top row first, so the rows are copied
    // in reverse. With height 3, output rows 0, 1 and 2 take source rows 2, 1 and 0. Each row is
    // width * 4 bytes, RGBA without padding.
    for (int y = 0; y < height; ++y)
        std::memcpy(to + row * y, pixels + row * (height - 1 - y), row);
    return out;
}

void bind_lifecycle(py::module_& m) {
    def_free(m, "enable_highdpi", &g_enable_highdpi,
             "Asks for a high-density drawable (before init).");
    def_free(m, "set_antialiasing", &g_set_antialiasing,
             "Multisampling level 0..4 (2^level samples), before init.", py::arg("level"));
    // Bound with def_free, because this is the call that makes the window. The smoothing is
    // switched on after open_library, when the start-up has succeeded.
    def_free(
        m, "init",
        [](const char* title, int width, int height, bool headless, bool keep_frames) {
            start(headless, keep_frames);
            open_library([&] { g_init(title, width, height); });
            g_smooth_edges(1);  // figures from Python are smoothed unless asked otherwise
        },
        "Opens the window and its OpenGL context. headless=True (or SKETRA_HEADLESS=1) draws "
        "offscreen; keep_frames=True keeps each presented frame for frame_pixels.",
        py::arg("title") = "SKETRA", py::arg("width") = 800, py::arg("height") = 600, py::kw_only(),
        py::arg("headless") = false, py::arg("keep_frames") = false);
    // The buffer sizes are checked only with transparency on. The check stands before start(), so
    // a refused call leaves the environment variable and the frame keeping untouched.
    def_free(
        m, "init_core",
        [](const char* title, int width, int height, int x, int y, int transparent, float r,
           float g, float b, int temporary_triangle_buffer_size, int triangle_buffer_size,
           bool headless, bool keep_frames) {
            // A capacity the library would replace by the default is a bad
            // argument here.
            for (int size : {temporary_triangle_buffer_size, triangle_buffer_size})
                if (transparent != 0 && (size < 0 || size > G_MAX_TRIANGLE_BUFFER_SIZE))
                    throw py::value_error(
                        "sketra.init_core: the triangle buffer sizes are 0 (the default) .. " +
                        std::to_string(G_MAX_TRIANGLE_BUFFER_SIZE));
            start(headless, keep_frames);
            open_library([&] {
                g_init_core(title, width, height, x, y, transparent, r, g, b,
                            temporary_triangle_buffer_size, triangle_buffer_size);
            });
            g_smooth_edges(1);
        },
        "init with the window position, transparency, background and triangle buffer sizes "
        "(title None: a hidden window).",
        py::arg("title").none(true), py::arg("width"), py::arg("height"), py::arg("x"),
        py::arg("y"), py::arg("transparent"), py::arg("r"), py::arg("g"), py::arg("b"),
        py::arg("temporary_triangle_buffer_size") = 0, py::arg("triangle_buffer_size") = 0,
        py::kw_only(), py::arg("headless") = false, py::arg("keep_frames") = false);
    def(m, "scr_color", &g_scr_color, "The background colour g_cls clears to.", py::arg("r"),
        py::arg("g"), py::arg("b"));
    def(m, "cls", &g_cls, "Clears the whole drawable.");
    def(m, "finish", &g_finish, "Draws what is pending, presents the frame and polls events.");
    def(m, "swap_buffers", &g_swap_buffers, "Presents the back buffer (finish does this).");
    def(m, "update_drawable_size", &g_update_drawable_size,
        "Reads the drawable size and screen scale factor again (the event pump does this).");
    def(m, "poll_events", &g_poll_events, "Advances the key states and handles pending events.");
    def(
        m, "sleep",
        [](double seconds) {
            // Other Python threads may run during the wait. The release ends with the lambda, so
            // guarded holds the GIL again when it raises what a message left behind; host_handler
            // takes the GIL for itself in between.
            py::gil_scoped_release release;
            g_sleep(seconds);
        },
        "Waits, handling resizes and quit requests; negative waits for a key or button release.",
        py::arg("seconds"));
    // Works without a window too, hence def_free with the thread test made by hand; that test
    // refuses a foreign thread once the window exists. Python's streams are flushed first because
    // g_quit ends the process from C.
    def_free(
        m, "quit",
        [] {
            require_library_thread();
            flush_python_streams();
            g_quit();
        },
        "Ends the process with status 0 (a movie is finished first).");
    def_free(
        m, "keep_frames", [](bool keep) { sketra::keep_presented_frame(keep); },
        "While on, finish keeps the presented frame for frame_pixels (off by default).",
        py::arg("keep") = true);
    def_free(m, "frame_pixels", &frame_pixels,
             "The frame finish presented last, uint8 (height, width, 4) RGBA, row 0 at the top.");
}

// ================================================================ input

constexpr struct {
    // Each name becomes a module constant with KEY_ in front, so the entry for code 27 appears as
    // sketra.KEY_ESCAPE. Codes 1 to 3 are mouse buttons and share the number range with the keys.
    const char* name;
    int code;
} KEY_CODES[] = {
    {"LEFT_CLICK", 1},  {"MIDDLE_CLICK", 2}, {"RIGHT_CLICK", 3},  {"PAGE_UP", 4},
    {"PAGE_DOWN", 5},   {"HOME", 6},         {"END", 7},          {"BACK_SPACE", 8},
    {"TAB", 9},         {"INSERT", 11},      {"ENTER", 13},       {"ESCAPE", 27},
    {"LEFT_ARROW", 28}, {"UP_ARROW", 29},    {"RIGHT_ARROW", 30}, {"DOWN_ARROW", 31},
    {"SPACE", 32},      {"DELETE", 127},
};
// The function keys have consecutive codes: F1 is 14 and F12 is 14 + 11 = 25, which fits between
// ENTER (13) and ESCAPE (27).
constexpr int KEY_F1 = 14;
constexpr int FUNCTION_KEYS = 12;

// Guards the lookup in g_key_code_string, which is indexed with the key directly; a negative or
// too large code would read outside the table.
bool valid_key(int key) { return key >= 0 && key < G_KEY_CODE_COUNT; }

void bind_input(py::module_& m) {
    // export_values also puts the four names into the module itself, so sketra.DOWN works as well
    // as sketra.INPUT_STATE.DOWN. py::arithmetic adds the integer operators and comparisons to the
    // enum.
    py::enum_<G_INPUT_STATE>(m, "INPUT_STATE", py::arithmetic())
        .value("NONE", G_NONE)
        .value("DOWN", G_DOWN)
        .value("UP", G_UP)
        .value("HOLD", G_HOLD)
        .export_values();
    for (const auto& key : KEY_CODES) m.attr((std::string("KEY_") + key.name).c_str()) = key.code;
    for (int f = 0; f < FUNCTION_KEYS; ++f)
        m.attr(("KEY_F" + std::to_string(f + 1)).c_str()) = KEY_F1 + f;
    // Letters and digits are the codes their keys give: 'a'..'z', '0'..'9'.
    for (char c = 'a'; c <= 'z'; ++c)
        m.attr((std::string("KEY_") + static_cast<char>(c - 'a' + 'A')).c_str()) = int{c};
    // int{c} stores the character's number, so KEY_0 is 48 and, in the loop above, KEY_A is 97,
    // the code of the small letter. A bare char would reach Python as a one-character string and
    // compare equal to no key code.
    for (char c = '0'; c <= '9'; ++c) m.attr((std::string("KEY_") + c).c_str()) = int{c};
    m.attr("KEY_CODE_COUNT") = G_KEY_CODE_COUNT;

    def(m, "key_state", &g_key_state, "The state of key code `key` at the last poll.",
        py::arg("key"));
    // The C call hands the position back through pointers, which Python has no counterpart for, so
    // state and position are returned as one tuple. x and y start at 0, so they hold a defined
    // value even if the call does not write them.
    def(
        m, "input_state",
        [](int key) {
            int x = 0;
            int y = 0;
            const G_INPUT_STATE state = g_input_state(key, &x, &y);
            return py::make_tuple(state, x, y);
        },
        "(state, x, y): the key's state and, for mouse keys, the click position.", py::arg("key"));
    // Only reads a table of names, so it needs no window. An invalid code raises ValueError before
    // the table is touched.
    def_free(
        m, "key_code_string",
        [](int key) {
            if (!valid_key(key))
                throw py::value_error("sketra.key_code_string: key codes are 0..127");
            return std::string(g_key_code_string[key]);
        },
        "The name of key code `key` (\"Escape\", \"A\", ...).", py::arg("key"));
    def(
        m, "mouse_position",
        [] {
            int x = 0;
            int y = 0;
            g_mouse_position(&x, &y);
            return py::make_tuple(x, y);
        },
        "(x, y): the pointer's last known position in window units.");
    def(m, "keyboard_func", &g_keyboard_func,
        "Records a key event as the event pump does (state DOWN or UP).", py::arg("key"),
        py::arg("state"));
    def(m, "mouse_func", &g_mouse_func,
        "Records a mouse-button event at SDL point (x, y) as the event pump does.", py::arg("key"),
        py::arg("state"), py::arg("x"), py::arg("y"));
    def(m, "mouse_wheel", &g_mouse_wheel, "Wheel steps the last poll received (away: positive).");
    def(m, "mouse_clicks", &g_mouse_clicks, "Click count of the last press of mouse key 1..3.",
        py::arg("key"));
}

// =============================================================== scales

void bind_scales(py::module_& m) {
    m.attr("SCALE_COUNT") = G_SCALE_COUNT;
    def(m, "def_scale_2D", &g_def_scale_2D,
        "Scale `id`: data box x_0..x_1, y_0..y_1 on the window rectangle (x_pos, y_pos, width, "
        "height).",
        py::arg("id"), py::arg("x_0"), py::arg("x_1"), py::arg("y_0"), py::arg("y_1"),
        py::arg("x_pos"), py::arg("y_pos"), py::arg("width"), py::arg("height"));
    def(m, "sel_scale", &g_sel_scale, "Makes scale `id` current.", py::arg("id"));
    def(m, "clipping", &g_clipping, "Clipping to the current scale's rectangle on or off.",
        py::arg("flag"));
    def(m, "def_scale_3D", &g_def_scale_3D, "A 3D scale: data box, frame box and rectangle.",
        py::arg("id"), py::arg("x_0"), py::arg("x_1"), py::arg("y_0"), py::arg("y_1"),
        py::arg("z_0"), py::arg("z_1"), py::arg("x_0_f"), py::arg("x_1_f"), py::arg("y_0_f"),
        py::arg("y_1_f"), py::arg("z_0_f"), py::arg("z_1_f"), py::arg("x_pos"), py::arg("y_pos"),
        py::arg("width"), py::arg("height"));
    def(m, "def_scale_3D_fix", &g_def_scale_3D_fix, "A 3D scale with the default frame box.",
        py::arg("id"), py::arg("x_0"), py::arg("x_1"), py::arg("y_0"), py::arg("y_1"),
        py::arg("z_0"), py::arg("z_1"), py::arg("x_pos"), py::arg("y_pos"), py::arg("width"),
        py::arg("height"));
    def(m, "vision", &g_vision, "Moves the camera of 3D scale `id`.", py::arg("id"),
        py::arg("eye_x"), py::arg("eye_y"), py::arg("eye_z"), py::arg("up_x"), py::arg("up_y"),
        py::arg("up_z"), py::arg("zoom"));
    def(m, "boundary", &g_boundary, "Frames the current scale's rectangle in the line colour.");
    // Comparing with 0 gives Python a real bool instead of the C int. The same is done for
    // log_axis below.
    def_free(
        m, "in_scale", [](int id, double x, double y) { return g_in_scale(id, x, y) != 0; },
        "Whether window point (x, y) lies in scale id's rectangle.", py::arg("id"), py::arg("x"),
        py::arg("y"));
    // The return type is written out because the two branches give different Python types, None
    // and a tuple. None stands for the C call's result 0, in which case x and y are not used.
    def_free(
        m, "window_to_data_2D",
        [](int id, double window_x, double window_y) -> py::object {
            double x = 0.0;
            double y = 0.0;
            if (g_window_to_data_2D(id, window_x, window_y, &x, &y) == 0) return py::none();
            return py::make_tuple(x, y);
        },
        "(x, y) shown by 2D scale id at a window point, or None.", py::arg("id"),
        py::arg("window_x"), py::arg("window_y"));
    def(m, "navigate_2D", &g_navigate_2D, "Pan, zoom and box zoom of 2D scale id (once a frame).",
        py::arg("id"));
    def(m, "navigate_3D", &g_navigate_3D, "Orbit and zoom of 3D scale id (once a frame).",
        py::arg("id"));
    m.attr("NAVIGATE_ZOOM_STEP") = G_NAVIGATE_ZOOM_STEP;
    m.attr("ORBIT_DEGREES_PER_UNIT") = G_ORBIT_DEGREES_PER_UNIT;
    m.attr("ORBIT_MAX_ELEVATION_DEGREES") = G_ORBIT_MAX_ELEVATION_DEGREES;
    def(m, "log_axes", &g_log_axes, "Log (base 10) x and/or y axis for 2D scale id.", py::arg("id"),
        py::arg("log_x"), py::arg("log_y"));
    def_free(
        m, "log_axis", [](int id, int axis) { return g_log_axis(id, axis) != 0; },
        "Whether axis 0 (x) or 1 (y) of scale id is logarithmic.", py::arg("id"), py::arg("axis"));
}

// ======================================================== shared types

void bind_types(py::module_& m) {
    // The constructor fills the struct by position, so r, g, b, a follow the order of its fields.
    // Alpha defaults to 1, so COLOR(1, 0, 0) is opaque. __iter__ goes through a tuple, which
    // allows unpacking such as line_color(*c).
    py::class_<G_COLOR>(m, "COLOR")
        .def(py::init([](float r, float g, float b, float a) {
                 return G_COLOR{r, g, b, a};
             }),
             py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a") = 1.0f)
        .def_readwrite("r", &G_COLOR::r)
        .def_readwrite("g", &G_COLOR::g)
        .def_readwrite("b", &G_COLOR::b)
        .def_readwrite("a", &G_COLOR::a)
        .def("__iter__",
             [](const G_COLOR& c) { return py::iter(py::make_tuple(c.r, c.g, c.b, c.a)); })
        .def("__eq__",
             [](const G_COLOR& x, const G_COLOR& y) {
                 // Components are compared exactly, with no tolerance. A colour with a NaN
                 // component is therefore unequal even to itself.
                 return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
             })
        .def("__repr__", [](const G_COLOR& c) {
            return py::str("COLOR({}, {}, {}, {})").format(c.r, c.g, c.b, c.a);
        });
    // The components are single-precision floats, so a Python number is rounded when it is stored:
    // 0.1 reads back as about 0.10000000149. z defaults to 0, so a point for the 2D calls can be
    // written VECTOR(x, y).
    py::class_<G_VECTOR>(m, "VECTOR")
        .def(py::init([](float x, float y, float z) {
                 return G_VECTOR{x, y, z};
             }),
             py::arg("x"), py::arg("y"), py::arg("z") = 0.0f)
        .def_readwrite("x", &G_VECTOR::x)
        .def_readwrite("y", &G_VECTOR::y)
        .def_readwrite("z", &G_VECTOR::z)
        .def("__iter__", [](const G_VECTOR& v) { return py::iter(py::make_tuple(v.x, v.y, v.z)); })
        .def("__repr__",
             [](const G_VECTOR& v) { return py::str("VECTOR({}, {}, {})").format(v.x, v.y, v.z); });
}

// =========================================================== attributes

void bind_attributes(py::module_& m) {
    m.attr("PRESET_COUNT") = G_PRESET_COUNT;
    m.attr("LINE_TYPE_COUNT") = G_LINE_TYPE_COUNT;
    def(m, "area_color", &g_area_color, "The fill colour of triangles.", py::arg("r"), py::arg("g"),
        py::arg("b"), py::arg("a"));
    def(m, "area_color_s", &g_area_color_s, "area_color from a COLOR.", py::arg("color"));
    def(m, "def_area", &g_def_area, "Stores an area colour in preset slot id.", py::arg("id"),
        py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"));
    def(m, "sel_area", &g_sel_area, "Makes area preset id current.", py::arg("id"));
    def(m, "line_color", &g_line_color, "The colour of lines.", py::arg("r"), py::arg("g"),
        py::arg("b"), py::arg("a"));
    def(m, "line_color_s", &g_line_color_s, "line_color from a COLOR.", py::arg("color"));
    def(m, "line_width", &g_line_width, "The width of lines.", py::arg("width"));
    def(m, "line_type", &g_line_type, "Stipple pattern 0..8 of lines.", py::arg("type"));
    def(m, "def_line", &g_def_line, "Stores line attributes in preset slot id.", py::arg("id"),
        py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"), py::arg("width"), py::arg("type"));
    def(m, "sel_line", &g_sel_line, "Makes line preset id current.", py::arg("id"));
    def(m, "marker_color", &g_marker_color, "The colour of markers.", py::arg("r"), py::arg("g"),
        py::arg("b"), py::arg("a"));
    def(m, "marker_color_s", &g_marker_color_s, "marker_color from a COLOR.", py::arg("color"));
    def(m, "marker_size", &g_marker_size, "Marker size in window units.", py::arg("size"));
    def(m, "marker_radius", &g_marker_radius, "Marker radius in data units.", py::arg("radius"));
    def(m, "marker_type", &g_marker_type, "MARKER_SQUARE .. MARKER_STAR (MARKER_SPHERE: 3D).",
        py::arg("type"));
    def(m, "def_marker", &g_def_marker, "Stores marker attributes in preset slot id.",
        py::arg("id"), py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"), py::arg("size"),
        py::arg("type"));
    def(m, "sel_marker", &g_sel_marker, "Makes marker preset id current.", py::arg("id"));
    // The cast makes these plain Python ints. The enum they come from is not bound as a Python
    // type, so the constants have to go out as numbers.
    m.attr("MARKER_SQUARE") = static_cast<int>(G_MARKER_SQUARE);
    m.attr("MARKER_DISC") = static_cast<int>(G_MARKER_DISC);
    m.attr("MARKER_SPHERE") = static_cast<int>(G_MARKER_SPHERE);
    m.attr("MARKER_TRIANGLE_UP") = static_cast<int>(G_MARKER_TRIANGLE_UP);
    m.attr("MARKER_TRIANGLE_DOWN") = static_cast<int>(G_MARKER_TRIANGLE_DOWN);
    m.attr("MARKER_DIAMOND") = static_cast<int>(G_MARKER_DIAMOND);
    m.attr("MARKER_PLUS") = static_cast<int>(G_MARKER_PLUS);
    m.attr("MARKER_CROSS") = static_cast<int>(G_MARKER_CROSS);
    m.attr("MARKER_STAR") = static_cast<int>(G_MARKER_STAR);
    def(m, "marker_edge", &g_marker_edge,
        "Outline of filled markers: width in window units (0: none) and colour.",
        py::arg("width"), py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"));
    def(m, "smooth_edges", &g_smooth_edges,
        "Non-zero: edges smoothed by pixel coverage (on when the module starts a window); 0: "
        "whole pixels.",
        py::arg("flag"));
}

// =========================================================== primitives

void polyline_2D(const DoubleArray& x, const DoubleArray& y) {
    // Both arrays are checked for one dimension before their lengths are compared, and all of it
    // before the pen moves, so a refused call leaves the pen where it was.
    const double* px = data_1D(x, "x");
    const double* py_ = data_1D(y, "y");
    if (x.shape(0) != y.shape(0))
        shape_error("polyline_2D: x and y differ in length (" + std::to_string(x.shape(0)) +
                    " and " + std::to_string(y.shape(0)) + ")");
    const py::ssize_t n = x.shape(0);
    // Leaves before px[0] is read, which an empty array does not have. The pen then stays where it
    // was.
    if (n == 0) return;
    // n points make n - 1 lines: the first only sets the pen and the others draw from it. A single
    // point therefore draws nothing but still moves the pen.
    g_move_2D(px[0], py_[0]);
    for (py::ssize_t i = 1; i < n; ++i) g_plot_2D(px[i], py_[i]);
}

void bind_primitives(py::module_& m) {
    def(m, "marker_2D", &g_marker_2D, "A marker at (x, y).", py::arg("x"), py::arg("y"));
    def(m, "marker_3D", &g_marker_3D, "A marker at (x, y, z).", py::arg("x"), py::arg("y"),
        py::arg("z"));
    def(m, "marker_s", &g_marker_s, "A marker at a VECTOR.", py::arg("p"));
    def(m, "move_2D", &g_move_2D, "Moves the pen to (x, y).", py::arg("x"), py::arg("y"));
    def(m, "move_3D", &g_move_3D, "Moves the pen to (x, y, z).", py::arg("x"), py::arg("y"),
        py::arg("z"));
    def(m, "move_s", &g_move_s, "Moves the pen to a VECTOR.", py::arg("p"));
    def(m, "plot_2D", &g_plot_2D, "A line from the pen to (x, y).", py::arg("x"), py::arg("y"));
    def(m, "plot_3D", &g_plot_3D, "A line from the pen to (x, y, z).", py::arg("x"), py::arg("y"),
        py::arg("z"));
    def(m, "plot_s", &g_plot_s, "A line from the pen to a VECTOR.", py::arg("p"));
    // The whole line is one guarded call, so the window test and the look for a pending exception
    // happen once instead of once per point.
    def(m, "polyline_2D", &polyline_2D,
        "Module helper: move_2D to the first point, plot_2D through the others, in one call.",
        py::arg("x"), py::arg("y"));
    def(m, "triangle_2D", &g_triangle_2D, "A 2D triangle, wire frame and/or filled.",
        py::arg("wire"), py::arg("fill"), py::arg("x0"), py::arg("y0"), py::arg("x1"),
        py::arg("y1"), py::arg("x2"), py::arg("y2"));
    def(m, "triangle_2D_s", &g_triangle_2D_s, "triangle_2D from VECTORs.", py::arg("wire"),
        py::arg("fill"), py::arg("p0"), py::arg("p1"), py::arg("p2"));
    def(m, "triangle_3D", &g_triangle_3D, "A flat 3D triangle.", py::arg("wire"), py::arg("fill"),
        py::arg("x0"), py::arg("y0"), py::arg("z0"), py::arg("x1"), py::arg("y1"), py::arg("z1"),
        py::arg("x2"), py::arg("y2"), py::arg("z2"));
    def(m, "triangle_3D_s", &g_triangle_3D_s, "triangle_3D from VECTORs.", py::arg("wire"),
        py::arg("fill"), py::arg("p0"), py::arg("p1"), py::arg("p2"));
    def(m, "triangle_3D_core", &g_triangle_3D_core, "triangle_3D subdivided `level` times.",
        py::arg("level"), py::arg("wire"), py::arg("fill"), py::arg("x0"), py::arg("y0"),
        py::arg("z0"), py::arg("x1"), py::arg("y1"), py::arg("z1"), py::arg("x2"), py::arg("y2"),
        py::arg("z2"));
    def(m, "triangle_3D_core_s", &g_triangle_3D_core_s, "triangle_3D_core from VECTORs.",
        py::arg("level"), py::arg("wire"), py::arg("fill"), py::arg("p0"), py::arg("p1"),
        py::arg("p2"));
    def(m, "triangle_3D_smooth", &g_triangle_3D_smooth, "A 3D triangle with corner normals.",
        py::arg("wire"), py::arg("fill"), py::arg("x0"), py::arg("y0"), py::arg("z0"),
        py::arg("x1"), py::arg("y1"), py::arg("z1"), py::arg("x2"), py::arg("y2"), py::arg("z2"),
        py::arg("nx0"), py::arg("ny0"), py::arg("nz0"), py::arg("nx1"), py::arg("ny1"),
        py::arg("nz1"), py::arg("nx2"), py::arg("ny2"), py::arg("nz2"));
    def(m, "triangle_3D_smooth_s", &g_triangle_3D_smooth_s, "triangle_3D_smooth from VECTORs.",
        py::arg("wire"), py::arg("fill"), py::arg("p0"), py::arg("p1"), py::arg("p2"),
        py::arg("N0"), py::arg("N1"), py::arg("N2"));
    def(m, "triangle_3D_smooth_core", &g_triangle_3D_smooth_core,
        "triangle_3D_smooth subdivided `level` times.", py::arg("level"), py::arg("wire"),
        py::arg("fill"), py::arg("x0"), py::arg("y0"), py::arg("z0"), py::arg("x1"), py::arg("y1"),
        py::arg("z1"), py::arg("x2"), py::arg("y2"), py::arg("z2"), py::arg("nx0"), py::arg("ny0"),
        py::arg("nz0"), py::arg("nx1"), py::arg("ny1"), py::arg("nz1"), py::arg("nx2"),
        py::arg("ny2"), py::arg("nz2"));
    def(m, "triangle_3D_smooth_core_s", &g_triangle_3D_smooth_core_s,
        "triangle_3D_smooth_core from VECTORs.", py::arg("level"), py::arg("wire"), py::arg("fill"),
        py::arg("p0"), py::arg("p1"), py::arg("p2"), py::arg("N0"), py::arg("N1"), py::arg("N2"));
}

// =============================================================== lights

void bind_lights(py::module_& m) {
    m.attr("LIGHT_COUNT") = G_LIGHT_COUNT;
    def(m, "init_light_core", &g_init_light_core, "Light id from direction (x, y, z), power.",
        py::arg("id"), py::arg("x"), py::arg("y"), py::arg("z"), py::arg("power"));
    def(m, "init_light", &g_init_light, "Light id from direction (x, y, z).", py::arg("id"),
        py::arg("x"), py::arg("y"), py::arg("z"));
    def(m, "disable_light", &g_disable_light, "Switches light id off.", py::arg("id"));
}

// ================================================================= text

// The printf-style calls take one formatted string, passed through "%s".
constexpr const char* AS_IS = "%s";

// A Python text as the C string the library reads; a NUL inside would end
// that string early and silently, so it is refused.
const char* c_text(const std::string& text) {
    // find looks through the whole std::string, including what lies behind a NUL, so a text like
    // "a\0b" is caught here instead of being drawn as "a".
    if (text.find('\0') != std::string::npos)
        throw py::value_error("sketra: a text must not hold a NUL character");
    // The pointer leads into the caller's string and is valid only while that string lives
    // unchanged. In the text bindings that is the argument pybind11 holds for the call; in
    // label_of it is the string the caller passed in to keep.
    return text.c_str();
}

void bind_text(py::module_& m) {
    // No constructor is bound and the fields are read-only: in Python a TEXT_EXTENT is a result of
    // text_measure, not something to build or change.
    py::class_<G_TEXT_EXTENT>(m, "TEXT_EXTENT")
        .def_readonly("width", &G_TEXT_EXTENT::width)
        .def_readonly("ascent", &G_TEXT_EXTENT::ascent)
        .def_readonly("descent", &G_TEXT_EXTENT::descent)
        .def("__repr__", [](const G_TEXT_EXTENT& e) {
            return py::str("TEXT_EXTENT(width={}, ascent={}, descent={})")
                .format(e.width, e.ascent, e.descent);
        });
    def(m, "text_font_core", &g_text_font_core, "Loads the font file at path.", py::arg("path"));
    def(m, "text_size", &g_text_size, "Text size in window units.", py::arg("size"));
    def(m, "text_color", &g_text_color, "The colour of text.", py::arg("r"), py::arg("g"),
        py::arg("b"), py::arg("a"));
    def(m, "text_color_s", &g_text_color_s, "text_color from a COLOR.", py::arg("color"));
    // Because the text is an argument of "%s" and not the format itself, a text such as "50 %d" is
    // drawn with its percent sign. Used as the format, it would make the library read an argument
    // that was not passed.
    def(
        m, "text_standard",
        [](double x, double y, const std::string& text) {
            g_text_standard(x, y, AS_IS, c_text(text));
        },
        "Text at window point (x, y) (baseline start).", py::arg("x"), py::arg("y"),
        py::arg("text"));
    def(
        m, "text_2D_virtual",
        [](double x, double y, const std::string& text) {
            g_text_2D_virtual(x, y, AS_IS, c_text(text));
        },
        "Text at data point (x, y) of the current scale.", py::arg("x"), py::arg("y"),
        py::arg("text"));
    def(
        m, "text_3D_virtual",
        [](double x, double y, double z, const std::string& text) {
            g_text_3D_virtual(x, y, z, AS_IS, c_text(text));
        },
        "Text at data point (x, y, z) of the current scale.", py::arg("x"), py::arg("y"),
        py::arg("z"), py::arg("text"));
    def(m, "def_text", &g_def_text, "Stores text attributes in preset slot id.", py::arg("id"),
        py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"), py::arg("size"));
    def(m, "def_text_core", &g_def_text_core, "def_text with a font file.", py::arg("id"),
        py::arg("font"), py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"), py::arg("size"));
    def(m, "sel_text", &g_sel_text, "Makes text preset id current.", py::arg("id"));
    def(m, "text_angle", &g_text_angle, "Turns later text counterclockwise (degrees).",
        py::arg("degrees"));
    def(
        m, "text_measure",
        [](const std::string& text) { return g_text_measure(AS_IS, c_text(text)); },
        "The TEXT_EXTENT of text in the current font and size (window units).", py::arg("text"));
    def(m, "text_math", &g_text_math,
        "Non-zero: later text reads $...$ as math; 0 (the default): drawn as it stands.",
        py::arg("flag"));
}

// ============================================== capture and vector figures

void bind_capture(py::module_& m) {
    // none(true) lets Python pass None, which arrives as a null pointer. The text calls have no
    // such argument: they take a std::string, which None cannot fill.
    def(m, "save_frame", &g_save_frame,
        "The frame presented next is written as a PNG file (None cancels).",
        py::arg("pattern").none(true));
    def(m, "start_movie", &g_start_movie, "Records every presented frame to a movie (ffmpeg).",
        py::arg("path"), py::arg("frames_per_second"));
    def(m, "stop_movie", &g_stop_movie, "Ends the movie.");
    def(m, "save_svg", &g_save_svg, "The frame presented next is also written as SVG.",
        py::arg("pattern").none(true));
    def_free(m, "save_failures", &g_save_failures,
             "How many frame files, vector figures and movies failed to be written so far.");
}

// ==================================================== ticks, axes, legends

void bind_axes(py::module_& m) {
    // A tick format belongs to a whole axis: tick_format works it out from all the tick values,
    // and tick_label then applies it to one value at a time, so the labels of an axis agree.
    py::class_<G_TICK_FORMAT>(m, "TICK_FORMAT")
        .def(py::init([](int decimals, int exponent) {
                 return G_TICK_FORMAT{decimals, exponent};
             }),
             py::arg("decimals"), py::arg("exponent"))
        .def_readwrite("decimals", &G_TICK_FORMAT::decimals)
        .def_readwrite("exponent", &G_TICK_FORMAT::exponent)
        .def("__repr__", [](const G_TICK_FORMAT& f) {
            return py::str("TICK_FORMAT(decimals={}, exponent={})").format(f.decimals, f.exponent);
        });
    def_free(
        m, "ticks",
        [](double lo, double hi, int count, int max_ticks) {
            if (max_ticks < 1) max_ticks = 1;  // the call itself reports "no room"
            // The array is made at its largest size, max_ticks, and the library writes straight
            // into its memory. It is cut down afterwards to the n values really written, so the
            // caller sees no unused tail.
            py::array_t<double> out(max_ticks);
            const int n = g_ticks(lo, hi, count, out.mutable_data(), max_ticks);
            out.resize({n});
            return out;
        },
        "About `count` round tick values between lo and hi, as a float64 array.", py::arg("lo"),
        py::arg("hi"), py::arg("count") = 5, py::arg("max_ticks") = 256);
    def_free(
        m, "tick_format",
        [](const DoubleArray& ticks) {
            const double* values = data_1D(ticks, "ticks");
            return g_tick_format(values, static_cast<int>(ticks.shape(0)));
        },
        "How one axis shows these tick values (TICK_FORMAT).", py::arg("ticks"));
    def_free(
        m, "tick_label",
        [](double value, G_TICK_FORMAT format) {
            // The buffer's size goes along with it, so the library knows how much room it has. The
            // text is copied into a std::string before the buffer disappears with the lambda.
            char label[64];
            g_tick_label(value, format, label, sizeof label);
            return std::string(label);
        },
        "One tick label in a TICK_FORMAT.", py::arg("value"), py::arg("format"));
    // A label left out arrives as a null pointer, which the C call takes for no label; the other
    // axis calls and the colour bars use the same default.
    def(m, "axes_2D", &g_axes_2D, "Frame, ticks and labels of the current 2D scale.",
        py::arg("x_label").none(true) = py::none(), py::arg("y_label").none(true) = py::none());
    def(m, "axes_3D", &g_axes_3D, "Wire box, ticks and labels of the current 3D scale.",
        py::arg("x_label").none(true) = py::none(), py::arg("y_label").none(true) = py::none(),
        py::arg("z_label").none(true) = py::none());
    def(m, "grid_2D", &g_grid_2D, "Grid lines at the major (and minor) ticks.",
        py::arg("minor") = 0);
    def(
        m, "title", [](const std::string& text) { g_title(AS_IS, c_text(text)); },
        "Text centred above the current scale's rectangle.", py::arg("text"));

    m.attr("LEGEND_TOP_LEFT") = static_cast<int>(G_LEGEND_TOP_LEFT);
    m.attr("LEGEND_TOP_RIGHT") = static_cast<int>(G_LEGEND_TOP_RIGHT);
    m.attr("LEGEND_BOTTOM_LEFT") = static_cast<int>(G_LEGEND_BOTTOM_LEFT);
    m.attr("LEGEND_BOTTOM_RIGHT") = static_cast<int>(G_LEGEND_BOTTOM_RIGHT);
    m.attr("LEGEND_OUTSIDE_RIGHT") = static_cast<int>(G_LEGEND_OUTSIDE_RIGHT);
    m.attr("LEGEND_BEST") = static_cast<int>(G_LEGEND_BEST);
    def(m, "legend_line", &g_legend_line, "A legend entry in the current line style.",
        py::arg("name"));
    def(m, "legend_marker", &g_legend_marker, "A legend entry in the current marker style.",
        py::arg("name"));
    def(m, "legend_area", &g_legend_area, "A legend entry in the current area colour.",
        py::arg("name"));
    def(m, "legend", &g_legend,
        "Draws the entries in a corner of the current scale (by default where they hide the "
        "least).",
        py::arg("corner") = static_cast<int>(G_LEGEND_BEST));
}

// =================================== colour maps, images, surfaces, colour bars

// vmin and vmax both NaN: the colour limits are the data's finite extent.
const double DATA_LIMITS = std::numeric_limits<double>::quiet_NaN();

void bind_colormaps(py::module_& m) {
    m.attr("VIRIDIS") = static_cast<int>(G_VIRIDIS);
    m.attr("MAGMA") = static_cast<int>(G_MAGMA);
    m.attr("INFERNO") = static_cast<int>(G_INFERNO);
    m.attr("PLASMA") = static_cast<int>(G_PLASMA);
    m.attr("CIVIDIS") = static_cast<int>(G_CIVIDIS);
    m.attr("TURBO") = static_cast<int>(G_TURBO);
    m.attr("COOLWARM") = static_cast<int>(G_COOLWARM);
    m.attr("GREY") = static_cast<int>(G_GREY);
    m.attr("COLORMAP_COUNT") = G_COLORMAP_COUNT;
    m.attr("COLORMAP_ENTRIES") = G_COLORMAP_ENTRIES;

    def_free(m, "colormap", &g_colormap, "The COLOR of value in map between vmin and vmax.",
             py::arg("map"), py::arg("value"), py::arg("vmin"), py::arg("vmax"));
    def(
        m, "image_2D",
        [](const FloatArray& values, double x0, double y0, double x1, double y1, int map,
           double vmin, double vmax) {
            // data_2D checks the shape and gives the pointer before anything is drawn. One cell is
            // enough for an image, hence the minimum of 1. The sides then go out as nx, ny, so a
            // field of shape (2, 3) is drawn three cells wide and two high.
            const float* v = data_2D(values, "values", 1);
            g_image_2D(v, side(values, 1), side(values, 0), x0, y0, x1, y1, map, vmin, vmax);
        },
        "Draws a field of shape (ny, nx) (values[j, i] is cell i of row j) over (x0, y0)-(x1, "
        "y1) in a colour map.",
        py::arg("values"), py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"),
        py::arg("map") = static_cast<int>(G_VIRIDIS), py::arg("vmin") = DATA_LIMITS,
        py::arg("vmax") = DATA_LIMITS);
    def(
        m, "image_table_2D",
        [](const FloatArray& values, double x0, double y0, double x1, double y1,
           const FloatArray& table, double vmin, double vmax) {
            const float* v = data_2D(values, "values", 1);
            // The C call takes no table length, so the number of rows has to be exactly
            // G_COLORMAP_ENTRIES. A shorter table would be read past its end.
            if (table.ndim() != 2 || table.shape(0) != G_COLORMAP_ENTRIES || table.shape(1) != 4)
                shape_error("image_table_2D: the table must have shape (256, 4), not " +
                            shape_of(table));
            // The cast below treats the table's floats as an array of G_COLOR. That holds only if
            // the struct is four floats with no padding, which the compiler checks here, and if
            // the rows follow each other without gaps, which the c_style array type ensures.
            static_assert(sizeof(G_COLOR) == 4 * sizeof(float), "a table row is one G_COLOR");
            g_image_table_2D(v, side(values, 1), side(values, 0), x0, y0, x1, y1,
                             reinterpret_cast<const G_COLOR*>(table.data()), vmin, vmax);
        },
        "image_2D with a (256, 4) RGBA float table in place of a map.", py::arg("values"),
        py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"), py::arg("table"),
        py::arg("vmin") = DATA_LIMITS, py::arg("vmax") = DATA_LIMITS);
    def(
        m, "image_rgba_2D",
        [](const ByteArray& rgba, double x0, double y0, double x1, double y1) {
            // Three dimensions do not fit data_2D, so the shape is checked here. ndim comes first
            // in the condition, so shape(2) is asked for only when that axis exists.
            if (rgba.ndim() != 3 || rgba.shape(2) != 4)
                shape_error("image_rgba_2D: the picture must have shape (height, width, 4), not " +
                            shape_of(rgba));
            if (rgba.shape(0) < 1 || rgba.shape(1) < 1)
                shape_error("image_rgba_2D: the picture is empty");
            // data_2D, which notes the address for the other images, is not used here, so the
            // address is stored by hand.
            last_array_data = rgba.data();
            g_image_rgba_2D(rgba.data(), side(rgba, 1), side(rgba, 0), x0, y0, x1, y1);
        },
        "An RGBA uint8 picture of shape (height, width, 4), row 0 at y0.", py::arg("rgba"),
        py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"));
    def(m, "image_smooth", &g_image_smooth, "Bilinear (1) or flat (0) field images.",
        py::arg("flag"));
    def(
        m, "surface_3D",
        [](const FloatArray& heights, const py::object& values, double x0, double y0, double x1,
           double y1, int map, double vmin, double vmax) {
            const float* h = data_2D(heights, "heights", 2);
            const float* v = nullptr;
            // Declared outside the if block because it owns the memory v points to. An array made
            // inside the block would be released at its end, before g_surface_3D reads the values.
            FloatArray colour_values;
            if (!values.is_none()) {
                colour_values = FloatArray::ensure(values);
                if (!colour_values) throw py::error_already_set();
                v = data_2D(colour_values, "values", 2);
                if (colour_values.shape(0) != heights.shape(0) ||
                    colour_values.shape(1) != heights.shape(1))
                    shape_error("surface_3D: values of shape " + shape_of(colour_values) +
                                " for heights of shape " + shape_of(heights));
                // The data_2D call on the values has replaced the noted address. It is set back,
                // so the test hook reports the heights whether or not values were passed.
                last_array_data = h;
            }
            g_surface_3D(h, v, side(heights, 1), side(heights, 0), x0, y0, x1, y1, map, vmin, vmax);
        },
        "The surface z = heights[j, i] over the grid (ny, nx >= 2), coloured by height or by "
        "values of the same shape.",
        py::arg("heights"), py::arg("values").none(true), py::arg("x0"), py::arg("y0"),
        py::arg("x1"), py::arg("y1"), py::arg("map") = static_cast<int>(G_VIRIDIS),
        py::arg("vmin") = DATA_LIMITS, py::arg("vmax") = DATA_LIMITS);
    m.attr("DEFAULT_SURFACE_SHADING") = G_DEFAULT_SURFACE_SHADING;
    def_free(m, "surface_shading", &g_surface_shading,
             "How much lighting darkens and lights surfaces (0: the map's colours exactly, 1: "
             "the most).",
             py::arg("amount"));
    def(m, "colorbar", &g_colorbar, "A colour bar in window units, ticked, with a label.",
        py::arg("map"), py::arg("vmin"), py::arg("vmax"), py::arg("x"), py::arg("y"),
        py::arg("width"), py::arg("height"), py::arg("label").none(true) = py::none());
    def(m, "colorbar_2D", &g_colorbar_2D,
        "A colour bar right of 2D scale id for the last colour-mapped item drawn in it this "
        "frame.",
        py::arg("id"), py::arg("label").none(true) = py::none());
}

// ============================================================ plot items

// A label argument: None or "" adds no legend entry.
const char* label_of(const py::object& label, std::string& keep) {
    // The text is copied into `keep`, which belongs to the caller, and the returned pointer leads
    // into it. Callers therefore declare a std::string before the drawing call and keep it in
    // scope until that call has returned. None becomes a null pointer.
    if (label.is_none()) return nullptr;
    keep = py::cast<std::string>(label);
    return c_text(keep);
}

// Checks that every array in `arrays` is one-dimensional and `n` long.
void same_length(const char* call, py::ssize_t n,
                 std::initializer_list<std::pair<const char*, const DoubleArray*>> arrays) {
    // data_1D is called for its check; its pointer is not needed. It has to come before shape(0),
    // so an array with the wrong number of dimensions gets the message about its shape and not one
    // about its length.
    for (const auto& [name, a] : arrays) {
        data_1D(*a, name);
        if (a->shape(0) != n)
            shape_error(std::string(call) + ": " + name + " has " + std::to_string(a->shape(0)) +
                        " values, not " + std::to_string(n));
    }
}

// Narrows a length to the int the C calls take. 2**31 - 1 still passes and 2**31 is refused,
// instead of wrapping round to a negative count.
int count_of(py::ssize_t n) {
    if (n > INT32_MAX) shape_error("arrays longer than 2**31 - 1 values are not supported");
    return static_cast<int>(n);
}

// The number of points of an item over x: x and every array of `others`
// one-dimensional and of one length.
int item_count(const char* call, const DoubleArray& x,
               std::initializer_list<std::pair<const char*, const DoubleArray*>> others) {
    // x sets the length and the others are measured against it, so the message names the array
    // that differs from x. The int range is tested last, once for all of them. Empty arrays pass
    // and give 0.
    data_1D(x, "x");
    same_length(call, x.shape(0), others);
    return count_of(x.shape(0));
}

// An optional array argument: None, or one-dimensional float64 of length n.
const double* optional_1D(const py::object& value, DoubleArray& keep, const char* call,
                          const char* name, py::ssize_t n) {
    // None gives a null pointer, which the C calls take as "not given". Otherwise the array,
    // converted to float64 if needed, is stored in `keep`, and the returned pointer stays valid
    // only while the caller holds it. The value comes as a plain object so that None can be told
    // from an array before the conversion.
    if (value.is_none()) return nullptr;
    keep = DoubleArray::ensure(value);
    if (!keep) throw py::error_already_set();
    same_length(call, n, {{name, &keep}});
    return keep.data();
}

// The items follow one pattern: the lengths are checked, then the optional arrays and the label
// are turned into pointers, and the C call comes last. A bad argument therefore raises before
// anything is drawn or entered in the legend. The locals that own the converted arrays and the
// label outlive the C call.
void bind_items(py::module_& m) {
    def(
        m, "lines_2D",
        [](const DoubleArray& x, const DoubleArray& y, const py::object& label) {
            const int n = item_count("lines_2D", x, {{"y", &y}});
            std::string l;
            g_lines_2D(label_of(label, l), x.data(), y.data(), n);
        },
        "One polyline through the points (x[i], y[i]); millions of points are drawn per pixel "
        "column.",
        py::arg("x"), py::arg("y"), py::arg("label").none(true) = py::none());
    def(
        m, "scatter_2D",
        [](const DoubleArray& x, const DoubleArray& y, const py::object& label) {
            const int n = item_count("scatter_2D", x, {{"y", &y}});
            std::string l;
            g_scatter_2D(label_of(label, l), x.data(), y.data(), n);
        },
        "A marker at each point (x[i], y[i]).", py::arg("x"), py::arg("y"),
        py::arg("label").none(true) = py::none());
    def(
        m, "scatter_map_2D",
        [](const DoubleArray& x, const DoubleArray& y, const py::object& values,
           const py::object& sizes, int map, double vmin, double vmax, const py::object& label) {
            const int n = item_count("scatter_map_2D", x, {{"y", &y}});
            // v and s own the converted arrays that pv and ps point into, so they are declared
            // here and not inside a nested scope. Either pointer may be null on its own: markers
            // can be coloured without being sized and the other way round.
            DoubleArray v, s;
            const double* pv = optional_1D(values, v, "scatter_map_2D", "values", n);
            const double* ps = optional_1D(sizes, s, "scatter_map_2D", "sizes", n);
            std::string l;
            g_scatter_map_2D(label_of(label, l), x.data(), y.data(), pv, ps, n, map, vmin, vmax);
        },
        "Markers coloured by values through a colour map and sized by sizes (None: the "
        "current marker colour or size).",
        py::arg("x"), py::arg("y"), py::arg("values").none(true) = py::none(),
        py::arg("sizes").none(true) = py::none(), py::arg("map") = static_cast<int>(G_VIRIDIS),
        py::arg("vmin") = DATA_LIMITS, py::arg("vmax") = DATA_LIMITS,
        py::arg("label").none(true) = py::none());
    def(
        m, "bars_2D",
        [](const DoubleArray& x, const DoubleArray& heights, double width,
           const py::object& label) {
            const int n = item_count("bars_2D", x, {{"heights", &heights}});
            std::string l;
            g_bars_2D(label_of(label, l), x.data(), heights.data(), n, width);
        },
        "Bars centred on x, width data units wide, from 0 to heights.", py::arg("x"),
        py::arg("heights"), py::arg("width"), py::arg("label").none(true) = py::none());
    def(
        m, "error_bars_2D",
        [](const DoubleArray& x, const DoubleArray& y, const DoubleArray& below,
           const py::object& above, const py::object& label) {
            const int n = item_count("error_bars_2D", x, {{"y", &y}, {"below", &below}});
            DoubleArray a;
            const double* pa = optional_1D(above, a, "error_bars_2D", "above", n);
            std::string l;
            g_error_bars_2D(label_of(label, l), x.data(), y.data(), below.data(), pa, n);
        },
        "Vertical error bars from y - below to y + above (None: above = below), with caps.",
        py::arg("x"), py::arg("y"), py::arg("below"), py::arg("above").none(true) = py::none(),
        py::arg("label").none(true) = py::none());
    def(
        m, "fill_between_2D",
        [](const DoubleArray& x, const DoubleArray& y0, const DoubleArray& y1,
           const py::object& label) {
            const int n = item_count("fill_between_2D", x, {{"y0", &y0}, {"y1", &y1}});
            std::string l;
            g_fill_between_2D(label_of(label, l), x.data(), y0.data(), y1.data(), n);
        },
        "The region between the curves y0 and y1 over x, in the area colour.", py::arg("x"),
        py::arg("y0"), py::arg("y1"), py::arg("label").none(true) = py::none());
    def(
        m, "stairs_2D",
        [](const DoubleArray& edges, const DoubleArray& values, const py::object& label) {
            // Here the values set the length and the edges need one more: 3 values need 4 edges,
            // since each value lies between two of them. values is checked first because n is
            // taken from its shape.
            data_1D(values, "values");
            const py::ssize_t n = values.shape(0);
            same_length("stairs_2D", n + 1, {{"edges", &edges}});
            std::string l;
            g_stairs_2D(label_of(label, l), edges.data(), values.data(), count_of(n));
        },
        "A step line: values[i] between edges[i] and edges[i + 1] (len(edges) = len(values) + "
        "1).",
        py::arg("edges"), py::arg("values"), py::arg("label").none(true) = py::none());
    def(
        m, "stems_2D",
        [](const DoubleArray& x, const DoubleArray& y, const py::object& label) {
            const int n = item_count("stems_2D", x, {{"y", &y}});
            std::string l;
            g_stems_2D(label_of(label, l), x.data(), y.data(), n);
        },
        "A line from 0 to y at each x, with a marker at its top.", py::arg("x"), py::arg("y"),
        py::arg("label").none(true) = py::none());
    def_free(
        m, "histogram_counts",
        [](const DoubleArray& values, int bins, double lo, double hi) {
            const double* v = data_1D(values, "values");
            const int n = count_of(values.shape(0));
            // With null outputs and a capacity of 0 this first call only reports the number of
            // bins, which is not known beforehand when bins <= 0 asks for the automatic choice.
            const int b = g_histogram_counts(v, n, bins, lo, hi, nullptr, nullptr, 0);
            // b bins have b + 1 edges, so 4 bins give arrays of 5 edges and 4 counts. Both are
            // sized before the second call writes into them directly.
            py::array_t<double> edges(b + 1), counts(b);
            // b bins again: the automatic choice is not made twice.
            g_histogram_counts(v, n, b, lo, hi, edges.mutable_data(), counts.mutable_data(), b);
            return py::make_tuple(edges, counts);
        },
        "(edges, counts) of the values' histogram: bins > 0 equal bins, bins <= 0 chosen "
        "automatically; over [lo, hi] when lo < hi, else the data's range.",
        py::arg("values"), py::arg("bins") = 0, py::arg("lo") = 0.0, py::arg("hi") = 0.0);
    def(
        m, "histogram_2D",
        [](const DoubleArray& values, int bins, double lo, double hi, const py::object& label) {
            const double* v = data_1D(values, "values");
            std::string l;
            g_histogram_2D(label_of(label, l), v, count_of(values.shape(0)), bins, lo, hi);
        },
        "The histogram of values drawn as bars (bins and range as histogram_counts).",
        py::arg("values"), py::arg("bins") = 0, py::arg("lo") = 0.0, py::arg("hi") = 0.0,
        py::arg("label").none(true) = py::none());
}

// ============================================================ fields

// Two fields of one shape (ny, nx), at least 2 x 2.
void same_field_shape(const char* call, const FloatArray& u, const FloatArray& v) {
    // The calls are made for their checks. The callers then read u.data() and v.data() themselves
    // and pass the sides of u for both fields, which is right only because the shapes were found
    // equal here.
    data_2D(u, "u", 2);
    data_2D(v, "v", 2);
    if (u.shape(0) != v.shape(0) || u.shape(1) != v.shape(1))
        shape_error(std::string(call) + ": u of shape " + shape_of(u) + " and v of shape " +
                    shape_of(v));
}

void bind_fields(py::module_& m) {
    def_free(
        m, "contour_segments",
        [](const FloatArray& values, double x0, double y0, double x1, double y1, double level) {
            const float* f = data_2D(values, "values", 2);
            const int nx = side(values, 1), ny = side(values, 0);
            // The first pass, with no output and room for 0, only counts the segments. The second
            // repeats it with the same field and level and writes into an array of just that size.
            // The GIL is held throughout, so no other Python code changes the field in between. If
            // the level is nowhere met, the result is an empty array of shape (0, 4).
            const int s = g_contour_segments(f, nx, ny, x0, y0, x1, y1, level, nullptr, 0);
            py::array_t<double> segments({static_cast<py::ssize_t>(s), py::ssize_t{4}});
            g_contour_segments(f, nx, ny, x0, y0, x1, y1, level, segments.mutable_data(), s);
            return segments;
        },
        "The segments of the level's contour as an (s, 4) array of (xa, ya, xb, yb).",
        py::arg("values"), py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"),
        py::arg("level"));
    def(
        m, "contour_2D",
        [](const FloatArray& values, double x0, double y0, double x1, double y1,
           const DoubleArray& levels) {
            // The field needs at least 2 cells each way, since a contour runs between neighbouring
            // samples. The levels are a separate one-dimensional array of any length, passed on
            // with their count.
            const float* f = data_2D(values, "values", 2);
            const double* l = data_1D(levels, "levels");
            g_contour_2D(f, side(values, 1), side(values, 0), x0, y0, x1, y1, l,
                         count_of(levels.shape(0)));
        },
        "Contour lines of the field (ny, nx) at the levels, in the line attributes.",
        py::arg("values"), py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"),
        py::arg("levels"));
    def_free(m, "contour_labels", &g_contour_labels,
             "With flag != 0, later contour_2D calls write each level's value along its lines.",
             py::arg("flag"));
    // Unlike contour_2D, which draws a line at each level, this fills between them: 4 levels bound
    // 3 bands.
    def(
        m, "contour_filled_2D",
        [](const FloatArray& values, double x0, double y0, double x1, double y1,
           const DoubleArray& levels, int map) {
            const float* f = data_2D(values, "values", 2);
            const double* l = data_1D(levels, "levels");
            g_contour_filled_2D(f, side(values, 1), side(values, 0), x0, y0, x1, y1, l,
                                count_of(levels.shape(0)), map);
        },
        "The bands between consecutive levels filled from a colour map.", py::arg("values"),
        py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"), py::arg("levels"),
        py::arg("map") = static_cast<int>(G_VIRIDIS));
    def(
        m, "vectors_2D",
        [](const FloatArray& u, const FloatArray& v, double x0, double y0, double x1, double y1,
           double scale) {
            // The check must come before the drawing call, which gets a single pair of sides for
            // both arrays; a smaller v would be read past its end.
            same_field_shape("vectors_2D", u, v);
            g_vectors_2D(u.data(), v.data(), side(u, 1), side(u, 0), x0, y0, x1, y1, scale);
        },
        "An arrow at each sample along (u, v), scale x its length in data units.", py::arg("u"),
        py::arg("v"), py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"), py::arg("scale"));
    def(
        m, "streamlines_2D",
        [](const FloatArray& u, const FloatArray& v, double x0, double y0, double x1, double y1,
           double spacing) {
            same_field_shape("streamlines_2D", u, v);
            g_streamlines_2D(u.data(), v.data(), side(u, 1), side(u, 0), x0, y0, x1, y1, spacing);
        },
        "Evenly spaced streamlines of (u, v) about spacing data units apart.", py::arg("u"),
        py::arg("v"), py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"),
        py::arg("spacing"));
}

// ================================================================ layout

void bind_layout(py::module_& m) {
    // The ids are consecutive: first_id 2 with 2 rows and 3 columns takes the six scales 2 to 7.
    def(m, "layout_grid", &g_layout_grid,
        "Lays the 2D scales first_id .. first_id + rows * cols - 1 out in a grid over the window.",
        py::arg("first_id"), py::arg("rows"), py::arg("cols"));
    def(m, "fit_2D", &g_fit_2D, "From the next frame on, the scale's range fits its data.",
        py::arg("id"));
    def(m, "link_axes", &g_link_axes,
        "Axis 0 (x), 1 (y) or 2 (both) of scale other follows scale id; -1 unlinks.", py::arg("id"),
        py::arg("other"), py::arg("axis"));
    def(m, "window_resizable", &g_window_resizable, "Lets the user resize the window (1) or not.",
        py::arg("flag"));
}

// ======================================================== figure canvas

// The figure layer (python/sketra/figure.py) draws each figure in one frame
// into the bottom-left corner of the drawable, at the figure's own size in
// window units and its own screen factor (its dpi / 100): the window
// metrics are set to the figure's while it is drawn, so scales, text,
// clears and the read-back of the presented frame (which start at the
// bottom-left pixel) see a drawable of the figure's size. A shown figure
// resizes the window to its own size instead; closing it (or Escape) ends
// only the showing, not the process.

struct CanvasState {
    // While this is true, the library's globals hold a figure's metrics and the fields below hold
    // the window's. canvas sets it and canvas_release clears it.
    bool active = false;  // the metrics below are the window's own
    int window_width = 0, window_height = 0, drawable_width = 0, drawable_height = 0;
    float factor = 0.0f;
    bool showing = false;  // a quit request ends the showing (WindowClosed)
    // The window's size and metrics before it was shown.
    int hidden_width = 0, hidden_height = 0;
    // A second set of saved metrics, apart from the one above, because showing and drawing on a
    // canvas are separate states: a canvas can be set and released while the window is shown
    // without losing what hide_window has to bring back.
    int hidden_units_wide = 0, hidden_units_high = 0, hidden_pixels_wide = 0,
        hidden_pixels_high = 0;
    float hidden_factor = 0.0f;
};
// One state for the process, like the window it describes. It has no lock: the functions that use
// it are bound with def, so they run on the library's thread.
CanvasState CANVAS;

// Carries no text because it is not an error: it is the signal by which a quit request gets out of
// g_finish. guarded does not catch it; show_step does, and turns it into False.
struct WindowClosed {};

constexpr const char* MSG_CANVAS_TOO_LARGE =
    "sketra: a figure of {} x {} pixels does not fit the drawing surface of {} x {} pixels "
    "(a lower dpi or a smaller figure fits)";
constexpr const char* MSG_CANVAS_SIZE = "sketra: a figure needs a width and height of at least 1";
constexpr int SHOW_RESIZE_WAIT_MS = 1000;
constexpr int SHOW_RESIZE_STEP_MS = 10;

// In pixels, not window units; on a high-density screen the two differ. SDL needs the window, so
// the callers have to run after init.
std::pair<int, int> surface_size() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(g_window, &width, &height);
    return {width, height};
}

// Writes the library's own globals directly. The five values belong together, since the pixel
// sizes are the window sizes times the factor; changing one alone would put scales and text out of
// step with the drawable.
void set_metrics(int width, int height, float factor, int pixels_wide, int pixels_high) {
    g_window_width = width;
    g_window_height = height;
    g_screen_scale_factor = factor;
    sketra_width = pixels_wide;
    sketra_height = pixels_high;
}

void canvas(int width, int height, double factor) {
    // Written as !(factor > 0.0) so that a NaN factor is refused too; factor <= 0.0 would be false
    // for NaN and let it through.
    if (width < 1 || height < 1 || !(factor > 0.0)) throw py::value_error(MSG_CANVAS_SIZE);
    // The pixel size is cut down to whole pixels: 640 units at factor 1.5 give 960 pixels, 333
    // units at 1.25 give 416 rather than 416.25.
    const int wide = static_cast<int>(width * factor);
    const int high = static_cast<int>(height * factor);
    const auto [surface_wide, surface_high] = surface_size();
    // The drawable is not enlarged for a figure, so a figure that does not fit is refused before
    // the metrics change. The lower bound catches small factors: 1 unit at factor 0.5 would give 0
    // pixels.
    if (wide > surface_wide || high > surface_high || wide < 1 || high < 1)
        throw py::value_error(
            py::str(MSG_CANVAS_TOO_LARGE).format(wide, high, surface_wide, surface_high));
    // The window's metrics are saved only on the first call. A second canvas call without a
    // release in between would otherwise save the first figure's metrics as the window's, and
    // canvas_release would bring back the wrong ones.
    if (!CANVAS.active) {
        CANVAS.active = true;
        CANVAS.window_width = g_window_width;
        CANVAS.window_height = g_window_height;
        CANVAS.drawable_width = sketra_width;
        CANVAS.drawable_height = sketra_height;
        CANVAS.factor = g_screen_scale_factor;
    }
    set_metrics(width, height, static_cast<float>(factor), wide, high);
}

void canvas_release() {
    // Without an active canvas there is nothing saved, and restoring would write zeros or old
    // values. The test also makes it harmless to call this twice.
    if (!CANVAS.active) return;
    set_metrics(CANVAS.window_width, CANVAS.window_height, CANVAS.factor, CANVAS.drawable_width,
                CANVAS.drawable_height);
    CANVAS.active = false;
}

// The hook the library runs on a quit request. While a figure is shown, the throw leaves the quit
// before the process ends and unwinds to show_step. At other times it returns and the quit goes
// on.
void close_shown_window() {
    if (CANVAS.showing) throw WindowClosed{};
}

// Sets the window's size and waits (a second at most) until SDL reports it.
void resize_window(int width, int height) {
    // The new size may take effect only after the window system has answered, so the loop pumps
    // events and asks again, every 10 ms and 100 times at most. SDL_PumpEvents gathers events
    // without taking them from the queue, so they are still there for the library's next poll. If
    // the size never arrives, the function returns all the same.
    SDL_SetWindowSize(g_window, width, height);
    int sdl_width = 0;
    int sdl_height = 0;
    for (int waited = 0; waited < SHOW_RESIZE_WAIT_MS; waited += SHOW_RESIZE_STEP_MS) {
        SDL_PumpEvents();
        SDL_GetWindowSize(g_window, &sdl_width, &sdl_height);
        if (sdl_width == width && sdl_height == height) break;
        SDL_Delay(SHOW_RESIZE_STEP_MS);
    }
}

// Shows the window at width x height window units; the metrics follow the
// window.
void show_window(int width, int height) {
    // An active canvas is released first, so that the metrics saved below are the window's own and
    // not those of the figure drawn last.
    canvas_release();
    SDL_GetWindowSize(g_window, &CANVAS.hidden_width, &CANVAS.hidden_height);
    CANVAS.hidden_units_wide = g_window_width;
    CANVAS.hidden_units_high = g_window_height;
    CANVAS.hidden_pixels_wide = sketra_width;
    CANVAS.hidden_pixels_high = sketra_height;
    CANVAS.hidden_factor = g_screen_scale_factor;
    // The window gets its new size while still hidden and is shown afterwards. The drawable is
    // measured after that, since its pixel size depends on the window.
    resize_window(width, height);
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
    const auto [wide, high] = surface_size();
    // The factor is the smaller of the two ratios, so the content fits both ways. A window of 800
    // x 600 units with 1600 x 1200 pixels gives 2; with 1600 x 1100 pixels the ratios are 2 and
    // 1.83, and 1.83 is taken.
    const float fx = static_cast<float>(wide) / static_cast<float>(width);
    const float fy = static_cast<float>(high) / static_cast<float>(height);
    set_metrics(width, height, fx < fy ? fx : fy, wide, high);
    // Set last: until the window is up and its metrics are in place, a quit request still ends the
    // process as usual.
    CANVAS.showing = true;
}

// Hides the shown window and gives it back the size later figures are
// drawn in.
void hide_window() {
    // Cleared first, so that from here on a quit request is an ordinary one again and no
    // WindowClosed is thrown with nobody left to catch it.
    CANVAS.showing = false;
    SDL_HideWindow(g_window);
    // Both sizes are 0 until show_window has stored them, so hiding a window that was never shown
    // stops here and leaves size and metrics alone.
    if (CANVAS.hidden_width <= 0 || CANVAS.hidden_height <= 0) return;
    resize_window(CANVAS.hidden_width, CANVAS.hidden_height);
    // The metrics come back as they were saved, not as measured again, so the next figures find
    // the same state as before the showing.
    set_metrics(CANVAS.hidden_units_wide, CANVAS.hidden_units_high, CANVAS.hidden_factor,
                CANVAS.hidden_pixels_wide, CANVAS.hidden_pixels_high);
}

// One frame of a shown figure: finish, then a wait of `seconds`. False once
// the user closed the window (or pressed Escape): it is hidden again.
// NOTE: the wait is a plain delay, not g_sleep, which drops the key events
// it takes: an Escape pressed while waiting would be lost. The events wait
// in SDL's queue for the next finish instead.
bool show_step(double seconds) {
    try {
        // g_finish runs with the GIL held, since messages and the quit hook may come from it. The
        // GIL is released for the delay alone and is back when the try block is left.
        g_finish();
        py::gil_scoped_release release;
        // SDL waits in whole milliseconds and the fraction is dropped: 0.02 s gives 20 ms, 0.0165
        // s gives 16.
        SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
    } catch (const WindowClosed&) {
        hide_window();
        return false;
    }
    return true;
}

void bind_figure_canvas(py::module_& m) {
    // The hook is registered once, at import, and decides by CANVAS.showing whether it has
    // anything to do.
    sketra::at_quit(close_shown_window);
    def(m, "_canvas", &canvas,
        "Figure layer: draw the next frame at width x height window units and screen factor "
        "`factor` in the drawable's bottom-left corner.",
        py::arg("width"), py::arg("height"), py::arg("factor") = 1.0);
    def(m, "_canvas_release", &canvas_release, "Figure layer: the window's own metrics again.");
    def(
        m, "_surface_size", [] { return surface_size(); },
        "Figure layer: the drawable's size in pixels (the largest figure canvas).");
    def(m, "_show_window", &show_window,
        "Figure layer: shows the window at width x height window units.", py::arg("width"),
        py::arg("height"));
    def(m, "_hide_window", &hide_window, "Figure layer: hides the shown window again.");
    def(m, "_show_step", &show_step,
        "Figure layer: finish and wait; False once the shown window was closed.",
        py::arg("seconds"));
}

// ============================================================ module state

// Read-only library state as module attributes (sketra.window_width, ...),
// read at each access.
py::object module_state(const std::string& name) {
    // Python asks a module's __getattr__ only for names the module does not hold itself. These
    // names must therefore not be set as attributes anywhere, or the stored value would hide the
    // live one. There is no window test, so they can be read before init as well.
    if (name == "window_width") return py::int_(g_window_width);
    if (name == "window_height") return py::int_(g_window_height);
    if (name == "sketra_width") return py::int_(sketra_width);
    if (name == "sketra_height") return py::int_(sketra_height);
    if (name == "screen_scale_factor") return py::float_(g_screen_scale_factor);
    if (name == "highdpi_enabled") return py::bool_(g_highdpi_enabled);
    if (name == "antialiasing_level") return py::int_(g_antialiasing_level);
    if (name == "current_scale_id") return py::int_(g_current_scale_id);
    if (name == "clipping_enabled") return py::bool_(g_clipping_enabled != 0);
    if (name == "frame_number") return py::int_(g_frame_number);
    if (name == "current_line_color") return py::cast(g_current_line_color);
    if (name == "current_area_color") return py::cast(g_current_area_color);
    if (name == "current_marker_color") return py::cast(g_current_marker_color);
    if (name == "current_text_color") return py::cast(g_current_text_color);
    if (name == "current_line_size") return py::float_(g_current_line_size);
    if (name == "current_marker_size") return py::float_(g_current_marker_size);
    if (name == "current_marker_type") return py::int_(g_current_marker_type);
    if (name == "current_text_size") return py::float_(g_current_text_size);
    if (name == "current_text_angle") return py::float_(g_current_text_angle);
    // It has to be AttributeError: hasattr and getattr with a default depend on that type to see
    // that a name is missing.
    throw py::attribute_error("module 'sketra' has no attribute '" + name + "'");
}

// The bench's C++ side: the same frames as the Python loops of
// bench/python/bench_python.py, driven from C++ in the same process.
void bench_field_frame(const FloatArray& field, int map, double vmin, double vmax) {
    // The field is checked before g_cls, so a bad one leaves the frame untouched. The image spans
    // 0..nx by 0..ny, which makes one cell one data unit. Scale 0 is only selected here, so the
    // caller must have defined it.
    const float* v = data_2D(field, "field", 1);
    g_cls();
    g_sel_scale(0);
    g_image_2D(v, side(field, 1), side(field, 0), 0, 0, side(field, 1), side(field, 0), map, vmin,
               vmax);
    g_finish();
}

void bench_line_frame(const DoubleArray& x, const DoubleArray& y) {
    const double* px = data_1D(x, "x");
    const double* py_ = data_1D(y, "y");
    // An empty line is refused along with unequal lengths, so the frame always has data to draw.
    if (x.shape(0) != y.shape(0) || x.shape(0) == 0) shape_error("bench: x and y differ in length");
    g_cls();
    g_sel_scale(0);
    g_lines_2D(nullptr, px, py_, static_cast<int>(x.shape(0)));
    g_finish();
}

// The figure bench's C++ side: the frame the figure layer draws for a line
// plot with a grid, axis labels, a title and a legend, at the limits and
// plot rectangle the layer chose, driven from C++ with the layer's styles.
void bench_figure_frame(const DoubleArray& x, const DoubleArray& y, const DoubleArray& limits,
                        const DoubleArray& rect, int width, int height) {
    const double* px = data_1D(x, "x");
    const double* py_ = data_1D(y, "y");
    const double* l = data_1D(limits, "limits");
    const double* r = data_1D(rect, "rect");
    // The C calls below index l and r from 0 to 3 directly, so both lengths must be exactly 4. The
    // limits are x0, x1, y0, y1 and the rectangle is position, width and height.
    if (x.shape(0) != y.shape(0) || limits.shape(0) != 4 || rect.shape(0) != 4)
        shape_error("bench: x and y of one length, four limits and four rectangle values");
    // With factor 1.0 one window unit is one pixel. The canvas comes before the scale is defined
    // and the frame cleared, since both work with the metrics it sets.
    canvas(width, height, 1.0);
    g_scr_color(1, 1, 1);
    g_cls();
    g_def_scale_2D(0, l[0], l[1], l[2], l[3], r[0], r[1], r[2], r[3]);
    // Attributes and axis modes last from frame to frame, so the ones this frame depends on are
    // set again here and below: linear axes, clipping, solid lines, text angle 0.
    g_log_axes(0, 0, 0);
    g_sel_scale(0);
    g_clipping(1);
    g_line_color(0.85f, 0.85f, 0.85f, 1);
    g_line_width(1);
    g_line_type(0);
    // The grid is drawn before the data so that the line lies on top of it. The axes, title and
    // legend follow; the legend has to come after g_lines_2D, whose name "data" makes its entry.
    g_grid_2D(0);
    g_line_color(31 / 255.0f, 119 / 255.0f, 180 / 255.0f, 1);
    g_line_width(2);
    g_line_type(0);
    g_lines_2D("data", px, py_, static_cast<int>(x.shape(0)));
    g_line_color(0, 0, 0, 1);
    g_line_width(1);
    g_text_color(0, 0, 0, 1);
    g_text_size(14);
    g_text_angle(0);
    g_axes_2D("x", "y");
    g_text_size(16);
    g_title("%s", "Bench");
    g_text_size(14);
    g_legend(G_LEGEND_TOP_RIGHT);
    g_finish();
    // Released only after g_finish, so the frame is presented and read back at the figure's size.
    canvas_release();
}

// ============================================== axes for real data

// Time axes, chosen ticks, twins, equal aspect, reference lines, spans,
// annotations, horizontal error bars and box plots.
void bind_real_data_axes(py::module_& m) {
    def_free(
        m, "time_ticks",
        [](double t0, double t1, int count, int max_ticks) {
            if (max_ticks < 1) max_ticks = 1;  // the call itself reports "no room"
            // Works as in ticks: the array is made at its largest size, filled in place and cut
            // down to the n ticks found.
            py::array_t<double> out(max_ticks);
            const int n = g_time_ticks(t0, t1, count, out.mutable_data(), max_ticks);
            out.resize({n});
            return out;
        },
        "Calendar ticks of UTC seconds between t0 and t1, as a float64 array.", py::arg("t0"),
        py::arg("t1"), py::arg("count") = 5, py::arg("max_ticks") = 256);
    def_free(m, "time_axes", &g_time_axes, "The x and/or y axis of 2D scale id hold UTC times.",
             py::arg("id"), py::arg("time_x"), py::arg("time_y"));
    def_free(
        m, "axis_ticks",
        [](int id, int axis, const DoubleArray& values, const py::object& labels) {
            const double* v = data_1D(values, "values");
            const int n = count_of(values.shape(0));
            // keep owns the label texts and pointers holds what the C call reads. Both are locals
            // of the lambda, so they last until g_axis_ticks has returned.
            std::vector<std::string> keep;
            std::vector<const char*> pointers;
            if (!labels.is_none()) {
                // The texts are all collected before any c_str() is taken. push_back may move the
                // strings to new memory, and a pointer taken during this loop could then lead
                // nowhere. None gets an empty place holder, so position k stays the same in both
                // vectors.
                for (const py::handle& l : labels)
                    keep.push_back(l.is_none() ? std::string() : py::cast<std::string>(l));
                if (static_cast<int>(keep.size()) != n)
                    shape_error("axis_ticks: labels has " + std::to_string(keep.size()) +
                                " texts, not " + std::to_string(n));
                size_t k = 0;
                for (const py::handle& l : labels) {
                    // For the labels "a", None, "c" keep holds "a", "" and "c", while the pointers
                    // are "a", null and "c". The null is what tells the library to format that
                    // value itself, which an empty text would not.
                    pointers.push_back(l.is_none() ? nullptr : keep[k].c_str());
                    ++k;
                }
            }
            g_axis_ticks(id, axis, v, labels.is_none() ? nullptr : pointers.data(), n);
        },
        "Ticks of axis 0 (x) or 1 (y) of scale id at the values, with the labels (None: the "
        "values formatted); empty values: automatic again.",
        py::arg("id"), py::arg("axis"), py::arg("values"),
        py::arg("labels").none(true) = py::none());
    def_free(m, "twin_2D", &g_twin_2D,
             "Scale twin shares id's rectangle and x range; its y axis on the right.",
             py::arg("id"), py::arg("twin"));
    def_free(m, "aspect_2D", &g_aspect_2D,
             "One unit of y spans `ratio` units of x on screen (0: free).", py::arg("id"),
             py::arg("ratio"));
    def(m, "hline_2D", &g_hline_2D, "A line across the current 2D scale at y.", py::arg("y"));
    def(m, "vline_2D", &g_vline_2D, "A line across the current 2D scale at x.", py::arg("x"));
    def(m, "hspan_2D", &g_hspan_2D, "A band across the current 2D scale between y0 and y1.",
        py::arg("y0"), py::arg("y1"));
    def(m, "vspan_2D", &g_vspan_2D, "A band across the current 2D scale between x0 and x1.",
        py::arg("x0"), py::arg("x1"));
    def(
        m, "annotate_2D",
        [](double x, double y, double text_x, double text_y, const std::string& text) {
            g_annotate_2D(x, y, text_x, text_y, "%s", text.c_str());
        },
        "Text centred on (text_x, text_y) with an arrow to (x, y).", py::arg("x"), py::arg("y"),
        py::arg("text_x"), py::arg("text_y"), py::arg("text"));
    def(
        m, "error_bars_x_2D",
        [](const DoubleArray& x, const DoubleArray& y, const DoubleArray& left,
           const py::object& right, const py::object& label) {
            // As with the vertical bars, the lengths of y and left are checked against x first.
            // right is optional and goes out as null when it is None, which stands for bars of
            // equal length on both sides.
            const int n = item_count("error_bars_x_2D", x, {{"y", &y}, {"left", &left}});
            DoubleArray r;
            const double* pr = optional_1D(right, r, "error_bars_x_2D", "right", n);
            std::string l;
            g_error_bars_x_2D(label_of(label, l), x.data(), y.data(), left.data(), pr, n);
        },
        "Horizontal error bars from x - left to x + right (None: right = left), with caps.",
        py::arg("x"), py::arg("y"), py::arg("left"), py::arg("right").none(true) = py::none(),
        py::arg("label").none(true) = py::none());
    def(
        m, "box_2D",
        [](const DoubleArray& values, double position, double width, const py::object& label) {
            // The values are a sample for one box, not points over x, so there is no second array
            // to match and only the number of dimensions and the count are checked.
            const double* v = data_1D(values, "values");
            std::string l;
            g_box_2D(label_of(label, l), v, count_of(values.shape(0)), position, width);
        },
        "A box plot of the values at x = position, width data units wide.", py::arg("values"),
        py::arg("position"), py::arg("width") = 0.5, py::arg("label").none(true) = py::none());
}

void bind_test_hooks(py::module_& m) {
    // Bound with m.def directly, since it reads this module's own pointer and needs no library.
    // The address goes out as an integer, which a test can compare with the address numpy gives
    // for its array.
    m.def(
        "_last_array_address", [] { return reinterpret_cast<uintptr_t>(last_array_data); },
        "Test hook: the address of the data the last array argument was read from.");
    def(m, "_bench_field_frame", &bench_field_frame,
        "Bench hook: cls, sel_scale(0), image_2D of the field over its own size, finish.",
        py::arg("field"), py::arg("map"), py::arg("vmin"), py::arg("vmax"));
    def(m, "_bench_line_frame", &bench_line_frame,
        "Bench hook: cls, sel_scale(0), lines_2D through x, y, finish.", py::arg("x"),
        py::arg("y"));
    def(m, "_bench_figure_frame", &bench_figure_frame,
        "Bench hook: the figure layer's frame of a line plot with grid, labels, title and "
        "legend, at the given limits (x0, x1, y0, y1) and plot rectangle.",
        py::arg("x"), py::arg("y"), py::arg("limits"), py::arg("rect"), py::arg("width"),
        py::arg("height"));
}

}  // namespace

// Runs once, at import. The messages come first, so the hooks and exception classes are in place
// before the rest is bound. The types come before the calls that use them, because pybind11 writes
// the argument types into a function's signature text when it is bound and knows only the types
// registered by then.
PYBIND11_MODULE(_core, m) {
    m.doc() = "SKETRA, the 2D/3D scientific plotting library, from Python.";
    bind_messages(m);
    bind_types(m);
    bind_lifecycle(m);
    bind_input(m);
    bind_scales(m);
    bind_attributes(m);
    bind_primitives(m);
    bind_lights(m);
    bind_text(m);
    bind_capture(m);
    bind_axes(m);
    bind_colormaps(m);
    bind_items(m);
    bind_fields(m);
    bind_layout(m);
    bind_figure_canvas(m);
    bind_real_data_axes(m);
    bind_test_hooks(m);
    // Stored in the module under the name __getattr__, the function is found by Python's own
    // lookup for missing module attributes, so no module subclass is needed.
    m.attr("__getattr__") = py::cpp_function(&module_state, py::arg("name"));
}
