// One frame of the simulator drawn in this process: every text line beside
// the plot compared pixel for pixel with the text it should hold, the step
// count up to the wrap of its 32-bit counter, the black frame around the
// plot, the field drawn with the colour map's simulator arguments, and the
// state the frame leaves.
#include <vector>

#include "g_color_map.h"
#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

using Field = std::vector<double>;

// Every cell holds the same value, border cells included, so a frame drawn from it has one colour
// throughout the plot.
Field uniform_field(double value) { return Field(MORFEN_CELLS, value); }

// The call fills both fields from the seeded start; v is needed only as its second output, since a
// frame is drawn from u alone.
Field initial_field() {
    Field u = uniform_field(0), v = uniform_field(0);
    morfen_initialise(u.data(), v.data());
    return u;
}

// A rectangle of window units, read back as drawable pixels.
struct Band {
    int x, y, width, height;

    // Coordinates and sizes are scaled, then truncated to whole pixels: at a scale factor of 2 the
    // band {20, 20, 560, 560} reads 1120 x 1120 pixels from (40, 40).
    std::vector<Rgba> read() const {
        const float s = g_screen_scale_factor;
        return drawable_region(static_cast<int>(x * s), static_cast<int>(y * s),
                               static_cast<int>(width * s), static_cast<int>(height * s));
    }
};

// A pixel counts only if red, green and blue are all below 128, so black glyphs count while the
// light background, pure red and pure blue do not.
int count_dark(const std::vector<Rgba>& pixels) {
    int dark = 0;
    for (const Rgba& p : pixels)
        if (p.r < 128 && p.g < 128 && p.b < 128) ++dark;
    return dark;
}

// Two read-backs of one band equal pixel for pixel.
::testing::AssertionResult same_pixels(const std::vector<Rgba>& actual,
                                       const std::vector<Rgba>& expected, const Band& band) {
    // Must come first: the loop below indexes both read-backs with the length of `actual`.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "sizes " << actual.size() << " and " << expected.size();
    // Row length in drawable pixels, truncated as in Band::read so that an index splits into
    // column and row: with width 194, index 200 is column 6 of row 1.
    const int width = static_cast<int>(band.width * g_screen_scale_factor);
    int differing = 0, first = -1;
    for (size_t k = 0; k < actual.size(); ++k) {
        if (!(actual[k] == expected[k])) {
            ++differing;
            if (first < 0) first = static_cast<int>(k);
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ; the first at drawable pixel ("
           << band.x * g_screen_scale_factor + first % width << ", "
           << band.y * g_screen_scale_factor + first / width << "): " << actual[first]
           << " instead of " << expected[first];
}

class SimulatorFrame : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        // PlotScaleMapsMinusFiftyToFiftyOntoItsRectangle draws no frame and reads the scale just
        // as this call leaves it.
        morfen_define_plot_scale();
    }
    void draw_frame(const Field& u, uint32_t step) {
        morfen_draw_frame(u.data(), step);
        // Draws what the frame left in the vertex buffer, before a test reads pixels back.
        g_vertex_buffer_flush();
    }
};

}  // namespace

// -------------------------------------------------------------- the text

