// morfen_app: one run of the Morfen Simulator.
//
// Owns the fields (through MorfenApp), the step count, the pause, the
// selected parameter and the pictures' numbering. Offers the loop of steps
// and frames and the keys. Calls the model (initialise, the fast step), the
// view (the frame) and SKETRA's frame cycle, key state, picture saving and
// movie recording.
#include "morfen_app.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "sketra.h"

namespace {

constexpr double FRAME_PAUSE_SECONDS = 0.1;
constexpr int MOVIE_FRAMES_PER_SECOND = 10;  // the simulator's pace
constexpr double PARAMETER_UP = 1.05;
constexpr double PARAMETER_DOWN = 0.95;
constexpr const char* SNAPSHOT_NAME = "morfen_snapshot_%04d.png";
constexpr int MAX_SNAPSHOTS = 10000;
constexpr const char* PARAMETER_NAMES = "abcd";

// Key codes as g_key_state numbers them.
constexpr int KEY_SPACE = ' ';
constexpr int KEY_UP = 29;
constexpr int KEY_DOWN = 31;

// A file name in a capture pattern: its own percent signs doubled.
std::string as_pattern(const std::string& path) {
    std::string pattern;
    for (char ch : path) {
        pattern += ch;
        if (ch == '%') pattern += '%';
    }
    return pattern;
}

std::string format(const char* fmt, double x, double y = 0) {
    char text[128];
    std::snprintf(text, sizeof text, fmt, x, y);
    return text;
}

}  // namespace

MorfenApp::MorfenApp(const MorfenOptions& options)
    : options_(options),
      k_(morfen_coefficients(options)),
      steps_per_frame_(options.steps_per_frame),
      contour_(options.contour),
      was_down_(G_KEY_CODE_COUNT, false) {
    for (std::vector<double>& field : storage_) field.assign(morfen::field_cells(options.size), 0);
    restart();
}

void MorfenApp::restart() {
    fields_ = {storage_[0].data(), storage_[1].data(), storage_[2].data(), storage_[3].data()};
    morfen::initialise(options_.size, options_.seed, fields_.u, fields_.v);
    step_ = 0;
}

void MorfenApp::advance() {
    if (paused_) return;
    stepper_.run(options_.size, k_, fields_, steps_per_frame_);
    step_ += static_cast<uint32_t>(steps_per_frame_);
}

bool MorfenApp::finite() const {
    const long cells = morfen::field_cells(options_.size);
    for (long m = 0; m < cells; ++m)
        if (!std::isfinite(fields_.u[m]) || !std::isfinite(fields_.v[m])) return false;
    return true;
}

MorfenFrame MorfenApp::frame() const {
    MorfenFrame frame;
    frame.u = fields_.u;
    frame.grid = options_.size + 2;
    frame.image = options_.view == MorfenView::image;
    frame.contour = contour_;
    frame.contour_level = options_.contour_level;
    frame.math = options_.math;
    frame.step = step_;
    frame.a = k_.a;
    frame.b = k_.b;
    frame.c = k_.c;
    frame.d = k_.d;
    MorfenOptions now = options_;
    now.a = k_.a;
    now.b = k_.b;
    now.c = k_.c;
    now.d = k_.d;
    now.steps_per_frame = steps_per_frame_;
    // The simulator's own run shows its eleven lines alone.
    if (morfen_options_differ_from_default(now)) {
        frame.notes.push_back(format("grid %.0f x %.0f", options_.size, options_.size));
        frame.notes.push_back(
            format("Du = %g, Dv = %g", options_.u_diffusion, options_.v_diffusion));
        frame.notes.push_back(format("dt = %g", options_.time_step));
        frame.notes.push_back(format("seed %.0f", options_.seed));
        frame.notes.push_back(format("%.0f steps per frame", steps_per_frame_));
    }
    if (selected_ >= 0) {
        char text[64];
        std::snprintf(text, sizeof text, "selected: %c (Up/Down: +-5%%)",
                      PARAMETER_NAMES[selected_]);
        frame.notes.push_back(text);
    }
    if (paused_) frame.notes.push_back("paused (Space resumes)");
    return frame;
}

