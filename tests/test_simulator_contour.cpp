// The Morfen Simulator's fronts: --contour LEVEL, the C key that shows and
// hides the contour, and the contour's pixels over the field in both views.
#include <string>
#include <vector>

#include "morfen_model.h"
#include "simulator_test.h"

namespace {

using sketra_test::Rgba;

struct ContourOptionCase {
    const char* name;
    std::vector<const char*> args;
    MorfenParse result;
    bool contour;
    double level;
    std::string error;
};

TEST(SimulatorContourOption, ParsesTheLevel) {
    const ContourOptionCase cases[] = {
        {"none", {}, MorfenParse::run, false, 0.0, ""},
        {"a level", {"--contour", "0.125"}, MorfenParse::run, true, 0.125, ""},
        {"a negative level after =", {"--contour=-0.05"}, MorfenParse::run, true, -0.05, ""},
        {"zero", {"--contour", "0"}, MorfenParse::run, true, 0.0, ""},
        {"not a number",
         {"--contour", "front"},
         MorfenParse::bad,
         false,
         0.0,
         "--contour takes a number, not 'front'"},
        {"infinite",
         {"--contour", "inf"},
         MorfenParse::bad,
         false,
         0.0,
         "--contour takes a number, not 'inf'"},
        {"no value", {"--contour"}, MorfenParse::bad, false, 0.0, "--contour needs a value"},
    };
    for (const ContourOptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        MorfenOptions o;
        std::string error;
        EXPECT_EQ(morfen_test::parse_command_line(c.args, &o, &error), c.result);
        EXPECT_EQ(error, c.error);
        if (c.result != MorfenParse::run) continue;
        EXPECT_EQ(o.contour, c.contour);
        EXPECT_EQ(o.contour_level, c.level);
        // Showing the fronts changes nothing the model computes.
        EXPECT_FALSE(morfen_options_differ_from_default(o));
    }
}

class SimulatorContour : public morfen_test::SimulatorTest {};

TEST_F(SimulatorContour, CShowsAndHidesTheContour) {
    MorfenApp plain{MorfenOptions{}};
    EXPECT_FALSE(plain.contour());
    EXPECT_FALSE(plain.frame().contour);
    tap(plain, SDL_SCANCODE_C, SDLK_c);
    EXPECT_TRUE(plain.contour());
    EXPECT_TRUE(plain.frame().contour);
    EXPECT_EQ(plain.frame().contour_level, 0.0);
    tap(plain, SDL_SCANCODE_C, SDLK_c);
    EXPECT_FALSE(plain.contour());

    MorfenOptions options;
    options.contour = true;
    options.contour_level = 0.05;
    MorfenApp fronts{options};
    EXPECT_TRUE(fronts.frame().contour);
    EXPECT_EQ(fronts.frame().contour_level, 0.05);
    tap(fronts, SDL_SCANCODE_C, SDLK_c);
    EXPECT_FALSE(fronts.frame().contour);
}

// A field of two phases: u = 0.2 (red) in the columns of cells 25..74 and
// -0.2 (blue) elsewhere, ghost cells included (periodic). The cells' centres
// lie at -49.5 + i, so the fronts u = 0 lie at x = -25 and x = 25: window x
// 20 + 560 (x + 50) / 100 = 160 and 440. The contour is black, 2 units wide.
TEST_F(SimulatorContour, TheContourLiesOnTheFrontsInBothViews) {
    std::vector<double> u(static_cast<size_t>(MORFEN_GRID) * MORFEN_GRID);
    for (int i = 0; i < MORFEN_GRID; ++i)
        for (int j = 0; j < MORFEN_GRID; ++j)
            u[static_cast<size_t>(i) * MORFEN_GRID + j] = i >= 25 && i < 75 ? 0.2 : -0.2;
    const Rgba black = sketra_test::rgba(0, 0, 0), red = sketra_test::rgba(1, 0, 0),
               blue = sketra_test::rgba(0, 0, 1);
    for (bool image : {false, true}) {
        SCOPED_TRACE(image ? "image view" : "triangles view");
        MorfenFrame frame;
        frame.u = u.data();
        frame.grid = MORFEN_GRID;
        frame.image = image;
        frame.contour = true;
        frame.contour_level = 0.0;
        morfen_draw_frame(frame);
        g_vertex_buffer_flush();
        for (double y : {40.0, 300.0, 560.0}) {
            EXPECT_TRUE(sketra_test::window_pixel_is(160.5, y, black, 8));
            EXPECT_TRUE(sketra_test::window_pixel_is(440.5, y, black, 8));
            EXPECT_TRUE(sketra_test::window_pixel_is(150, y, blue, 8));
            EXPECT_TRUE(sketra_test::window_pixel_is(170, y, red, 8));
            EXPECT_TRUE(sketra_test::window_pixel_is(430, y, red, 8));
            EXPECT_TRUE(sketra_test::window_pixel_is(450, y, blue, 8));
        }
        // The fronts reach the plot's top and bottom edges, and stop there.
        EXPECT_TRUE(sketra_test::window_pixel_is(160.5, 21, black, 8));
        EXPECT_TRUE(sketra_test::window_pixel_is(160.5, 579, black, 8));
        EXPECT_FALSE(sketra_test::color_within(sketra_test::window_pixel(160.5, 590), black, 8));
        // The frame leaves the line attributes as they were (red).
        EXPECT_EQ(g_current_line_color.r, 1.0f);
        EXPECT_EQ(g_current_line_color.g, 0.0f);

        frame.contour = false;
        morfen_draw_frame(frame);
        g_vertex_buffer_flush();
        EXPECT_FALSE(sketra_test::color_within(sketra_test::window_pixel(160.5, 300), black, 8));
    }
}

}  // namespace
