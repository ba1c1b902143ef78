// Navigation of scales with synthetic pointer, button and wheel events:
// window-to-data mapping, pan, wheel zoom, box zoom, the double click, the
// limits of a 2D view; orbit, zoom and restore of a 3D camera. Positions are
// checked where the GPU puts them: marker pixels in the back buffer and the
// uploaded "Matrices" block.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// Must stay the colour that draw_marker_frame sets with g_marker_color(0, 0, 1, 1), since find
// locates the marker by this colour alone.
const Rgba MARKER = rgba(0.0f, 0.0f, 1.0f);

// Window units to the SDL points an event carries (SDL reports points,
// which the library divides by screen / retina factor).
int sdl(double units) {
    // Rounds to the nearest whole point, so a fractional position reaches the library up to half a
    // point away from the one asked for. With a screen factor of 2 and a retina factor of 1, 300
    // units become 600 points.
    return static_cast<int>(std::lround(units * g_screen_scale_factor / g_retina_scale_factor));
}

// The motion goes ahead of the button event, so the pointer already stands at the press when the
// button goes down. The single poll at the end makes the call one frame's input; the caller then
// runs g_navigate_2D or g_navigate_3D once to act on it. A `clicks` of 2 marks the second press of
// a double click.
void press(uint8_t button, double x, double y, int clicks = 1) {
    push_mouse_motion(sdl(x), sdl(y));
    push_mouse_button(button, true, sdl(x), sdl(y), clicks);
    g_poll_events();
}
// Leaves the buttons as they are: between press and release this is a drag step, otherwise a plain
// hover. Like press, it ends one frame's input with its poll.
void move_to(double x, double y) {
    push_mouse_motion(sdl(x), sdl(y));
    g_poll_events();
}
void release(uint8_t button, double x, double y) {
    push_mouse_motion(sdl(x), sdl(y));
    push_mouse_button(button, false, sdl(x), sdl(y));
    g_poll_events();
}
// push_wheel is given no position, so the motion before it decides which point the zoom is about.
// Positive steps zoom in, negative ones out.
void wheel_at(double x, double y, int steps) {
    push_mouse_motion(sdl(x), sdl(y));
    push_wheel(steps);
    g_poll_events();
}
// The four polls of a double click, with one frame's `navigate` after each.
void double_click(double x, double y, const std::function<void()>& navigate) {
    // Click count 1, then 2 on the second press: the synthetic events carry the count themselves,
    // so no timing between the clicks is involved.
    press(SDL_BUTTON_LEFT, x, y, 1);
    navigate();
    release(SDL_BUTTON_LEFT, x, y);
    navigate();
    press(SDL_BUTTON_LEFT, x, y, 2);
    navigate();
    release(SDL_BUTTON_LEFT, x, y);
    navigate();
}

// Drawing attributes and window size are global state of the library, shared by the tests of the
// process. SetUp saves the attributes and TearDown puts them back, so a test may change marker,
// line and window freely without disturbing the next one.
class NavigateTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        reset_input_for_synthetic_pointer();
        marker_color_ = g_current_marker_color;
        marker_size_ = g_current_marker_size;
        marker_type_ = g_current_marker_type;
        line_color_ = g_current_line_color;
        line_size_ = g_current_line_size;
        line_stipple_ = g_current_line_stipple;
    }
    void TearDown() override {
        // Also done in SetUp: a test that stops at a failed ASSERT never reaches its own release
        // call, and the next test must not start in the middle of that drag.
        reset_input_for_synthetic_pointer();
        g_marker_color_s(marker_color_);
        g_marker_size(marker_size_);
        g_marker_type(marker_type_);
        g_line_color_s(line_color_);
        g_line_width(line_size_);
        // g_line_type takes an index, but what was saved is the stipple pattern, so the index is
        // found by searching the table. With no match the line type stays as the test left it;
        // with several, the last one stands.
        for (int t = 0; t < G_LINE_TYPE_COUNT; ++t)
            if (g_stipple_type[t] == line_stipple_) g_line_type(t);
        // Undoes the resize to 1600 that the factor 2 cases make. Comparing the width is enough
        // here, because those cases change width and height together.
        if (sketra_width != WINDOW_WIDTH) resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
        ignore_real_pointer(false);
    }

private:
    // The attributes as SetUp found them, valid from then until TearDown hands them back.
    G_COLOR marker_color_{}, line_color_{};
    float marker_size_ = 0, line_size_ = 0;
    int marker_type_ = 0, line_stipple_ = 0;
};

// Carries no unit of its own: it holds data values, window units or drawable pixels depending on
// the function. gpu_window_point, for one, takes data and returns window units, while Blob::centre
// is in drawable pixels.
struct Point {
    double x, y;
};