void MorfenApp::draw() const { morfen_draw_frame(frame()); }

// A key pressed since the last look: down now, or pressed and released
// again within one poll (seen as released without having been seen down).
bool MorfenApp::pressed(int key) {
    const G_INPUT_STATE state = g_key_state(key);
    const bool was_down = was_down_[key];
    was_down_[key] = state == G_DOWN || state == G_HOLD;
    return state == G_DOWN || (state == G_UP && !was_down);
}

void MorfenApp::handle_keys() {
    if (pressed(KEY_SPACE)) paused_ = !paused_;
    if (pressed('r') | pressed('R')) restart();
    if (pressed('s') | pressed('S')) save_snapshot();
    if (pressed('c') | pressed('C')) contour_ = !contour_;
    // '+' is shift and '=' on most keyboards.
    if ((pressed('+') | pressed('=')) && steps_per_frame_ < MORFEN_MAX_STEPS_PER_FRAME)
        steps_per_frame_ *= 2;
    if (pressed('-') && steps_per_frame_ > 1) steps_per_frame_ /= 2;
    for (int p = 0; p < 4; ++p)
        if (pressed('1' + p)) selected_ = p;
    double* parameter[4] = {&k_.a, &k_.b, &k_.c, &k_.d};
    const bool up = pressed(KEY_UP);
    const bool down = pressed(KEY_DOWN);
    if (selected_ >= 0 && up) *parameter[selected_] *= PARAMETER_UP;
    if (selected_ >= 0 && down) *parameter[selected_] *= PARAMETER_DOWN;
}

// Draws the current frame again and saves it under the first free number.
void MorfenApp::save_snapshot() {
    char name[64];
    for (int number = 1; number <= MAX_SNAPSHOTS; ++number) {
        std::snprintf(name, sizeof name, SNAPSHOT_NAME, number);
        if (access(name, F_OK) != 0) break;
    }
    char cwd[4096];
    const std::string path = getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + name : name;
    draw();
    const int64_t failures = g_save_failures();
    g_save_frame(as_pattern(path).c_str());
    g_finish();
    // A snapshot that could not be written has said so; the run goes on.
    if (g_save_failures() != failures) {
        expected_save_failures_ += g_save_failures() - failures;
        return;
    }
    last_saved_ = path;
    std::printf("Saved the frame as %s\n", path.c_str());
    std::fflush(stdout);
}

void MorfenApp::present() {
    draw();
    if (!options_.png_pattern.empty()) g_save_frame(options_.png_pattern.c_str());
    g_finish();
    handle_keys();
    // Without a display nobody watches: no pause between frames.
    if (!options_.headless) {
        g_sleep(FRAME_PAUSE_SECONDS);
        handle_keys();
    }
}

// The library has told what could not be saved; an unattended run must not
// end as if its output were there.
int MorfenApp::stop_on_failed_save() {
    std::fprintf(stderr, "morfen_simulator: the output could not be saved at step %u; stopping\n",
                 step_);
    return 1;
}

int MorfenApp::run() {
    expected_save_failures_ = g_save_failures();
    if (!options_.movie.empty()) {
        g_start_movie(options_.movie.c_str(), MOVIE_FRAMES_PER_SECOND);
        if (g_save_failures() != expected_save_failures_) return stop_on_failed_save();
    }
    for (long shown = 0;;) {
        if (!finite()) {
            std::fprintf(stderr,
                         "morfen_simulator: the field is no longer finite at step %u; stopping "
                         "(try a smaller --dt)\n",
                         step_);
            return 1;
        }
        present();
        if (g_save_failures() != expected_save_failures_) return stop_on_failed_save();
        if (options_.frames > 0 && ++shown >= options_.frames) {
            // The movie is finished here, where its failure can still change
            // the status.
            if (!options_.movie.empty()) g_stop_movie();
            return g_save_failures() != expected_save_failures_ ? stop_on_failed_save() : 0;
        }
        advance();
    }
}
