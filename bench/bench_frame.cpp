// Rows 2 and 5: the simulator's frame and how it grows with the colour map.
//
// Row 2 draws the simulator's own frame (morfen_draw_frame: g_cls, twelve
// text lines, the scale frame, the colour map of 41,616 triangles) and ends
// it with g_finish, as main does, then waits for the GL (glFinish). Floor,
// in the same process: one clear, the same 124,848 vertices drawn with one
// call from a GPU buffer filled beforehand (through a viewport widened
// around the plot's rectangle and a scissor at it, so that no avoidable
// clipping is paid), the same twelve lines with one call from a prebuilt
// glyph atlas, one swap.
//
// The row after it draws the same frame with g_save_svg asked for, so that
// the frame is also written as a vector figure (to /dev/null: the figure's
// making, not the disk, is measured); its floor is the frame without it.
//
// Row 5 draws the same frame with a colour map of 100², 200² and 400² cells
// (g_color_map given the field's size): four times the cells may cost at
// most 4.4 times the frame.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "g_color_map.h"
#include "gl_floor.h"
#include "morfen_model.h"
#include "morfen_view.h"
#include "suites.h"

namespace bench {
namespace {

constexpr int FRAMES_PER_SAMPLE = 10;
constexpr int PLOT_SCALE = 0;
constexpr float TEXT_SIZE = 16.0f;
constexpr double COLOR_MAX = 0.2;
constexpr double COLOR_MIN = -0.2;

double u[MORFEN_CELLS];
double v[MORFEN_CELLS];
double u_next[MORFEN_CELLS];
double v_next[MORFEN_CELLS];
uint32_t step_count = 0;

// The twelve lines of morfen_draw_frame, as they read at step 200.
std::vector<TextLine> frame_text() {
    char values[4][32];
    const double params[4] = {morfen::a, morfen::b, morfen::c, morfen::d};
    const char names[4] = {'a', 'b', 'c', 'd'};
    for (int k = 0; k < 4; ++k)
        std::snprintf(values[k], sizeof values[k], "%c = %f", names[k], params[k]);
    return {{610, 40, "u_t = Du∇・∇u + f(u,v)"},
            {610, 70, "v_t = Dv∇・∇v + g(u,v)"},
            {610, 100, " "},
            {610, 130, "f(u,v)=d ( u(1 - u*u) - v )"},
            {610, 160, "g(u,v)=a ( u - c ) - b v"},
            {610, 190, " "},
            {610, 220, values[0]},
            {610, 250, values[1]},
            {610, 280, values[2]},
            {610, 310, values[3]},
            {610, 340, "Step is 200"},
            {368, 594, "Morfen Simulator - the SKETRA developers"}};
}

// ------------------------------------------------------------ the colour map

// morfen_draw_frame with the colour map of an n x n field filling the plot.
void growth_frame(const std::vector<double>& field, int n, uint32_t step) {
    g_cls();
    g_text_size(TEXT_SIZE);
    g_text_color(0, 0, 0, 1);
    for (const TextLine& line : frame_text()) {
        if (line.text.rfind("Step is", 0) == 0)
            g_text_standard(line.x, line.y, "Step is %u", step);
        else
            g_text_standard(line.x, line.y, "%s", line.text.c_str());
    }
    g_sel_scale(PLOT_SCALE);
    g_line_color(0, 0, 0, 1);
    g_boundary();
    g_line_color(1, 0, 0, 1);
    const double pitch = 100.0 / n;
    g_color_map(field.data(), pitch, pitch, -50.0 + pitch / 2, -50.0 + pitch / 2, COLOR_MAX,
                COLOR_MIN, n);
}

std::vector<double> wave_field(int n) {
    std::vector<double> field(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            field[static_cast<size_t>(i) * n + j] =
                0.25 * std::sin(0.3 * i * 100.0 / n) * std::cos(0.2 * j * 100.0 / n);
    return field;
}

// ------------------------------------------------------------ the floor

// The vertices g_color_map queues for u, built here once: the same
// positions, colours and 2D depths.
std::vector<G_VERTEX> color_map_vertices(const double* field) {
    std::vector<G_VERTEX> out;
    const int last = MORFEN_GRID - 1;
    uint32_t primitive = 0;
    auto triangle = [&out, &primitive](double x0, double y0, double x1, double y1, double x2,
                                       double y2, double w) {
        const double r = (w - COLOR_MIN) / (COLOR_MAX - COLOR_MIN);
        const G_COLOR colour = {static_cast<float>(r), 0.0f, static_cast<float>(1.0 - r), 1.0f};
        const float z = static_cast<float>(primitive++) * -(1.0f / 65536.0f) + 1.0f;
        const double xy[6] = {x0, y0, x1, y1, x2, y2};
        for (int k = 0; k < 3; ++k) {
            G_VERTEX v;
            v.position = {static_cast<float>(xy[2 * k]), static_cast<float>(xy[2 * k + 1]), z};
            v.size = 1.0f;
            v.color = colour;
            v.normal[0] = v.normal[1] = v.normal[2] = v.normal[3] = 0.0f;
            out.push_back(v);
        }
    };
    for (int j = 0; j <= last; ++j) {
        for (int i = 0; i <= last; ++i) {
            const double value = field[morfen_cell(i, j)];
            const double xc = -49.5 + i, yc = -49.5 + j;
            auto at = [field](int ii, int jj) { return field[morfen_cell(ii, jj)]; };
            const double bottom = j >= 1 ? 0.5 * value + 0.5 * at(i, j - 1) : value;
            const double right = i < last ? 0.5 * value + 0.5 * at(i + 1, j) : value;
            const double top = j < last ? 0.5 * value + 0.5 * at(i, j + 1) : value;
            const double left = i >= 1 ? 0.5 * value + 0.5 * at(i - 1, j) : value;
            triangle(xc, yc, xc - 0.5, yc - 0.5, xc + 0.5, yc - 0.5, bottom);
            triangle(xc, yc, xc + 0.5, yc - 0.5, xc + 0.5, yc + 0.5, right);
            triangle(xc, yc, xc + 0.5, yc + 0.5, xc - 0.5, yc + 0.5, top);
            triangle(xc, yc, xc - 0.5, yc + 0.5, xc - 0.5, yc - 0.5, left);
        }
    }
    return out;
}

// Half the rectangle's size on every side: wide enough for the colour map's
// ghost cells and any rounding at the box's edges.
G_SCREEN widened(const G_SCREEN& box) {
    const int mx = (box.width + 1) / 2, my = (box.height + 1) / 2;
    return {box.x - mx, box.y - my, box.width + 2 * mx, box.height + 2 * my};
}

class FrameFloor {
public:
    explicit FrameFloor(const double* field) : text_(default_font_path(), TEXT_SIZE, frame_text()) {
        const std::vector<G_VERTEX> vertices = color_map_vertices(field);
        count_ = static_cast<GLsizei>(vertices.size());
        vao_ = make_vertex_array(vertices.data(), vertices.size(), GL_STATIC_DRAW, &vbo_);
        // Scale 0's image for a viewport widened around its rectangle: the
        // projection shrinks by the rectangle's share of the viewport, so
        // every vertex lands on the pixel it would with the rectangle alone.
        G_SCALE& scale = sketra_inner_scale[PLOT_SCALE];
        box_ = scale.viewport();
        viewport_ = widened(box_);
        const float sx = static_cast<float>(box_.width) / static_cast<float>(viewport_.width);
        const float sy = static_cast<float>(box_.height) / static_cast<float>(viewport_.height);
        const float* proj = scale.camera.proj;
        for (int j = 0; j < 4; ++j) {
            image_.proj[4 * j + 0] = sx * proj[4 * j + 0];
            image_.proj[4 * j + 1] = sy * proj[4 * j + 1];
            image_.proj[4 * j + 2] = proj[4 * j + 2];
            image_.proj[4 * j + 3] = proj[4 * j + 3];
        }
        std::memcpy(image_.view, scale.camera.view, sizeof image_.view);
        std::memcpy(image_.view_normal, scale.camera.view_normal, sizeof image_.view_normal);
        image_.pixel_scale[0] = 1.0f / (static_cast<float>(scale.screen.width) * proj[0]);
        image_.pixel_scale[1] = 1.0f / (static_cast<float>(scale.screen.height) * proj[5]);
        image_.screen_scale = g_screen_scale_factor;
    }

    GLsizei vertex_count() const { return count_; }

    // One clear, one draw of the colour map, one draw of the text, one swap.
    // The colour map is drawn through a viewport widened around scale 0's
    // rectangle and cut by the scissor at the rectangle: its ghost cells,
    // outside the rectangle, then cost software GL no clipping.
    void frame() {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        glScissor(box_.x, box_.y, box_.width, box_.height);
        glEnable(GL_SCISSOR_TEST);
        g_update_uniform(G_MATRICES_BINDING, sizeof image_, &image_);
        g_use_program(g_constant_program);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, count_);
        glDisable(GL_SCISSOR_TEST);
        text_.draw({0, 0, 0, 1});
        g_swap_buffers();
    }

private:
    AtlasText text_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLsizei count_ = 0;
    G_SCREEN box_ = {0, 0, 0, 0};
    G_SCREEN viewport_ = {0, 0, 0, 0};
    G_MATRICES_BLOCK image_ = {};
};

Sample simulator_frames() {
    return time_units(FRAMES_PER_SAMPLE, 1e3, [] {
        for (int f = 0; f < FRAMES_PER_SAMPLE; ++f) {
            step_count += MORFEN_STEPS_PER_FRAME;
            morfen_draw_frame(u, step_count);
            g_finish();
            glFinish();
        }
    });
}

// Every frame also written as an SVG figure.
Sample svg_frames() {
    return time_units(FRAMES_PER_SAMPLE, 1e3, [] {
        for (int f = 0; f < FRAMES_PER_SAMPLE; ++f) {
            step_count += MORFEN_STEPS_PER_FRAME;
            g_save_svg("/dev/null");
            morfen_draw_frame(u, step_count);
            g_finish();
            glFinish();
        }
    });
}

Sample growth_frames(const std::vector<double>& field, int n) {
    const int frames = n >= 400 ? 2 : n >= 200 ? 4 : FRAMES_PER_SAMPLE;
    return time_units(frames, 1e3, [&field, n, frames] {
        for (int f = 0; f < frames; ++f) {
            step_count += MORFEN_STEPS_PER_FRAME;
            growth_frame(field, n, step_count);
            g_finish();
            glFinish();
        }
    });
}

}  // namespace

void start_like_the_simulator() {
    g_enable_highdpi();
    g_init("Morfen Simulator", 800, 600);
    morfen_define_plot_scale();
    morfen_initialise(u, v);
    // Some steps, so that the field has left its random start.
    for (uint32_t s = 0; s < 10 * MORFEN_STEPS_PER_FRAME; ++s) morfen_step(u, v, u_next, v_next);
    step_count = 0;
}

std::vector<Result> frame_suite(int rounds) {
    start_like_the_simulator();
    // The first frame selects scale 0, which the floor relies on.
    morfen_draw_frame(u, 0);
    g_finish();
    static FrameFloor floor(u);
    if (floor.vertex_count() != 3 * 4 * MORFEN_CELLS) {
        std::fprintf(stderr, "bench: the floor holds %d vertices\n", floor.vertex_count());
        std::exit(1);
    }

    std::vector<Row> rows;
    rows.push_back({"simulator frame (g_cls .. g_finish)", "ms/frame", simulator_frames,
                    [] {
                        return time_units(FRAMES_PER_SAMPLE, 1e3, [] {
                            for (int f = 0; f < FRAMES_PER_SAMPLE; ++f) {
                                floor.frame();
                                glFinish();
                            }
                        });
                    },
                    1.15,
                    "clear, 1 draw from a filled buffer through a widened viewport and a "
                    "scissor, atlas text in 1 draw, swap",
                    true});
    rows.push_back({"simulator frame also written as SVG (g_save_svg)", "ms/frame", svg_frames,
                    simulator_frames, 0.0, "the same frame without the figure"});

    static const std::vector<double> fields[3] = {wave_field(100), wave_field(200),
                                                  wave_field(400)};
    const int sizes[3] = {100, 200, 400};
    for (int k = 1; k < 3; ++k) {
        const int n = sizes[k], smaller = sizes[k - 1];
        rows.push_back({"frame growth: " + std::to_string(n) + "² cells against " +
                            std::to_string(smaller) + "²",
                        "ms/frame", [k, n] { return growth_frames(fields[k], n); },
                        [k, smaller] { return growth_frames(fields[k - 1], smaller); }, 4.4,
                        "the frame with a quarter of the cells"});
    }
    return measure(rows, rounds);
}

}  // namespace bench
