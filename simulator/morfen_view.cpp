// morfen_view: the simulator's frame.
//
// Owns the image view's table and its float copy of u. Offers the plot scale
// and the frame: the text beside the plot (equations, parameters, step count,
// notes), the plot's frame and the colour map of u, as triangles or as one
// smoothed image. Calls SKETRA's public drawing calls and g_color_map; it
// reads the model only through the values a MorfenFrame carries (and, for
// the simulator's own frame, the model's current parameters).
#include "morfen_view.h"

#include <vector>

#include "g_color_map.h"
#include "morfen_model.h"
#include "sketra.h"

namespace {

constexpr int PLOT_SCALE = 0;
constexpr double PLOT_MIN = -50.0;
constexpr double PLOT_MAX = 50.0;
constexpr double PLOT_LEFT = 20.0;
constexpr double PLOT_TOP = 20.0;
constexpr double PLOT_SIZE = 560.0;
constexpr double COLOR_MAX = 0.2;   // drawn pure red
constexpr double COLOR_MIN = -0.2;  // drawn pure blue

// The text beside the plot: eleven lines, baselines 30 window units apart,
// then the notes.
constexpr float TEXT_SIZE = 16.0f;
constexpr double TEXT_X = 610.0;
constexpr double TEXT_FIRST_BASELINE = 40.0;
constexpr double TEXT_LINE_PITCH = 30.0;
constexpr int FIRST_NOTE_LINE = 11;
constexpr double OWNER_X = 368.0;
constexpr double OWNER_Y = 594.0;
constexpr const char* OWNER_TEXT = "Morfen Simulator - the SKETRA developers";

static_assert(MORFEN_GRID == G_COLOR_MAP_GRID, "the colour map's default is the model's field");

// The equations with --math.
constexpr const char* MATH_EQUATIONS[] = {
    "$\\partial u/\\partial t = D_u \\nabla^2 u + f(u, v)$",
    "$\\partial v/\\partial t = D_v \\nabla^2 v + g(u, v)$",
    "$f(u, v) = d\\,(u\\,(1 - u^2) - v)$",
    "$g(u, v) = a\\,(u - c) - b\\,v$",
};

double text_line(int line) { return TEXT_FIRST_BASELINE + line * TEXT_LINE_PITCH; }

// The image view's table: the triangles' ramp (red t, green 0, blue 1 - t)
// at t = k / 255, so entry 0 (COLOR_MIN and below) is pure blue and entry
// 255 (COLOR_MAX and above) pure red, the colours the triangles saturate to.
const G_COLOR* ramp_table() {
    static G_COLOR table[G_COLORMAP_ENTRIES];
    static bool filled = false;
    if (!filled) {
        for (int k = 0; k < G_COLORMAP_ENTRIES; ++k) {
            const float t = static_cast<float>(k) / (G_COLORMAP_ENTRIES - 1);
            table[k] = G_COLOR{t, 0.0f, 1.0f - t, 1.0f};
        }
        filled = true;
    }
    return table;
}

// u, cell (i, j) at i * grid + j, as the image's floats, cell (i, j) at
// j * grid + i.
std::vector<float> image_values;
// u as the contour's samples (one more on each side than the plot's cells).
std::vector<float> contour_values;
constexpr float CONTOUR_WIDTH = 2.0f;

// Draws u as one smoothed image whose cell (i, j) is centred where the
// triangle map centres it: (first_centre + i pitch, first_centre + j pitch).
void draw_image(const double* u, int grid, double pitch, double first_centre) {
    image_values.resize(static_cast<size_t>(grid) * grid);
    for (int j = 0; j < grid; ++j)
        for (int i = 0; i < grid; ++i)
            image_values[static_cast<size_t>(j) * grid + i] =
                static_cast<float>(u[static_cast<long>(i) * grid + j]);
    const double low = first_centre - pitch * 0.5;
    const double high = low + grid * pitch;
    g_image_smooth(1);
    g_image_table_2D(image_values.data(), grid, grid, low, low, high, high, ramp_table(), COLOR_MIN,
                     COLOR_MAX);
    g_image_smooth(0);
}

// The contour u = level over the field, in black CONTOUR_WIDTH units wide;
// the line attributes are left as the frame had them. The samples run one
// cell beyond the plot on either side, the periodic copy of the last
// interior column (row) before the ghost column (row) 0, so that the fronts
// reach the plot's edges; the scale's clipping trims them there.
void draw_contour(const double* u, int grid, double level, double pitch) {
    const int interior = grid - 2;
    const int samples = grid + 1;  // cells -1 .. grid - 1
    contour_values.resize(static_cast<size_t>(samples) * samples);
    auto cell = [&](int k) { return k == 0 ? interior - 1 : k - 1; };
    for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i)
            contour_values[static_cast<size_t>(j) * samples + i] =
                static_cast<float>(u[static_cast<long>(cell(i)) * grid + cell(j)]);
    const double low = PLOT_MIN - pitch;
    const double high = low + samples * pitch;
    const G_COLOR color = g_current_line_color;
    const float width = g_current_line_size;
    g_line_color(0, 0, 0, 1);
    g_line_width(CONTOUR_WIDTH);
    g_contour_2D(contour_values.data(), samples, samples, low, low, high, high, &level, 1);
    g_line_color_s(color);
    g_line_width(width);
}

}  // namespace

