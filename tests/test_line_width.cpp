// A line's width is in window units whatever the clipping switch says:
// horizontal, vertical and slanted lines of width 1 and 2, in wide and tall
// rectangles, y up and y down, at screen scale factors 1 and 2, with
// clipping on, off, and switched off while the lines still wait in the
// batch.
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE = 9;
const Rgba RED = {255, 0, 0, 255};

// A rectangle in window units; the scale maps 0..width, 0..height onto it,
// so that one user unit is one window unit.
struct Rect {
    const char* name;
    double x, y, width, height;
};

// A segment in window units, measured over the columns [band_0, band_1)
// (or rows, for a vertical segment), which it crosses from side to side.
struct Segment {
    const char* name;
    double x0, y0, x1, y1;
    double band_0, band_1;
};

enum class Clipping { ON, OFF, OFF_AFTER_QUEUEING };

const char* name_of(Clipping c) {
    switch (c) {
        case Clipping::ON: return "clipping on";
        case Clipping::OFF: return "clipping off";
        case Clipping::OFF_AFTER_QUEUEING: return "clipping switched off with the line queued";
    }
    return "";
}

std::vector<Segment> segments_in(const Rect& r) {
    const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    const double dx = r.width / 4, dy = r.height / 4;
    return {
        {"horizontal", r.x + 10, cy, r.x + r.width - 10, cy, cx - dx, cx + dx},
        {"vertical", cx, r.y + 10, cx, r.y + r.height - 10, cy - dy, cy + dy},
        {"slanted", cx - dx, cy + dy, cx + dx, cy - dy, cx - dx / 2, cx + dx / 2},
    };
}

class LineWidth : public SketraTest {
protected:
    void TearDown() override {
        if (g_current_scale_ptr != nullptr) g_clipping(1);
        g_line_width(2);
        set_screen_factor(1);
    }
};

// The width in drawable pixels of the red segment on screen: its pixels in
// the band, times the band's share of the segment's length.
double measured_width(const Segment& s, int sf) {
    const bool vertical = s.x0 == s.x1;
    const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    const double along = vertical ? std::fabs(s.y1 - s.y0) : std::fabs(s.x1 - s.x0);
    const int b0 = static_cast<int>(s.band_0 * sf), b1 = static_cast<int>(s.band_1 * sf);
    int count = 0;
    if (vertical) {
        const int x = static_cast<int>((s.x0 - 20) * sf);
        count = count_pixels(x, b0, 40 * sf, b1 - b0, RED, 40);
    } else {
        const int top = static_cast<int>((std::min(s.y0, s.y1) - 20) * sf);
        const int bottom = static_cast<int>((std::max(s.y0, s.y1) + 20) * sf);
        count = count_pixels(b0, top, b1 - b0, bottom - top, RED, 40);
    }
    // count = width * (band's length along the segment); that length is the
    // band's size times length / along.
    return count / ((b1 - b0) * length / along);
}

}  // namespace

TEST_F(LineWidth, AWidthIsInWindowUnitsWhateverTheClipping) {
    const std::vector<Rect> rects = {
        {"600 x 200 rectangle", 100, 200, 600, 200},
        {"200 x 500 rectangle", 300, 50, 200, 500},
    };
    for (int sf : {1, 2}) {
        set_screen_factor(sf);
        for (const Rect& r : rects)
            for (bool y_down : {false, true})
                for (Clipping clipping :
                     {Clipping::ON, Clipping::OFF, Clipping::OFF_AFTER_QUEUEING})
                    for (float width : {1.0f, 2.0f})
                        for (const Segment& s : segments_in(r)) {
                            SCOPED_TRACE(std::string(s.name) + " line of width " +
                                         std::to_string(static_cast<int>(width)) + ", " + r.name +
                                         (y_down ? ", y down, " : ", y up, ") + name_of(clipping) +
                                         ", factor " + std::to_string(sf));
                            // User units are window units from the
                            // rectangle's corner (top-left when y is down).
                            if (!y_down)
                                g_def_scale_2D(SCALE, 0, r.width, 0, r.height, r.x, r.y, r.width,
                                               r.height);
                            else
                                g_def_scale_2D(SCALE, 0, r.width, r.height, 0, r.x, r.y, r.width,
                                               r.height);
                            auto user_y = [&](double wy) {
                                return y_down ? wy - r.y : r.y + r.height - wy;
                            };
                            g_cls();
                            g_sel_scale(SCALE);
                            if (clipping == Clipping::OFF) g_clipping(0);
                            g_line_color(1, 0, 0, 1);
                            g_line_width(width);
                            g_move_2D(s.x0 - r.x, user_y(s.y0));
                            g_plot_2D(s.x1 - r.x, user_y(s.y1));
                            if (clipping == Clipping::OFF_AFTER_QUEUEING) g_clipping(0);
                            g_vertex_buffer_flush();
                            EXPECT_NEAR(measured_width(s, sf), width * sf, 0.25 * sf);
                        }
    }
}
