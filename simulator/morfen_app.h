// The Morfen Simulator's run: the fields, the loop of steps and frames,
// the keys, the pictures and the movie, for one set of options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morfen_fast_step.h"
#include "morfen_options.h"
#include "morfen_view.h"

class MorfenApp {
public:
    // Allocates the fields and sets the initial state; draws nothing. The
    // library must be started (g_init) before anything is drawn.
    explicit MorfenApp(const MorfenOptions& options);

    // The loop: frames every steps_per_frame steps until --frames frames
    // have been shown (returns 0), the field turns non-finite or a frame
    // file or the movie cannot be saved (returns 1, after a message on
    // standard error). Escape and the close button end the process inside
    // the library with status 0.
    int run();

    // Fills the fields from the seed and sets the step count to 0.
    void restart();
    // One frame's worth of steps, unless paused.
    void advance();
    // Draws the current state into the back buffer (nothing presented).
    void draw() const;
    // What draw shows.
    MorfenFrame frame() const;
    // Acts on the keys pressed since the last look (g_key_state).
    void handle_keys();
    // True while every value of both fields is finite.
    bool finite() const;

    uint32_t step() const { return step_; }
    bool paused() const { return paused_; }
    bool contour() const { return contour_; }
    int steps_per_frame() const { return steps_per_frame_; }
    int selected() const { return selected_; }  // -1, or 0..3 for a..d
    const morfen::Coefficients& coefficients() const { return k_; }
    const double* u() const { return fields_.u; }
    const double* v() const { return fields_.v; }
    int size() const { return options_.size; }
    // The file the last S press saved, or "".
    const std::string& last_saved() const { return last_saved_; }

private:
    void present();
    void save_snapshot();
    int stop_on_failed_save();
    bool pressed(int key);

    MorfenOptions options_;
    morfen::Coefficients k_;
    std::vector<double> storage_[4];
    morfen::Fields fields_;
    morfen::FastStepper stepper_;
    uint32_t step_ = 0;
    bool paused_ = false;
    int steps_per_frame_;
    int selected_ = -1;
    bool contour_ = false;
    std::string last_saved_;
    // g_save_failures as the run expects it: the snapshots' own failures
    // (told by their message) do not stop the run.
    int64_t expected_save_failures_ = 0;
    std::vector<bool> was_down_;
};