void morfen_define_plot_scale() {
    g_def_scale_2D(PLOT_SCALE, PLOT_MIN, PLOT_MAX, PLOT_MIN, PLOT_MAX, PLOT_LEFT, PLOT_TOP,
                   PLOT_SIZE, PLOT_SIZE);
}

void morfen_draw_frame(const MorfenFrame& frame) {
    g_cls();
    g_text_size(TEXT_SIZE);
    g_text_color(0, 0, 0, 1);
    if (frame.math) {
        // The same model as the plain lines, as it is written on paper.
        g_text_math(1);
        g_text_standard(TEXT_X, text_line(0), "%s", MATH_EQUATIONS[0]);
        g_text_standard(TEXT_X, text_line(1), "%s", MATH_EQUATIONS[1]);
        g_text_standard(TEXT_X, text_line(2), " ");
        g_text_standard(TEXT_X, text_line(3), "%s", MATH_EQUATIONS[2]);
        g_text_standard(TEXT_X, text_line(4), "%s", MATH_EQUATIONS[3]);
        g_text_math(0);
    } else {
        g_text_standard(TEXT_X, text_line(0), "u_t = Du∇・∇u + f(u,v)");
        g_text_standard(TEXT_X, text_line(1), "v_t = Dv∇・∇v + g(u,v)");
        g_text_standard(TEXT_X, text_line(2), " ");
        g_text_standard(TEXT_X, text_line(3), "f(u,v)=d ( u(1 - u*u) - v )");
        g_text_standard(TEXT_X, text_line(4), "g(u,v)=a ( u - c ) - b v");
    }
    g_text_standard(TEXT_X, text_line(5), " ");
    g_text_standard(TEXT_X, text_line(6), "a = %f", frame.a);
    g_text_standard(TEXT_X, text_line(7), "b = %f", frame.b);
    g_text_standard(TEXT_X, text_line(8), "c = %f", frame.c);
    g_text_standard(TEXT_X, text_line(9), "d = %f", frame.d);
    // The count is unsigned and wraps at 2^32; printed as signed it would
    // turn negative after 2^31 steps.
    g_text_standard(TEXT_X, text_line(10), "Step is %u", frame.step);
    for (size_t k = 0; k < frame.notes.size(); ++k)
        g_text_standard(TEXT_X, text_line(FIRST_NOTE_LINE + static_cast<int>(k)), "%s",
                        frame.notes[k].c_str());
    g_text_standard(OWNER_X, OWNER_Y, "%s", OWNER_TEXT);

    g_sel_scale(PLOT_SCALE);
    g_line_color(0, 0, 0, 1);
    g_boundary();
    g_line_color(1, 0, 0, 1);
    // The interior's n cells fill the plot; cell (0, 0), a ghost cell, sits
    // at its bottom-left corner. For n = 100 the pitch is exactly 1 and the
    // first centre exactly -49.5.
    const int interior = frame.grid - 2;
    const double pitch = (PLOT_MAX - PLOT_MIN) / interior;
    const double first_centre = PLOT_MIN + pitch * 0.5;
    if (frame.image)
        draw_image(frame.u, frame.grid, pitch, first_centre);
    else
        g_color_map(frame.u, pitch, pitch, first_centre, first_centre, COLOR_MAX, COLOR_MIN,
                    frame.grid);
    if (frame.contour) draw_contour(frame.u, frame.grid, frame.contour_level, pitch);
}

void morfen_draw_frame(const double* u, uint32_t step) {
    MorfenFrame frame;
    frame.u = u;
    frame.grid = MORFEN_GRID;
    frame.step = step;
    frame.a = morfen::a;
    frame.b = morfen::b;
    frame.c = morfen::c;
    frame.d = morfen::d;
    morfen_draw_frame(frame);
}
