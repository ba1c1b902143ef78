// The simulator's plot is clipped at its box by the scissor: the colour map's
// ghost cells, which reach past the box, leave no pixel outside it, and the
// box holds exactly the picture that the box alone as viewport gives.
#include <string>
#include <vector>

#include "g_color_map.h"
#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int PLOT_SCALE = 0;
// The plot's box in window units, and the colour map's simulator arguments.
constexpr int BOX_X = 20, BOX_Y = 20, BOX_SIDE = 560;
constexpr double CELL_PITCH = 1.0, FIRST_CELL_CENTRE = -49.5;
constexpr double COLOR_MAX = 0.2, COLOR_MIN = -0.2;

std::vector<double> initial_field() {
    std::vector<double> u(MORFEN_CELLS, 0.0), v(MORFEN_CELLS, 0.0);
    morfen_initialise(u.data(), v.data());
    return u;
}

// Drawable pixels of the box grown by `grow` window units on every side.
std::vector<Rgba> read_box(int grow) {
    const int sf = static_cast<int>(g_screen_scale_factor);
    return drawable_region((BOX_X - grow) * sf, (BOX_Y - grow) * sf, (BOX_SIDE + 2 * grow) * sf,
                           (BOX_SIDE + 2 * grow) * sf);
}

class SimulatorClipping : public SketraTest {
protected:
    void TearDown() override {
        if (sketra_width != WINDOW_WIDTH) {
            resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
            g_swap_buffers();
        }
    }
};

}  // namespace

TEST_F(SimulatorClipping, ThePlotIsTheBoxAloneAsViewportWouldDrawIt) {
    const std::vector<double> u = initial_field();
    for (int sf : {1, 2}) {
        SCOPED_TRACE("factor " + std::to_string(sf));
        if (sf == 2) {
            resize_window(2 * WINDOW_WIDTH, 2 * WINDOW_HEIGHT);
            g_swap_buffers();
        }
        ASSERT_EQ(g_screen_scale_factor, static_cast<float>(sf));
        morfen_define_plot_scale();
        morfen_draw_frame(u.data(), 0);
        g_vertex_buffer_flush();
        const std::vector<Rgba> frame = read_box(0);
        // The ring of g_boundary is a line width wide; past it, from 2 to 12
        // units out, nothing of the colour map may show.
        const std::vector<Rgba> around = read_box(12);
        const int side = (BOX_SIDE + 24) * sf;
        int outside = 0;
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                const bool in_ring_or_box = row >= 10 * sf && row < side - 10 * sf &&
                                            column >= 10 * sf && column < side - 10 * sf;
                if (in_ring_or_box) continue;
                // The colour map's colours are (r, 0, 1 - r); the text
                // below the box is grey.
                const Rgba& p = around[static_cast<size_t>(row) * side + column];
                if (p.g < 60 && (p.r > 60 || p.b > 60)) ++outside;
            }
        EXPECT_EQ(outside, 0) << "pixels drawn outside the plot's box and its frame";

        // The same colour map through the box alone as viewport.
        g_cls();
        g_sel_scale(PLOT_SCALE);
        g_scale_unclip();
        const G_SCREEN r = sketra_inner_scale[PLOT_SCALE].viewport();
        glViewport(r.x, r.y, r.width, r.height);
        sketra_inner_scale[PLOT_SCALE].camera.select(static_cast<float>(BOX_SIDE),
                                                     static_cast<float>(BOX_SIDE));
        g_color_map(u.data(), CELL_PITCH, CELL_PITCH, FIRST_CELL_CENTRE, FIRST_CELL_CENTRE,
                    COLOR_MAX, COLOR_MIN);
        g_vertex_buffer_flush();
        const std::vector<Rgba> reference = read_box(0);
        int differ = 0;
        for (size_t i = 0; i < frame.size(); ++i) differ += !(frame[i] == reference[i]);
        EXPECT_EQ(differ, 0) << "of " << frame.size() << " pixels in the box";
        g_sel_scale(PLOT_SCALE);
    }
}
