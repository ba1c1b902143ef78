// Mouse input: a left click inside the plot box places a marker there, a
// right click removes the last one, and the key "c" clears them all; the
// name of the last key or button released is shown. The
// markers are joined in click order by a polyline. g_input_state gives a
// button's state together with the position of the last click, in window
// units; the program turns it into the scale's data coordinates.
#include <cstddef>
#include <vector>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;  // scale id
// The plot box: data coordinates [0, 10] × [0, 10] on this window rectangle.
constexpr double DATA_MIN = 0, DATA_MAX = 10;
constexpr double BOX_X = 60, BOX_Y = 60, BOX_WIDTH = 680, BOX_HEIGHT = 480;

// Key codes: mouse buttons are codes 1..3, printable keys their ASCII code.
constexpr int LEFT_CLICK = 1, RIGHT_CLICK = 3, KEY_C = 'c';
constexpr int KEY_CODE_COUNT = 128;
constexpr int DISC = 1;  // marker type

struct Point {
    double x, y;
};

// A window position as data coordinates of the plot (y grows upwards).
Point to_data(int wx, int wy) {
    return {DATA_MIN + (wx - BOX_X) / BOX_WIDTH * (DATA_MAX - DATA_MIN),
            DATA_MAX - (wy - BOX_Y) / BOX_HEIGHT * (DATA_MAX - DATA_MIN)};
}

bool inside_box(int wx, int wy) {
    return wx >= BOX_X && wx <= BOX_X + BOX_WIDTH && wy >= BOX_Y && wy <= BOX_Y + BOX_HEIGHT;
}

}  // namespace

int main() {
    g_init("Click markers", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_def_scale_2D(PLOT, DATA_MIN, DATA_MAX, DATA_MIN, DATA_MAX, BOX_X, BOX_Y, BOX_WIDTH,
                   BOX_HEIGHT);
    std::vector<Point> points;
    const char* last_key = "none";

    for (;;) {
        // The states were updated by the previous g_finish. A click counts
        // when its button is released (G_UP): a quick click whose press and
        // release arrive within one frame reads G_UP and never G_DOWN.
        int wx = 0, wy = 0;
        if (g_input_state(LEFT_CLICK, &wx, &wy) == G_UP && inside_box(wx, wy))
            points.push_back(to_data(wx, wy));
        if (g_key_state(RIGHT_CLICK) == G_UP && !points.empty()) points.pop_back();
        if (g_key_state(KEY_C) == G_UP) points.clear();
        for (int key = 1; key < KEY_CODE_COUNT; ++key)
            if (g_key_state(key) == G_UP) last_key = g_key_code_string[key];

        g_cls();
        g_sel_scale(PLOT);
        g_line_color(0.2f, 0.5f, 0.3f, 1);
        g_line_width(2);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i == 0)
                g_move_2D(points[i].x, points[i].y);
            else
                g_plot_2D(points[i].x, points[i].y);
        }
        g_marker_type(DISC);
        g_marker_size(14);
        g_marker_color(0.85f, 0.2f, 0.1f, 1);
        for (const Point& p : points) g_marker_2D(p.x, p.y);
        g_line_color(0, 0, 0, 1);
        g_line_width(1.5f);
        g_boundary();

        g_text_size(16);
        g_text_color(0, 0, 0, 1);
        for (std::size_t i = 0; i < points.size(); ++i)
            g_text_2D_virtual(points[i].x + 0.15, points[i].y + 0.15, "%zu", i + 1);
        g_text_standard(60, 40, "Left click: add a point.  Right click: remove.  c: clear.");
        int cx = 0, cy = 0;
        g_input_state(LEFT_CLICK, &cx, &cy);
        Point d = to_data(cx, cy);
        g_text_standard(60, 570, "%zu points; last click at (%d, %d) = (%.2f, %.2f); last key: %s",
                        points.size(), cx, cy, d.x, d.y, last_key);
        g_finish();
    }
}