std::string str(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// A difference of 8 in a channel still matches, 9 does not. Alpha is not compared.
bool close_to(const Rgba& a, const Rgba& b) {
    const int tolerance = 8;
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The mean position (drawable pixels, top-left origin, pixel centres) of
// every pixel of `colour`, and their number.
struct Blob {
    Point centre;
    int count;
};
Blob find(const Rgba& colour) {
    // Reads the whole drawable back, row by row from the top, which is why the index below is y *
    // width + x.
    const std::vector<Rgba> pixels = drawable_region(0, 0, sketra_width, sketra_height);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < sketra_height; ++y)
        for (int x = 0; x < sketra_width; ++x)
            if (close_to(pixels[static_cast<size_t>(y) * sketra_width + x], colour)) {
                // The half moves from a pixel's index to its centre: a marker covering columns 4
                // to 11 has its middle at 8.0, where the bare indices would give 7.5.
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    // With no matching pixel the centre is (-1, -1), which also avoids dividing by zero. Callers
    // should look at `count` before they rely on the centre.
    return {{n ? sx / n : -1, n ? sy / n : -1}, n};
}

// One frame of a navigated 2D scale holding one square marker at `m`.
Blob draw_marker_frame(int id, Point m) {
    g_cls();
    // Navigation comes before the scale is selected and drawn in, so the marker shows this frame's
    // view and not the one before. No events are polled here: press, move_to or release must have
    // done that already.
    g_navigate_2D(id);
    g_sel_scale(id);
    g_marker_type(0);
    g_marker_size(8);
    g_marker_color(0, 0, 1, 1);
    g_marker_2D(m.x, m.y);
    // Markers are collected in a batch; they have to be flushed before find reads the pixels back.
    g_vertex_buffer_flush();
    return find(MARKER);
}

// Where the uploaded matrices and the viewport put data point `p` of the
// current 2D scale, in window units from the top-left corner.
Point gpu_window_point(Point p) {
    // Both the matrices and the viewport belong to the scale selected last, so callers select the
    // scale in question first, unless they test that the current one is updated by itself.
    const G_MATRICES_BLOCK m = read_matrices();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // The matrix is column-major: elements 0 and 5 scale, 12 and 13 shift. For x from -50 to 50,
    // proj[0] is 2 / 100 = 0.02 and proj[12] is 0, so x = -50 gives -1, the left edge of the
    // viewport.
    const double ndc_x = m.proj[0] * p.x + m.proj[12];
    const double ndc_y = m.proj[5] * p.y + m.proj[13];
    const double px = vp[0] + (ndc_x + 1) / 2 * vp[2];
    const double py_up = vp[1] + (ndc_y + 1) / 2 * vp[3];
    const double sf = g_screen_scale_factor;
    // OpenGL counts rows from the bottom while window units count from the top, hence the
    // subtraction from the drawable height. Dividing by the screen factor turns pixels into window
    // units.
    return {px / sf, (sketra_height - py_up) / sf};
}

// Starts from NaN, so that if the call refuses and writes nothing, the comparisons made with the
// result fail too instead of passing on a leftover value.
Point data_at(int id, Point w) {
    Point p{NAN, NAN};
    EXPECT_EQ(g_window_to_data_2D(id, w.x, w.y, &p.x, &p.y), 1);
    return p;
}

// --------------------------------------------------------- window to data

TEST_F(NavigateTest, WindowToDataInvertsTheScaleMapping) {
    struct Case {
        const char* name;
        double x_0, x_1, y_0, y_1, x_pos, y_pos, width, height;
        Point window, data;
    };
    // In "unequal units" the point lies (200 - 100) / 400 = 0.25 along x, giving 2.5 of 0..10, and
    // (300 - 150) / 200 = 0.75 up from the bottom edge. "Mirrored x" takes the same quarter from
    // 10 towards 0, giving 7.5. Points outside the rectangle are extrapolated, not clamped: (50 -
    // 100) / 100 = -0.5 gives -5.
    const Case cases[] = {
        {"top-left corner", -50, 50, -50, 50, 20, 20, 560, 560, {20, 20}, {-50, 50}},
        {"bottom-right corner", -50, 50, -50, 50, 20, 20, 560, 560, {580, 580}, {50, -50}},
        {"centre", -50, 50, -50, 50, 20, 20, 560, 560, {300, 300}, {0, 0}},
        {"y down, window units", 0, 800, 600, 0, 0, 0, 800, 600, {100, 200}, {100, 200}},
        {"unequal units", 0, 10, 0, 1, 100, 100, 400, 200, {200, 150}, {2.5, 0.75}},
        {"mirrored x", 10, 0, 0, 1, 100, 100, 400, 200, {200, 300}, {7.5, 0}},
        {"outside the rectangle", 0, 10, 0, 10, 100, 100, 100, 100, {50, 250}, {-5, -5}},
    };
    for (const Case& c : cases) {
        g_def_scale_2D(11, c.x_0, c.x_1, c.y_0, c.y_1, c.x_pos, c.y_pos, c.width, c.height);
        const Point p = data_at(11, c.window);
        EXPECT_NEAR(p.x, c.data.x, 1e-4) << c.name;
        EXPECT_NEAR(p.y, c.data.y, 1e-4) << c.name;
    }
}

TEST_F(NavigateTest, WindowToDataGivesValuesOnLogAxes) {
    // x from 10^0 to 10^3 on a log axis, y linear from 0 to 1.
    g_def_scale_2D(16, 1, 1000, 0, 1, 100, 100, 300, 200);
    // Comes after the definition, whose range is given in plain values (1 and 1000), not in
    // exponents. The flags are x, then y.
    g_log_axes(16, 1, 0);
    struct Case {
        Point window, data;
    };
    // Three decades over 300 units make 100 units a decade: window x = 200 is 10^1 = 10, and 250
    // is 10^1.5 = 31.6228.
    for (const Case& c : {Case{{100, 300}, {1, 0}}, Case{{400, 100}, {1000, 1}},
                          Case{{250, 200}, {31.6228, 0.5}}, Case{{200, 200}, {10, 0.5}}}) {
        const Point p = data_at(16, c.window);
        // The tolerance is relative, 0.1 % of the value, because an equal error in position on a
        // log axis means an equal factor in the value, not an equal difference.
        EXPECT_NEAR(p.x, c.data.x, 1e-3 * c.data.x) << "window " << str(c.window);
        EXPECT_NEAR(p.y, c.data.y, 1e-5) << "window " << str(c.window);
    }
    // A wheel step in log space keeps the value under the pointer.
    const Point before = data_at(16, {250, 200});
    wheel_at(250, 200, 1);
    g_navigate_2D(16);
    const Point after = data_at(16, {250, 200});
    EXPECT_NEAR(after.x, before.x, 1e-3 * before.x);
    // The log setting is taken off before the scale is defined again, since the range starting at
    // 0 has no logarithm.
    g_log_axes(16, 0, 0);  // linear again
    g_def_scale_2D(16, 0, 1, 0, 1, 100, 100, 300, 200);
}

TEST_F(NavigateTest, WindowToDataRefusesThreeDimensionalAndUndefinedScales) {
    g_def_scale_3D_fix(12, -1, 1, -1, 1, -1, 1, 0, 0, 100, 100);
    // Marker values: a refused call must return 0 and leave the caller's variables as they were,
    // which the last two checks confirm.
    double x = 7, y = 8;
    EXPECT_EQ(g_window_to_data_2D(12, 50, 50, &x, &y), 0);
    // Relies on no other test of the process defining slot 127; the refusal test further down
    // needs the same of slot 126.
    EXPECT_EQ(g_window_to_data_2D(127, 50, 50, &x, &y), 0) << "a slot never defined";
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

// The rectangle spans x from 100 to 300 and y from 50 to 150 and is half open: 299.5 is inside,
// 300 is not, and y = 150 is outside too. Rectangles that touch therefore never both claim a point
// on their common edge.
TEST_F(NavigateTest, InScaleIncludesTheTopLeftEdgesOnly) {
    g_def_scale_2D(13, 0, 1, 0, 1, 100, 50, 200, 100);
    struct Case {
        double x, y;
        int inside;
    };
    for (const Case& c : {Case{100, 50, 1}, Case{299.5, 149.5, 1}, Case{300, 100, 0},
                          Case{200, 150, 0}, Case{99.9, 100, 0}, Case{200, 49, 0}})
        EXPECT_EQ(g_in_scale(13, c.x, c.y), c.inside) << "point " << str({c.x, c.y});
}

// -------------------------------------------------------------------- pan

TEST_F(NavigateTest, LeftDragMovesTheDrawingByTheDrag) {
    struct Case {
        const char* name;
        double x_0, x_1, y_0, y_1;
        int drawable_w;  // 1600 doubles the screen factor
        Point marker;    // data
        Point from;      // window units
        Point by;        // window units
    };
    const Case cases[] = {
        {"y up", -50, 50, -50, 50, 800, {10, 5}, {300, 300}, {37, -23}},
        {"y down", 0, 560, 560, 0, 800, {200, 300}, {250, 260}, {-41, 58}},
        {"unequal units, factor 2", 0, 1, -1000, 1000, 1600, {0.5, 100}, {400, 200}, {60, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resizing comes first, since the screen factor read on the next line and the scale
        // defined after it depend on the window's size. The height keeps the ratio 4:3.
        if (sketra_width != c.drawable_w) resize_window(c.drawable_w, c.drawable_w * 3 / 4);
        const float sf = g_screen_scale_factor;
        g_def_scale_2D(3, c.x_0, c.x_1, c.y_0, c.y_1, 20, 20, 560, 560);
        const Blob before = draw_marker_frame(3, c.marker);
        ASSERT_GT(before.count, 0) << "marker not drawn";
        // The frame drawn after the press, before the pointer has moved, is where the scale takes
        // hold of the drag.
        press(SDL_BUTTON_LEFT, c.from.x, c.from.y);
        draw_marker_frame(3, c.marker);
        // Goes halfway first, so the test also shows that the steps add up to the whole drag:
        // neither is lost and neither is counted twice.
        move_to(c.from.x + c.by.x * 0.5, c.from.y + c.by.y * 0.5);
        draw_marker_frame(3, c.marker);
        move_to(c.from.x + c.by.x, c.from.y + c.by.y);
        const Blob after = draw_marker_frame(3, c.marker);
        // An equal number of pixels means the marker is still whole. A marker cut by the edge of
        // the rectangle would have a shifted mean and make the distances below meaningless.
        ASSERT_EQ(after.count, before.count) << "marker cut or lost";
        // The drag is in window units and the blob in drawable pixels: with a factor of 2, a drag
        // of 60 units has to move the marker 120 pixels.
        EXPECT_NEAR(after.centre.x - before.centre.x, c.by.x * sf, 0.5)
            << "marker " << str(before.centre) << " -> " << str(after.centre);
        EXPECT_NEAR(after.centre.y - before.centre.y, c.by.y * sf, 0.5)
            << "marker " << str(before.centre) << " -> " << str(after.centre);

        // Released, the view stays where the drag left it.
        release(SDL_BUTTON_LEFT, c.from.x + c.by.x, c.from.y + c.by.y);
        // Moves back to the start with no button held; a drag that had not ended would pull the
        // drawing back along with it.
        move_to(c.from.x, c.from.y);
        const Blob later = draw_marker_frame(3, c.marker);
        EXPECT_NEAR(later.centre.x, after.centre.x, 0.01);
        EXPECT_NEAR(later.centre.y, after.centre.y, 0.01);
    }
}

TEST_F(NavigateTest, DragStartedOutsideTheRectangleDoesNothing) {
    g_def_scale_2D(3, -50, 50, -50, 50, 20, 20, 560, 560);
    // A byte copy of the camera. Comparing it with memcmp below allows no change at all, not even
    // one of rounding.
    G_CAMERA defined = sketra_inner_scale[3].camera;
    press(SDL_BUTTON_LEFT, 700, 300);
    g_navigate_2D(3);
    // The pointer enters the rectangle (20 to 580) with the button still down. What counts is
    // where the press was, at x = 700, so this must not start a pan.
    move_to(400, 300);
    g_navigate_2D(3);
    EXPECT_EQ(std::memcmp(&defined, &sketra_inner_scale[3].camera, sizeof defined), 0);
    release(SDL_BUTTON_LEFT, 400, 300);
    wheel_at(700, 300, 3);
    g_navigate_2D(3);
    EXPECT_EQ(std::memcmp(&defined, &sketra_inner_scale[3].camera, sizeof defined), 0)
        << "a wheel step outside the rectangle zooms nothing";
}

// ------------------------------------------------------------------- wheel

TEST_F(NavigateTest, WheelZoomsAboutThePointerWithinHalfAPixel) {
    struct Case {
        const char* name;
        double x_0, x_1, y_0, y_1;
        int drawable_w;
        Point pointer;
        std::vector<int> steps;  // one frame each
    };
    // The steps are applied one after another and judged by their running total: 3, -1, -4, 2
    // passes through 3, 2, -2 and ends at 0, where the range must have its first width again.
    const Case cases[] = {
        {"one step in", -50, 50, -50, 50, 800, {123, 456}, {1}},
        {"in and out", 0, 10, 0, 1, 800, {500, 100}, {3, -1, -4, 2}},
        {"y down", 0, 560, 560, 0, 800, {47, 531}, {2, 2}},
        {"factor 2", -1, 1, -1, 1, 1600, {300, 301}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (sketra_width != c.drawable_w) resize_window(c.drawable_w, c.drawable_w * 3 / 4);
        const double sf = g_screen_scale_factor;
        g_def_scale_2D(4, c.x_0, c.x_1, c.y_0, c.y_1, 20, 20, 560, 560);
        g_sel_scale(4);
        // proj[0] is 2 / (x_1 - x_0), so this is half the width of the range. The missing factor
        // of 2 cancels in the ratio taken at the end.
        const double width_before = 1.0 / read_matrices().proj[0];
        // Taken once, before the first step. Each later frame is compared with this same data
        // point, so small errors that build up from step to step would show.
        const Point q = data_at(4, c.pointer);
        int total = 0;
        for (int step : c.steps) {
            wheel_at(c.pointer.x, c.pointer.y, step);
            g_navigate_2D(4);
            total += step;
            // Selects the scale again so that the matrices read back are those of the view just
            // zoomed.
            g_sel_scale(4);
            const Point w = gpu_window_point(q);
            EXPECT_NEAR(w.x * sf, c.pointer.x * sf, 0.5) << "after " << total << " steps";
            EXPECT_NEAR(w.y * sf, c.pointer.y * sf, 0.5) << "after " << total << " steps";
        }
        const double width_after = 1.0 / read_matrices().proj[0];
        // One step changes the range by a factor of 1.25: three steps in make it 1.25^3 = 1.953
        // times narrower. The tolerance grows with the factor.
        EXPECT_NEAR(width_before / width_after, std::pow(1.25, total),
                    1e-4 * std::pow(1.25, total));
    }
}

// ---------------------------------------------------------------- box zoom

TEST_F(NavigateTest, RightDragShowsABoxAndZoomsToIt) {
    struct Case {
        const char* name;
        double x_0, x_1, y_0, y_1;
        Point from, to;  // window units: the press, then the pointer and the release
        Point end;       // the box's far corner: `to` held inside the rectangle
    };
    const Case cases[] = {
        {"down and right", -50, 50, -50, 50, {100, 150}, {300, 400}, {300, 400}},
        {"up and left, y down", 0, 560, 560, 0, {500, 450}, {60, 90}, {60, 90}},
        {"released outside: held at the edges", 0, 1, 0, 1, {100, 150}, {700, 650}, {580, 580}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_def_scale_2D(5, c.x_0, c.x_1, c.y_0, c.y_1, 20, 20, 560, 560);
        // The smaller x and y make the box's top-left corner in the window and the larger ones its
        // bottom-right, whichever way the drag ran. Both are turned into data before the press,
        // because the zoom changes the mapping.
        const Point corner_a =
            data_at(5, {std::fmin(c.from.x, c.end.x), std::fmin(c.from.y, c.end.y)});
        const Point corner_b =
            data_at(5, {std::fmax(c.from.x, c.end.x), std::fmax(c.from.y, c.end.y)});

        press(SDL_BUTTON_RIGHT, c.from.x, c.from.y);
        g_cls();
        g_navigate_2D(5);
        move_to(c.to.x, c.to.y);
        g_cls();
        g_navigate_2D(5);
        // What g_finish draws: the box comes at the frame's end.
        g_draw_frame_end();
        // The outline runs along the box's top edge.
        const int left = static_cast<int>(std::fmin(c.from.x, c.end.x)) + 10;
        // Together with `left` this keeps 10 units away from both corners, where the vertical
        // sides would add pixels. In the first case x runs from 110 to 290, a length of 180.
        const int length = static_cast<int>(std::fabs(c.end.x - c.from.x)) - 20;
        const int top = static_cast<int>(std::fmin(c.from.y, c.end.y));
        // Looks in a band of five rows around the edge and asks for at least one outline pixel per
        // column on average, so the line may be off by a row or two but not have gaps that its
        // thickness does not make up for.
        EXPECT_GE(count_pixels(left, top - 2, length, 5, rgba(0.1f, 0.1f, 0.1f), 40), length)
            << "box outline along y = " << top;
        // Still 2 / (x_1 - x_0) of the defined range, 0.02 in the first case: while the button is
        // held the box is merely shown.
        EXPECT_EQ(sketra_inner_scale[5].camera.proj[0], static_cast<float>(2 / (c.x_1 - c.x_0)))
            << "no zoom before the release";

        release(SDL_BUTTON_RIGHT, c.to.x, c.to.y);
        g_navigate_2D(5);
        g_sel_scale(5);
        // After the zoom, the data that lay at the box's corners must lie at the corners of the
        // rectangle, 20 and 580. The two axes zoom separately: the first box, 200 by 250 units,
        // fills the square of 560 by 560.
        const Point top_left = gpu_window_point(corner_a);
        const Point bottom_right = gpu_window_point(corner_b);
        EXPECT_NEAR(top_left.x, 20, 0.5) << str(top_left);
        EXPECT_NEAR(top_left.y, 20, 0.5) << str(top_left);
        EXPECT_NEAR(bottom_right.x, 580, 0.5) << str(bottom_right);
        EXPECT_NEAR(bottom_right.y, 580, 0.5) << str(bottom_right);
    }
}

TEST_F(NavigateTest, BoxDrawingKeepsTheCurrentScaleAndLineAttributes) {
    g_def_scale_2D(5, 0, 1, 0, 1, 20, 20, 560, 560);
    g_def_scale_2D(6, 0, 1, 0, 1, 600, 20, 100, 100);
    // Scale 6 is current while scale 5 is navigated, so a change of scale made for drawing the box
    // would show.
    g_sel_scale(6);
    g_line_color(0.2f, 0.4f, 0.6f, 1);
    g_line_width(3);
    g_line_type(3);
    const int stipple = g_current_line_stipple;
    press(SDL_BUTTON_RIGHT, 100, 100);
    g_navigate_2D(5);
    move_to(200, 200);
    g_navigate_2D(5);
    // The frame's end at the bottom of the body falls between the two passes: the first looks at
    // the state that g_navigate_2D left, the second at the state after the box has been drawn.
    for (const char* when : {"after g_navigate_2D", "after the frame's end"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(g_current_scale_id, 6);
        EXPECT_EQ(g_current_line_color.b, 0.6f);
        EXPECT_EQ(g_current_line_size, 3.0f);
        EXPECT_EQ(g_current_line_stipple, stipple);
        g_draw_frame_end();
    }
    release(SDL_BUTTON_RIGHT, 200, 200);
}

// The box is drawn at the frame's end: data drawn after g_navigate_2D (a
// filled rectangle over the whole scale) lies under it.
TEST_F(NavigateTest, TheBoxLiesOverTheDataDrawnAfterIt) {
    g_def_scale_2D(5, 0, 1, 0, 1, 20, 20, 560, 560);
    press(SDL_BUTTON_RIGHT, 100, 150);
    g_cls();
    g_navigate_2D(5);
    move_to(300, 400);
    g_cls();
    g_navigate_2D(5);
    // Selecting and filling after g_navigate_2D is the point of the test: a box drawn during that
    // call would be covered by the green.
    g_sel_scale(5);
    g_area_color(0, 0.8f, 0, 1);
    g_triangle_2D(0, 1, 0, 0, 1, 0, 1, 1);
    g_triangle_2D(0, 1, 0, 0, 1, 1, 0, 1);
    g_draw_frame_end();
    // Along the box's top edge (y = 150, x = 110 .. 290) and its left edge.
    EXPECT_GE(count_pixels(110, 148, 180, 5, rgba(0.1f, 0.1f, 0.1f), 40), 180);
    // The left edge is at x = 100 and the box runs from y = 150 to 400, so 10 units in from each
    // corner leaves 160 to 390, a length of 230.
    EXPECT_GE(count_pixels(98, 160, 5, 230, rgba(0.1f, 0.1f, 0.1f), 40), 230);
    // The box is an outline: a point well inside it keeps the colour of the data.
    EXPECT_TRUE(window_pixel_is(200, 300, rgba(0, 0.8f, 0))) << "the data inside the box";
    release(SDL_BUTTON_RIGHT, 300, 400);
    g_navigate_2D(5);
}

TEST_F(NavigateTest, TinyBoxZoomsNothing) {
    g_def_scale_2D(5, 0, 1, 0, 1, 20, 20, 560, 560);
    const G_CAMERA defined = sketra_inner_scale[5].camera;
    press(SDL_BUTTON_RIGHT, 100, 100);
    g_navigate_2D(5);
    // The box is 200 units high but only 1 wide. Being too small in one direction is enough to
    // refuse the zoom, which would otherwise blow up x enormously.
    release(SDL_BUTTON_RIGHT, 101, 300);
    g_navigate_2D(5);
    EXPECT_EQ(std::memcmp(&defined, &sketra_inner_scale[5].camera, sizeof defined), 0);
}

// ------------------------------------------------------- restore and reset

TEST_F(NavigateTest, DoubleClickShowsTheDefinedRangeAgain) {
    g_def_scale_2D(7, -50, 50, -50, 50, 20, 20, 560, 560);
    const G_CAMERA defined = sketra_inner_scale[7].camera;
    wheel_at(200, 200, 3);
    g_navigate_2D(7);
    press(SDL_BUTTON_LEFT, 300, 300);
    g_navigate_2D(7);
    move_to(350, 320);
    g_navigate_2D(7);
    release(SDL_BUTTON_LEFT, 350, 320);
    g_navigate_2D(7);
    // Guards the test itself: had the wheel and the drag changed nothing, finding the defined
    // camera after the double click would prove nothing.
    ASSERT_NE(std::memcmp(&defined, &sketra_inner_scale[7].camera, sizeof defined), 0);

    double_click(400, 100, [] { g_navigate_2D(7); });
    g_sel_scale(7);
    // Byte for byte the defined camera: the view is put back as it was, not reached by undoing the
    // zoom and the pan, which would leave rounding errors.
    EXPECT_EQ(std::memcmp(&defined, &sketra_inner_scale[7].camera, sizeof defined), 0);
    const Point top_left = gpu_window_point({-50, 50});
    const Point bottom_right = gpu_window_point({50, -50});
    EXPECT_NEAR(top_left.x, 20, 0.01) << str(top_left);
    EXPECT_NEAR(top_left.y, 20, 0.01) << str(top_left);
    EXPECT_NEAR(bottom_right.x, 580, 0.01) << str(bottom_right);
    EXPECT_NEAR(bottom_right.y, 580, 0.01) << str(bottom_right);
}

TEST_F(NavigateTest, NewDefinitionShowsItsRangeAndViewStartsAfresh) {
    g_def_scale_2D(8, -50, 50, -50, 50, 20, 20, 560, 560);
    wheel_at(200, 200, 2);
    g_navigate_2D(8);
    // Defines the same id again while it is zoomed by two steps. Neither the old zoom nor the old
    // range may carry over into the new definition.
    g_def_scale_2D(8, 0, 10, 0, 5, 20, 20, 560, 560);
    const G_CAMERA redefined = sketra_inner_scale[8].camera;
    // Without this poll, the next g_navigate_2D would belong to the same frame as the wheel steps
    // above, which were meant for the old view.
    g_poll_events();  // the next frame
    g_navigate_2D(8);
    EXPECT_EQ(std::memcmp(&redefined, &sketra_inner_scale[8].camera, sizeof redefined), 0);
    // And zooming goes on from the new range.
    wheel_at(300, 300, 1);
    g_navigate_2D(8);
    // The new range is 10 wide, so proj[0] starts at 2 / 10 = 0.2, and one step makes it 0.25.
    EXPECT_NEAR(sketra_inner_scale[8].camera.proj[0], 0.2f * 1.25f, 1e-6);
}

TEST_F(NavigateTest, CurrentScaleShowsTheNewViewAtOnce) {
    g_def_scale_2D(9, -50, 50, -50, 50, 20, 20, 560, 560);
    // Selected before the navigation and not again after it, so g_navigate_2D has to upload the
    // new matrices of the current scale itself.
    g_sel_scale(9);
    g_clipping(0);
    wheel_at(300, 300, 1);
    g_navigate_2D(9);
    EXPECT_EQ(g_clipping_enabled, 0) << "clipping stays as it was";
    // Zoomed by 1.25 about the centre: (-40, 40) now lies at the corner.
    const Point corner = gpu_window_point({-40, 40});
    EXPECT_NEAR(corner.x, 20, 0.01) << str(corner);
    EXPECT_NEAR(corner.y, 20, 0.01) << str(corner);
}

// ------------------------------------------------------------------ limits

bool usable_axis(double a, double b, bool increasing) {
    return std::isfinite(a) && std::isfinite(b) && (increasing ? a < b : a > b);
}

TEST_F(NavigateTest, EndlessZoomAndPanKeepFiniteOrderedRanges) {
    struct Case {
        const char* name;
        double x_0, x_1, y_0, y_1;
    };
    // In "far from zero", neighbouring floats near 1e6 are 0.0625 apart, so a range of width 1
    // spans just 16 of them. Zooming in runs out of precision here much sooner than in the other
    // cases.
    const Case cases[] = {
        {"ordinary", -50, 50, -50, 50},
        {"y down", 0, 800, 600, 0},
        {"far from zero", 1e6, 1e6 + 1, -1e-3, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_def_scale_2D(10, c.x_0, c.x_1, c.y_0, c.y_1, 20, 20, 560, 560);
        // A failed ASSERT returns from the lambda, not from the test, so the loops below go on
        // after it. The projection is checked first, because data_at can give no meaningful value
        // through a scale factor of zero.
        auto check = [&](const char* phase, int frame) {
            const float* p = sketra_inner_scale[10].camera.proj;
            ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[5]) && std::isfinite(p[12]) &&
                        std::isfinite(p[13]) && p[0] != 0 && p[5] != 0)
                << phase << ", frame " << frame << ": proj " << p[0] << " " << p[5];
            const Point left_top = data_at(10, {20, 20});
            const Point right_bottom = data_at(10, {580, 580});
            ASSERT_TRUE(usable_axis(left_top.x, right_bottom.x, c.x_0 < c.x_1))
                << phase << ", frame " << frame << ": x from " << left_top.x << " to "
                << right_bottom.x;
            ASSERT_TRUE(usable_axis(right_bottom.y, left_top.y, c.y_0 < c.y_1))
                << phase << ", frame " << frame << ": y from " << right_bottom.y << " to "
                << left_top.y;
        };
        // Unlimited, 2000 steps would magnify by 1.25^2000, about 10^194, far beyond the largest
        // float (3.4 * 10^38), so the view can stay finite only if zooming stops somewhere. The
        // pointer wanders over x from 100 to 499 and y from 201 to 500, always inside the
        // rectangle.
        for (int i = 0; i < 2000; ++i) {
            wheel_at(100 + i % 400, 500 - i % 300, 1);
            g_navigate_2D(10);
            if (i % 100 == 0) check("zooming in", i);
        }
        check("zoomed in", 2000);
        // A thousand steps more than went in, so that zooming out passes the defined range and
        // meets its own limit.
        for (int i = 0; i < 3000; ++i) {
            wheel_at(300, 300, -1);
            g_navigate_2D(10);
            if (i % 100 == 0) check("zooming out", i);
        }
        check("zoomed out", 3000);
        press(SDL_BUTTON_LEFT, 25, 25);
        g_navigate_2D(10);
        for (int i = 0; i < 500; ++i) {
            move_to(i % 2 ? 25 : 575, i % 2 ? 25 : 575);
            g_navigate_2D(10);
            if (i % 2 == 1) {
                release(SDL_BUTTON_LEFT, 25, 25);
                g_navigate_2D(10);
                press(SDL_BUTTON_LEFT, 25, 25);
                g_navigate_2D(10);
            }
        }
        check("panned far", 500);
        release(SDL_BUTTON_LEFT, 25, 25);
        g_navigate_2D(10);
        double_click(300, 300, [] { g_navigate_2D(10); });
    }
}

// -------------------------------------------------------------- refusals

TEST_F(NavigateTest, NavigatingTheWrongKindOfScaleSaysSo) {
    EXPECT_EQ(stdout_of([] {
                  g_def_scale_3D_fix(14, -1, 1, -1, 1, -1, 1, 0, 0, 100, 100);
                  g_navigate_2D(14);
              }),
              "g_navigate_2D: scale 14 is not a 2D scale; nothing done\n");
    // A slot never defined gets the same message as a 3D scale, and the call changes nothing.
    EXPECT_EQ(stdout_of([] { g_navigate_2D(126); }),
              "g_navigate_2D: scale 126 is not a 2D scale; nothing done\n");
    EXPECT_EQ(stdout_of([] {
                  g_def_scale_2D(15, 0, 1, 0, 1, 0, 0, 100, 100);
                  g_navigate_3D(15);
              }),
              "g_navigate_3D: scale 15 is not a 3D scale; nothing done\n");
    // An id beyond the table is fatal, unlike the refusals above: the process ends with status 0,
    // so the call runs in a child process.
    EXPECT_EXIT(g_navigate_2D(128), ::testing::ExitedWithCode(0), "too large id number");
}

// ====================================================================== 3D

// The eye of a scale whose data box is its frame box: view is the look-at
// matrix [R | -R eye], so eye = -R^T t.
G_VECTOR eye_of(int id) {
    // The matrix is column-major: v[4 * j + i] is row i of column j, and elements 12 to 14 are t.
    // Multiplying column j with t therefore gives component j of R^T t without a separate
    // transpose.
    const float* v = sketra_inner_scale[id].camera.view;
    G_VECTOR e;
    float* out[3] = {&e.x, &e.y, &e.z};
    for (int j = 0; j < 3; ++j)
        *out[j] = -(v[4 * j + 0] * v[12] + v[4 * j + 1] * v[13] + v[4 * j + 2] * v[14]);
    return e;
}

std::string str(G_VECTOR v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

// An id apart from those of the 2D tests. Its rectangle runs from x = 100 to 500 and y = 50 to
// 450, so the drags below start at its centre, (300, 250).
constexpr int CUBE = 20;
void define_cube() { g_def_scale_3D_fix(CUBE, -1, 1, -1, 1, -1, 1, 100, 50, 400, 400); }

TEST_F(NavigateTest, HorizontalDragTurnsTheEyeAboutTheUpVector) {
    // Default eye (2.6, -4.8, 4); half a degree per unit.
    struct Case {
        const char* name;
        double dx;
        G_VECTOR eye;  // rotated by -dx/2 degrees about z: worked by hand
    };
    // For 60 units the angle is -30 degrees: x = 2.6 * 0.866025 - 4.8 * 0.5 = -0.148334 and y =
    // -2.6 * 0.5 - 4.8 * 0.866025 = -5.456922. For -180 units it is +90 degrees, which takes (x,
    // y) to (-y, x) = (4.8, 2.6).
    const Case cases[] = {
        {"60 units right: 30 degrees clockwise from above", 60, {-0.148334f, -5.456922f, 4.0f}},
        {"180 units left: 90 degrees counter-clockwise", -180, {4.8f, 2.6f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        define_cube();
        press(SDL_BUTTON_LEFT, 300, 250);
        g_navigate_3D(CUBE);
        move_to(300 + c.dx / 2, 250);
        g_navigate_3D(CUBE);
        move_to(300 + c.dx, 250);
        g_navigate_3D(CUBE);
        release(SDL_BUTTON_LEFT, 300 + c.dx, 250);
        g_navigate_3D(CUBE);
        const G_VECTOR e = eye_of(CUBE);
        EXPECT_NEAR(e.x, c.eye.x, 2e-4) << str(e);
        EXPECT_NEAR(e.y, c.eye.y, 2e-4) << str(e);
        EXPECT_NEAR(e.z, c.eye.z, 2e-4) << str(e);
        // 2.6^2 + 4.8^2 + 4^2 = 45.8: turning must leave the eye's distance from the origin
        // unchanged.
        EXPECT_NEAR(std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z), std::sqrt(45.8), 2e-4);
    }
}

TEST_F(NavigateTest, VerticalDragTiltsAndStopsShortOfThePoles) {
    struct Case {
        const char* name;
        double dy;
        double elevation_degrees;
    };
    // The default eye stands at asin(4 / sqrt(45.8)) = 36.2318 degrees.
    const Case cases[] = {
        {"20 units down: 10 degrees higher", 20, 46.2318},
        {"far down: held at 85 degrees", 3000, 85},
        {"far up: held at -85 degrees", -3000, -85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        define_cube();
        press(SDL_BUTTON_LEFT, 300, 250);
        g_navigate_3D(CUBE);
        // In the far cases each of the ten moves is 300 units, so the pointer soon leaves the
        // rectangle and the window. The drag goes on regardless, since it began inside.
        for (int i = 1; i <= 10; ++i) {
            move_to(300, 250 + c.dy * i / 10);
            g_navigate_3D(CUBE);
            // The camera's up axis (view row 1) keeps a positive z: no flip.
            EXPECT_GT(sketra_inner_scale[CUBE].camera.view[9], 0.0f) << "frame " << i;
        }
        const G_VECTOR e = eye_of(CUBE);
        const double d = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
        EXPECT_NEAR(d, std::sqrt(45.8), 2e-4);
        EXPECT_NEAR(std::asin(e.z / d) * 180 / 3.14159265358979, c.elevation_degrees, 0.01)
            << str(e);
        // Going back the other way starts at once: no hidden tilt was stored.
        move_to(300, 250 + c.dy - std::copysign(20, c.dy));
        g_navigate_3D(CUBE);
        const G_VECTOR back = eye_of(CUBE);
        // Going back 20 units must change the angle by 10 degrees, from 85 to 75 in the second
        // case. Had the drag beyond the limit been added up, the eye would still stand at 85.
        EXPECT_NEAR(std::asin(back.z / d) * 180 / 3.14159265358979,
                    c.elevation_degrees - std::copysign(10, c.dy), 0.01);
        release(SDL_BUTTON_LEFT, 300, 250);
        g_navigate_3D(CUBE);
    }
}

TEST_F(NavigateTest, WheelZoomsTheCameraAndDoubleClickRestoresTheVisionCamera) {
    define_cube();
    g_vision(CUBE, 0, -6, 3, 0, 0, 1, 1.5);
    // Taken after g_vision, so the camera to be restored is the one given there and not the
    // default one of the definition.
    const G_SCALE given = sketra_inner_scale[CUBE];
    wheel_at(300, 250, 2);
    g_navigate_3D(CUBE);
    // Two steps make 1.25^2 = 1.5625. Both projection factors grow alike, so the picture is not
    // distorted.
    EXPECT_NEAR(sketra_inner_scale[CUBE].camera.proj[5], given.camera.proj[5] * 1.5625f, 1e-4);
    EXPECT_NEAR(sketra_inner_scale[CUBE].camera.proj[0], given.camera.proj[0] * 1.5625f, 1e-4);
    press(SDL_BUTTON_LEFT, 300, 250);
    g_navigate_3D(CUBE);
    move_to(350, 270);
    g_navigate_3D(CUBE);
    release(SDL_BUTTON_LEFT, 350, 270);
    g_navigate_3D(CUBE);
    ASSERT_NE(std::memcmp(&given.camera, &sketra_inner_scale[CUBE].camera, sizeof given.camera), 0);

    double_click(200, 200, [] { g_navigate_3D(CUBE); });
    EXPECT_EQ(std::memcmp(&given.camera, &sketra_inner_scale[CUBE].camera, sizeof given.camera), 0);
}

TEST_F(NavigateTest, TurnsSurviveVisionEachFrameButNotANewDefinition) {
    define_cube();
    // Called between the poll and the navigation of a frame, as in a program that sets its camera
    // in each frame. The user's turn has to be applied on top of the fresh camera each time.
    auto vision = [] { g_vision(CUBE, 0, -5, 0, 0, 0, 1, 1); };
    vision();
    g_navigate_3D(CUBE);
    press(SDL_BUTTON_LEFT, 300, 250);
    vision();
    g_navigate_3D(CUBE);
    move_to(480, 250);  // 90 degrees
    vision();
    g_navigate_3D(CUBE);
    release(SDL_BUTTON_LEFT, 480, 250);
    for (int frame = 0; frame < 3; ++frame) {
        vision();
        g_navigate_3D(CUBE);
        // The drag of 180 units turns by -90 degrees and takes (0, -5) to (-5, 0). Three frames
        // with the same result show that the turn is neither dropped by g_vision nor applied again
        // on top of itself.
        const G_VECTOR e = eye_of(CUBE);
        EXPECT_NEAR(e.x, -5, 1e-4) << "frame " << frame << ": " << str(e);
        EXPECT_NEAR(e.y, 0, 1e-4) << "frame " << frame << ": " << str(e);
    }
    // Unlike g_vision, a new definition discards the turn: the eye is back at its default, (2.6,
    // -4.8, 4).
    define_cube();
    g_navigate_3D(CUBE);
    const G_VECTOR e = eye_of(CUBE);
    EXPECT_NEAR(e.x, 2.6, 1e-4) << str(e);
    EXPECT_NEAR(e.y, -4.8, 1e-4) << str(e);
}

TEST_F(NavigateTest, CameraIgnoresDragsAndWheelOutsideTheRectangle) {
    define_cube();  // rectangle (100, 50, 400, 400)
    const G_CAMERA defined = sketra_inner_scale[CUBE].camera;
    press(SDL_BUTTON_LEFT, 600, 250);
    g_navigate_3D(CUBE);
    // Enters the rectangle with the button held, which must not start a turn because the press was
    // outside. The wheel further down is at x = 50, left of the edge at 100.
    move_to(300, 250);
    g_navigate_3D(CUBE);
    release(SDL_BUTTON_LEFT, 300, 250);
    g_navigate_3D(CUBE);
    wheel_at(50, 250, 3);
    g_navigate_3D(CUBE);
    EXPECT_EQ(std::memcmp(&defined, &sketra_inner_scale[CUBE].camera, sizeof defined), 0);
}

TEST_F(NavigateTest, EndlessCameraZoomStaysFinite) {
    define_cube();
    for (int i = 0; i < 2000; ++i) {
        // 3000 steps in, then 5000 out: without limits the factor would reach 1.25^3000, about
        // 10^290, and the float would overflow; on the way out it would sink to zero, which the
        // check p[5] > 0 rules out.
        wheel_at(300, 250, i < 1000 ? 3 : -5);
        g_navigate_3D(CUBE);
        const float* p = sketra_inner_scale[CUBE].camera.proj;
        ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[5]) && p[5] > 0) << "frame " << i;
    }
    double_click(300, 250, [] { g_navigate_3D(CUBE); });
}

}  // namespace