struct TextCase {
    // Also the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    uint32_t step;
    double x, y;       // start of the baseline, window units
    const char* text;  // what the line must show
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase; without it a failure would list the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// SimulatorFrame also serves plain TEST_F cases, so the parameter is added here through
// WithParamInterface, as TEST_P requires.
class FrameText : public SimulatorFrame, public ::testing::WithParamInterface<TextCase> {};

// No stored picture is needed: the band is read from the real frame, then the window is cleared,
// the expected text is drawn alone at the same baseline, and the same band is read again.
TEST_P(FrameText, ShowsTheLineAtItsPlace) {
    const TextCase& c = GetParam();
    // The band of the line: its glyphs, but not the plot's frame, whose
    // bottom edge (y 579..581) runs above the start of the ownership line.
    const int top = c.y > 580 ? 583 : static_cast<int>(c.y) - 20;
    const Band band{static_cast<int>(c.x) - 4, top, WINDOW_WIDTH - static_cast<int>(c.x) + 4,
                    static_cast<int>(c.y) + 6 - top};
    draw_frame(uniform_field(0.0), c.step);
    const std::vector<Rgba> drawn = band.read();

    g_cls();
    // Size and colour are set here rather than taken from what the frame left, so the expected
    // text does not depend on the frame's final state.
    g_text_size(16);
    g_text_color(0, 0, 0, 1);
    g_text_standard(c.x, c.y, "%s", c.text);
    const std::vector<Rgba> expected = band.read();

    EXPECT_TRUE(same_pixels(drawn, expected, band)) << "expected \"" << c.text << "\"";
    // Equal bands alone would also pass if neither drawing showed anything, so text lines must
    // have dark pixels and blank ones none.
    const bool blank = c.text[0] == ' ' && c.text[1] == '\0';
    if (blank) {
        EXPECT_EQ(count_dark(drawn), 0) << "a blank line";
    } else {
        EXPECT_GT(count_dark(drawn), 20) << "no text drawn";
    }
}

// The baselines of the column are 30 units apart, from 40 to 340; the cases for the step count
// share the last of them and differ only in the counter passed in.
INSTANTIATE_TEST_SUITE_P(
    SimulatorFrame, FrameText,
    ::testing::Values(
        TextCase{"EquationOfU", 0, 610, 40, "u_t = Du\u2207\u30fb\u2207u + f(u,v)"},
        TextCase{"EquationOfV", 0, 610, 70, "v_t = Dv\u2207\u30fb\u2207v + g(u,v)"},
        TextCase{"FirstBlank", 0, 610, 100, " "},
        TextCase{"ReactionF", 0, 610, 130, "f(u,v)=d ( u(1 - u*u) - v )"},
        TextCase{"ReactionG", 0, 610, 160, "g(u,v)=a ( u - c ) - b v"},
        TextCase{"SecondBlank", 0, 610, 190, " "},
        TextCase{"ParameterA", 0, 610, 220, "a = 3.000000"},
        TextCase{"ParameterB", 0, 610, 250, "b = 2.000000"},
        TextCase{"ParameterC", 0, 610, 280, "c = 0.000000"},
        TextCase{"ParameterD", 0, 610, 310, "d = 1.000000"},
        TextCase{"FirstStepCount", 0, 610, 340, "Step is 0"},
        TextCase{"LaterStepCount", 200, 610, 340, "Step is 200"},
        // The counter is unsigned: its largest value, not a negative number.
        TextCase{"StepCountBeforeTheWrap", 4294967295u, 610, 340, "Step is 4294967295"},
        TextCase{"Ownership", 0, 368, 594, "Morfen Simulator - the SKETRA developers"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// With --math the four equation lines are written as math (their texts as
// the help and README give them); every other line stays as it was.
TEST_F(SimulatorFrame, MathFrameWritesTheEquationsAsMath) {
    // The frame struct keeps only a pointer to these values, so the field has to outlive the draw.
    const Field u = uniform_field(0.0);
    MorfenFrame frame;
    frame.u = u.data();
    frame.grid = MORFEN_GRID;
    frame.a = 3, frame.b = 2, frame.c = 0, frame.d = 1;
    frame.math = true;
    // The last entry has no dollar signs: it stands for the lines that math leaves alone.
    const struct {
        double y;
        const char* math;
    } lines[] = {{40, "$\\partial u/\\partial t = D_u \\nabla^2 u + f(u, v)$"},
                 {70, "$\\partial v/\\partial t = D_v \\nabla^2 v + g(u, v)$"},
                 {130, "$f(u, v) = d\\,(u\\,(1 - u^2) - v)$"},
                 {160, "$g(u, v) = a\\,(u - c) - b\\,v$"},
                 {220, "a = 3.000000"}};
    morfen_draw_frame(frame);
    g_vertex_buffer_flush();
    // All bands are read before the loop below, whose first g_cls wipes the frame.
    std::vector<std::vector<Rgba>> drawn;
    for (const auto& line : lines)
        drawn.push_back(Band{606, static_cast<int>(line.y) - 22, 194, 30}.read());
    // With math off the dollar signs are measured as characters, which makes "$x$" wider than "x".
    // This has to run before the loop, which switches math on and off itself.
    EXPECT_GT(g_text_measure("$x$").width, g_text_measure("x").width + 2.0f)
        << "math is off again after the frame";
    for (size_t k = 0; k < sizeof lines / sizeof lines[0]; ++k) {
        // The same rectangle as the one read from the frame; the two must change together. Bands
        // of 30 units starting 22 above each baseline just touch: 18 to 47 for y = 40, 48 to 77
        // for y = 70.
        const Band band{606, static_cast<int>(lines[k].y) - 22, 194, 30};
        g_cls();
        g_text_size(16);
        g_text_color(0, 0, 0, 1);
        // On for this one string only, so the setting does not carry over to later drawing.
        g_text_math(1);
        g_text_standard(610, lines[k].y, "%s", lines[k].math);
        g_text_math(0);
        EXPECT_TRUE(same_pixels(drawn[k], band.read(), band)) << lines[k].math;
        EXPECT_GT(count_dark(drawn[k]), 20) << lines[k].math;
    }
}

// -------------------------------------------------------------- the plot

TEST_F(SimulatorFrame, FramesThePlotInBlackAndFillsItWithTheField) {
    // 0.1 lies three quarters of the way through the colour range -0.2 to 0.2, (0.1 + 0.2) / 0.4 =
    // 0.75, which gives the expected red of 0.75 and blue of 0.25.
    draw_frame(uniform_field(0.1), 0);
    const Rgba black = rgba(0, 0, 0), field = rgba(0.75f, 0, 0.25f);
    // The plot covers 20 to 579 in both directions, so 19 and 580 are the first units outside it,
    // where the frame line must show.
    EXPECT_TRUE(window_pixel_is(300, 19, black)) << "top edge";
    EXPECT_TRUE(window_pixel_is(19, 300, black)) << "left edge";
    EXPECT_TRUE(window_pixel_is(580, 300, black)) << "right edge";
    EXPECT_TRUE(window_pixel_is(300, 580, black)) << "bottom edge";
    EXPECT_TRUE(window_pixel_is(10, 10, background()));
    EXPECT_TRUE(window_pixel_is(590, 300, background())) << "between the plot and the text";
    EXPECT_TRUE(window_pixel_is(300, 590, background())) << "below the plot";
    const int side = static_cast<int>(560 * g_screen_scale_factor);
    const int corner = static_cast<int>(20 * g_screen_scale_factor);
    // Every pixel must match, 560 x 560 = 313600 at a scale factor of 1, so a frame line reaching
    // into the plot or a gap at its edge fails.
    EXPECT_EQ(count_pixels(corner, corner, side, side, field), side * side)
        << "the field covers the plot; its centre holds " << window_pixel(300, 300);
}

// The seeded field varies from cell to cell, so a shifted, flipped or differently coloured plot
// would differ, which a uniform field could not show. The band leaves out the black frame, which
// the second drawing does not have.
TEST_F(SimulatorFrame, DrawsTheWholeFieldWithTheSimulatorsColourMap) {
    const Field u = initial_field();
    const Band plot{20, 20, 560, 560};
    draw_frame(u, 0);
    const std::vector<Rgba> drawn = plot.read();

    g_cls();
    // The colour map is drawn in the current scale, so the plot's scale is selected explicitly.
    g_sel_scale(0);
    g_color_map(u.data(), 1, 1, -49.5, -49.5, 0.2, -0.2);
    g_vertex_buffer_flush();
    EXPECT_TRUE(same_pixels(drawn, plot.read(), plot));
}

TEST_F(SimulatorFrame, LeavesScaleZeroCurrentWithRedLinesAndSixteenUnitText) {
    draw_frame(uniform_field(0.0), 0);
    EXPECT_EQ(g_current_scale_id, 0);
    // The current scale is kept both as a number and as a pointer, and the two must name the same
    // entry.
    EXPECT_EQ(g_current_scale_ptr, &sketra_inner_scale[0]);
    const G_COLOR& line = g_current_line_color;
    EXPECT_TRUE(line.r == 1 && line.g == 0 && line.b == 0 && line.a == 1)
        << "line colour (" << line.r << ", " << line.g << ", " << line.b << ", " << line.a << ")";
    EXPECT_EQ(g_current_text_size, 16.0f);
    const G_COLOR& text = g_current_text_color;
    EXPECT_TRUE(text.r == 0 && text.g == 0 && text.b == 0 && text.a == 1);
}

TEST_F(SimulatorFrame, PlotScaleMapsMinusFiftyToFiftyOntoItsRectangle) {
    const G_SCREEN& screen = sketra_inner_scale[0].screen;
    EXPECT_EQ(screen.x, 20);
    EXPECT_EQ(screen.y, 20);
    EXPECT_EQ(screen.width, 560);
    EXPECT_EQ(screen.height, 560);
    const float* proj = sketra_inner_scale[0].camera.proj;
    // A range of 100 units maps onto the clip range -1 to 1, so the factor is 2 / 100 = 0.02: -50
    // goes to -1 and 50 to 1. Elements 0 and 5 scale x and y.
    EXPECT_FLOAT_EQ(proj[0], 0.02f);
    EXPECT_FLOAT_EQ(proj[5], 0.02f);
    // The x and y offsets are zero because the range is symmetric about the origin.
    EXPECT_EQ(proj[12], 0.0f);
    EXPECT_EQ(proj[13], 0.0f);
    EXPECT_FALSE(sketra_inner_scale[0].is_3D);
}
