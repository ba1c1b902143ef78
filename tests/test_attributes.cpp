// Drawing attributes and presets: start-up defaults, line types and their
// stipple on screen, line width, marker types, size types, the preset
// tables and their slot checks.
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// The expected colours lean on the start-up attributes: markers and areas start red and lines
// black, so tests that set no colour of their own compare against RED or BLACK.
const Rgba RED = rgba(1, 0, 0);
const Rgba BLUE = rgba(0, 0, 1);
const Rgba BLACK = rgba(0, 0, 0);

// Scale 0 covers the whole window with virtual units equal to window units,
// y downwards, so positions read back directly.
void select_window_scale() {
    // The first y bound lands on the bottom edge, so giving the range as 600 to 0 makes y grow
    // downwards: scale point (100, 200) is window point (100, 200).
    g_def_scale_2D(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
}

// Queues one line, which adds two vertices to the line batch. Nothing reaches the frame until the
// batch is drawn, so callers flush before reading pixels, or read g_vertex_buffer_lines.length to
// see whether something else drew the batch.
void segment(float x0, float y0, float x1, float y1) {
    g_begin_lines();
    g_emit_line({x0, y0, 0}, {x1, y1, 0});
}

std::string describe(const G_COLOR& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

::testing::AssertionResult color_is(const G_COLOR& actual, const G_COLOR& expected) {
    // Channels are compared exactly, without a tolerance: attributes are stored floats, unlike
    // pixels, which are rounded when the frame is written.
    if (actual.r == expected.r && actual.g == expected.g && actual.b == expected.b &&
        actual.a == expected.a)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour " << describe(actual) << ", expected " << describe(expected);
}

class Attributes : public SketraTest {};

}  // namespace

// -------------------------------------------------------------- defaults

TEST_F(Attributes, StartUpSetsRedSquareMarkersSolidBlackLinesAndRedAreas) {
    // The fixture has already put the start-up values back in this process, so reading them here
    // would test that restoration. The child process reads what the library itself sets as it
    // starts.
    EXPECT_IN_FRESH_PROCESS({
        EXPECT_TRUE(color_is(g_current_marker_color, {1, 0, 0, 1})) << "marker";
        EXPECT_EQ(g_current_marker_size, 1.0f);
        EXPECT_EQ(g_current_marker_size_type, 0);
        EXPECT_EQ(g_current_marker_type, 0);
        EXPECT_TRUE(color_is(g_current_line_color, {0, 0, 0, 1})) << "line";
        EXPECT_EQ(g_current_line_size, 2.0f);
        EXPECT_EQ(g_current_line_stipple, 255);
        EXPECT_TRUE(color_is(g_current_area_color, {1, 0, 0, 1})) << "area";
        EXPECT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::UNDEFINED);
    });
}

// ------------------------------------------------------------ line types

TEST_F(Attributes, EachLineTypeSelectsItsPattern) {
    // Bit k of a pattern, counted from the lowest, is section k of the strings in
    // LINE_TYPE_PATTERNS. Type 3 is 15, bits 0 to 3, hence "XXXX----"; type 8 is 55 = 1 + 2 + 4 +
    // 16 + 32, bits 0, 1, 2, 4 and 5, hence "XXX-XX--". The two tables must change together.
    const int32_t patterns[G_LINE_TYPE_COUNT] = {255, 85, 119, 15, 17, 95, 87, 127, 55};
    // Counts down so that type 0 comes last, after 85 has been current. Counting up, its 255 would
    // already be there from start-up and the check would pass even if the call did nothing.
    for (int type = G_LINE_TYPE_COUNT - 1; type >= 0; --type) {
        g_line_type(type);
        EXPECT_EQ(g_current_line_stipple, patterns[type]) << "line type " << type;
    }
}

TEST_F(Attributes, InvalidLineTypeIsReportedAndChangesNothing) {
    select_window_scale();
    // A type other than the start-up one and a queued segment make both possible side effects
    // visible: a fall back to solid would change 15, and an early flush would empty the batch of
    // its 2 vertices.
    g_line_type(3);
    segment(10, 10, 50, 10);
    // Valid types run from 0 to 8, so 9 and -1 are the nearest numbers outside on either side.
    for (int type : {9, -1, 100}) {
        EXPECT_EQ(stdout_of([type] { g_line_type(type); }), "Invlid line type.\n")
            << "line type " << type;
        EXPECT_EQ(g_current_line_stipple, 15) << "line type " << type;
        EXPECT_EQ(g_vertex_buffer_lines.length, 2u) << "line type " << type << " flushed";
    }
}

TEST_F(Attributes, RepeatingTheCurrentPatternKeepsLinesBatched) {
    select_window_scale();
    segment(10, 10, 50, 10);
    // Type 0 is already current from start-up. A change of pattern has to draw the queued lines
    // first, so this call must notice that nothing changes, or lines drawn with repeated calls
    // would lose their batching.
    EXPECT_EQ(stdout_of([] { g_line_type(0); }), "");
    EXPECT_EQ(g_vertex_buffer_lines.length, 2u);
    EXPECT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::LINES);
}

// The pattern applies to a whole batch rather than travelling in the vertices, so g_line_type has
// to draw the queued segment before it switches. Without that, the final flush would draw both
// segments dashed.
TEST_F(Attributes, LineTypeChangeMidBatchDrawsEarlierLinesSolidAndLaterOnesDashed) {
    select_window_scale();
    segment(100, 100.5f, 228, 100.5f);
    g_line_type(3);
    segment(100, 200.5f, 228, 200.5f);
    g_vertex_buffer_flush();
    // 18 units past the midpoint (164) lies in the pattern's open half.
    EXPECT_TRUE(window_pixel_is(182, 100.5, BLACK)) << "first line, solid";
    // Sections are 4 units long, so 18 units past the midpoint is section 4 of "XXXX----", a gap,
    // while the probe at 166 is 2 units past it, in section 0, a dash.
    EXPECT_TRUE(window_pixel_is(182, 200.5, background())) << "second line, dashed";
    EXPECT_TRUE(window_pixel_is(166, 200.5, BLACK)) << "second line, dash after the midpoint";
}

// Every line type on screen, read against its documented pattern (section
// k of 8, 4 window units each, drawn where the string has an X), along
// segments 128 window units long whose pattern starts at the midpoint:
// going towards the second vertex the sections run 0, 1, .. 7, going back
// from the midpoint towards the first vertex 7, 6, .. 0. Each probe sits in
// the middle of a section, two periods on either side.
const char* const LINE_TYPE_PATTERNS[G_LINE_TYPE_COUNT] = {
    "XXXXXXXX", "X-X-X-X-", "XXX-XXX-", "XXXX----", "X---X---",
    "XXXXX-X-", "XXX-X-X-", "XXXXXXX-", "XXX-XX--",
};

// One way of laying a line across the window. The probes are computed in window units and the line
// is drawn in scale units, so to_x and to_y must be the exact inverse of the scale that select
// sets up; otherwise the line and its probes drift apart.
struct StippleGeometry {
    const char* name;
    void (*select)();
    // Window point -> scale coordinates of the selected scale.
    double (*to_x)(double wx);
    double (*to_y)(double wy);
    double mx, my;  // midpoint, window units
    // Must have length 1, since distances along the line are multiplied by it and taken as window
    // units. The sign matters too: it decides which end is the first vertex, and so which way the
    // pattern runs.
    double ux, uy;  // unit direction from the first vertex to the second, window units
};

// The component of a unit vector at 45 degrees: 0.5 + 0.5 = 1 when both are squared and added.
const double DIAGONAL = std::sqrt(0.5);

const StippleGeometry STIPPLE_GEOMETRIES[] = {
    {"horizontal, y down", select_window_scale, [](double wx) { return wx; },
     [](double wy) { return wy; }, 200.5, 100.5, 1, 0},
    {"diagonal, y down", select_window_scale, [](double wx) { return wx; },
     [](double wy) { return wy; }, 400.5, 250.5, DIAGONAL, DIAGONAL},
    // Drawn from right to left the pattern runs leftwards from the midpoint.
    {"horizontal right to left, y down", select_window_scale, [](double wx) { return wx; },
     [](double wy) { return wy; }, 260.5, 400.5, -1, 0},
    // A midpoint at a whole window unit, off the half-unit grid of the others.
    {"horizontal, whole-unit midpoint", select_window_scale, [](double wx) { return wx; },
     [](double wy) { return wy; }, 203, 500.5, 1, 0},
    {"vertical downwards, y down", select_window_scale, [](double wx) { return wx; },
     [](double wy) { return wy; }, 600.5, 300.5, 0, 1},
    // x: 4 window units per unit, y: 1 window unit per unit, upwards.
    {"diagonal, y up with unequal units",
     [] {
         // 200 units over 800 pixels of width and 600 over 600 of height, so the midpoint (400.5,
         // 450.5) is scale point (100.125, 149.5). A pattern measured in scale units instead of
         // window units would come out at the wrong length here.
         g_def_scale_2D(1, 0, 200, 0, 600, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
         g_sel_scale(1);
     },
     [](double wx) { return wx / 4; }, [](double wy) { return WINDOW_HEIGHT - wy; }, 400.5, 450.5,
     DIAGONAL, -DIAGONAL},
};

// GoogleTest finds this overload by argument-dependent lookup and shows the geometry's name in its
// output, where it would otherwise dump the bytes of the struct.
void PrintTo(const StippleGeometry& g, std::ostream* os) { *os << g.name; }

class LineTypeOnScreen : public Attributes,
                         public ::testing::WithParamInterface<StippleGeometry> {};

// The diagonal in the y-down scale also shows whether a slanted line in a
// mirrored scale is drawn at all.
TEST_P(LineTypeOnScreen, EveryLineTypeDrawsItsDocumentedPatternFromTheMidpoint) {
    // With 128 units in total, the probes reach from 62 units before the midpoint to 62 after it
    // and stay 2 units clear of the ends.
    constexpr double HALF_LENGTH = 64;  // two periods of 32 window units
    const StippleGeometry& g = GetParam();
    for (int type = 0; type < G_LINE_TYPE_COUNT; ++type) {
        SCOPED_TRACE(std::string(g.name) + ", line type " + std::to_string(type) + " " +
                     LINE_TYPE_PATTERNS[type]);
        // Successive types draw over the same pixels, so without clearing, the dashes of the
        // previous type would show through the gaps of this one.
        g_cls();
        g.select();
        g_line_type(type);
        // The pen goes to the first vertex and the plot draws to the second. Swapping the ends
        // would reverse the pattern about the midpoint.
        g_move_2D(g.to_x(g.mx - HALF_LENGTH * g.ux), g.to_y(g.my - HALF_LENGTH * g.uy));
        g_plot_2D(g.to_x(g.mx + HALF_LENGTH * g.ux), g.to_y(g.my + HALF_LENGTH * g.uy));
        g_vertex_buffer_flush();
        std::string wrong;
        for (int period = -2; period < 2; ++period) {
            for (int section = 0; section < 8; ++section) {
                // The extra 2 puts the probe in the middle of its 4-unit section. Period -1,
                // section 5 gives -32 + 20 + 2 = -10: walking back from the midpoint, sections 7
                // and 6 take the first 8 units and section 5 the next 4.
                const double d = period * 32 + section * 4 + 2;
                const bool drawn = LINE_TYPE_PATTERNS[type][section] == 'X';
                // Misses are collected instead of asserted one by one, so that a failure lists the
                // whole wrong pattern in one line, such as " -10(X)" for a missing dash 10 units
                // before the midpoint.
                if (!window_pixel_is(g.mx + d * g.ux, g.my + d * g.uy,
                                     drawn ? BLACK : background()))
                    wrong += " " + std::to_string(static_cast<int>(d)) + (drawn ? "(X)" : "(-)");
            }
        }
        EXPECT_EQ(wrong, "") << "probes (window units from the midpoint, expected) that differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Attributes, LineTypeOnScreen, ::testing::ValuesIn(STIPPLE_GEOMETRIES),
                         [](const ::testing::TestParamInfo<StippleGeometry>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's test name and needs the names to be unique, so
                             // "diagonal, y down" becomes "diagonalydown". New geometries must
                             // still differ once spaces and punctuation are dropped.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(Attributes, LineWidthIsInWindowUnits) {
    select_window_scale();
    g_line_width(10);
    segment(100, 300, 300, 300);
    segment(500, 100, 500, 300);
    g_vertex_buffer_flush();
    struct Probe {
        double x, y;
        bool drawn;
    };
    // A width of 10 reaches 5 units to either side: the horizontal line covers y 295 to 305 and
    // the vertical one x 495 to 505. Probes sit half a unit inside these edges and 1.5 units
    // outside, clear of the edge itself.
    const Probe probes[] = {
        {200, 295.5, true}, {200, 304.5, true}, {200, 293.5, false}, {200, 306.5, false},
        {495.5, 200, true}, {504.5, 200, true}, {493.5, 200, false}, {506.5, 200, false},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(window_pixel_is(p.x, p.y, p.drawn ? BLACK : background()));
}

TEST_F(Attributes, ColourAndWidthChangesTravelInTheVerticesWithoutFlushing) {
    select_window_scale();
    g_line_color(1, 0, 0, 1);
    segment(100, 100, 200, 100);
    g_line_color(0, 0, 1, 1);
    g_line_width(8);
    segment(100, 200, 200, 200);
    EXPECT_EQ(g_vertex_buffer_lines.length, 4u);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(150, 100, RED));
    // The first segment covers y 99 to 101 and the second 196 to 204. If the width set last
    // applied to the whole batch, the first would reach 104 and this probe would be red.
    EXPECT_TRUE(window_pixel_is(150, 102.5, background())) << "first segment 2 units wide";
    EXPECT_TRUE(window_pixel_is(150, 202.5, BLUE)) << "second segment 8 units wide";
}

// ------------------------------------------------------------ line slots

TEST_F(Attributes, LineSlotRoundTrip) {
    g_def_line(7, 0.25f, 0.5f, 0.75f, 1, 6, 4);
    EXPECT_TRUE(color_is(g_current_line_color, {0, 0, 0, 1})) << "def only writes the table";
    g_sel_line(7);
    EXPECT_TRUE(color_is(g_current_line_color, {0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(g_current_line_size, 6.0f);
    EXPECT_EQ(g_current_line_stipple, 17);
    EXPECT_EQ(sketra_g_def_line[7].type, 4) << "the slot keeps the type number";
}

TEST_F(Attributes, UndefinedLineSlotGivesTransparentBlackZeroWidthSolidLines) {
    select_window_scale();
    // The undefined slot holds type 0, so a dashed type beforehand makes g_sel_line a real change
    // of pattern, which has to draw the queued segment; with the start-up type the batch would
    // stay.
    g_line_type(3);
    segment(10, 10, 50, 10);
    // Line slots keep what is written to them, so this relies on no test of the process defining
    // slot 40; the tests here write valid slots 5 and 7.
    g_sel_line(40);
    EXPECT_TRUE(color_is(g_current_line_color, {0, 0, 0, 0}));
    EXPECT_EQ(g_current_line_size, 0.0f);
    EXPECT_EQ(g_current_line_stipple, 255);
    EXPECT_EQ(g_vertex_buffer_lines.length, 0u) << "the dashed line was drawn first";
}

TEST_F(Attributes, LineSlotWithInvalidTypeAppliesColourAndWidthButKeepsTheStipple) {
    g_line_type(3);
    // The type is checked when the slot is selected, not when it is defined. Colour and width are
    // therefore applied although the type is refused, and the stipple stays at the 15 of type 3.
    g_def_line(5, 0, 1, 0, 1, 7, 12);
    EXPECT_EQ(sketra_g_def_line[5].type, 12) << "stored unvalidated";
    EXPECT_EQ(stdout_of([] { g_sel_line(5); }), "Invlid line type.\n");
    EXPECT_TRUE(color_is(g_current_line_color, {0, 1, 0, 1}));
    EXPECT_EQ(g_current_line_size, 7.0f);
    EXPECT_EQ(g_current_line_stipple, 15);
}

// ---------------------------------------------------------- marker types

TEST_F(Attributes, InvalidMarkerTypeIsReportedAndChangesNothing) {
    // Type 1 differs from the start-up type 0, so a refused call that reset the type would be
    // noticed.
    g_marker_type(1);
    for (int type : {G_MARKER_STAR + 1, -1}) {
        EXPECT_EQ(stdout_of([type] { g_marker_type(type); }), "Invalid marker type.\n")
            << "marker type " << type;
        EXPECT_EQ(g_current_marker_type, 1) << "marker type " << type;
    }
}

TEST_F(Attributes, SphereTypeIsAcceptedInA2DScaleUntilAMarkerIsDrawn) {
    select_window_scale();
    // Setting the type checks the number alone, not whether the selected scale can show it; no
    // marker is drawn here.
    EXPECT_EQ(stdout_of([] { g_marker_type(2); }), "");
    EXPECT_EQ(g_current_marker_type, 2);
}

TEST_F(Attributes, MarkerTypeChangeMidBatchKeepsQueuedMarkersSquare) {
    select_window_scale();
    g_marker_size(20);
    g_marker_2D(100.5, 100.5);
    g_marker_type(1);
    g_marker_2D(200.5, 100.5);
    g_vertex_buffer_flush();
    // A size of 20 reaches 10 units from the centre. A point 8 units off both ways lies inside the
    // square, but about 11.3 units from the centre, so outside a disc of radius 10.
    EXPECT_TRUE(window_pixel_is(100.5 + 8, 100.5 - 8, RED)) << "square corner";
    EXPECT_TRUE(window_pixel_is(200.5 + 8, 100.5 - 8, background())) << "disc corner";
    EXPECT_TRUE(window_pixel_is(200.5, 100.5, RED)) << "disc centre";
}

TEST_F(Attributes, MarkerTypeChangeAfterAFullBatchDrewItselfTakesEffectAtTheNextMarker) {
    select_window_scale();
    g_marker_size(1);
    // Fills the batch exactly, so that the last marker makes it draw itself. The markers are small
    // and far from the probes near (100, 100).
    for (uint32_t i = 0; i < G_POINTS_CAPACITY; ++i) g_marker_2D(700.5, 500.5);
    // An assertion that stops the test, because the case depends on it: with an empty batch the
    // type change has no queued markers to draw, and the next marker must still pick up the new
    // type.
    ASSERT_EQ(g_vertex_buffer_points.length, 0u) << "the full batch drew itself";
    g_marker_type(1);
    g_marker_size(20);
    g_marker_2D(100.5, 100.5);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(100.5, 100.5, RED)) << "disc centre";
    EXPECT_TRUE(window_pixel_is(100.5 + 8, 100.5 + 8, background())) << "disc corner";
}

TEST_F(Attributes, MarkerSizeAndRadiusSetTheSizeType) {
    g_marker_radius(0.05f);
    EXPECT_EQ(g_current_marker_size, 0.05f);
    EXPECT_EQ(g_current_marker_size_type, 1);
    g_marker_size(3);
    EXPECT_EQ(g_current_marker_size, 3.0f);
    EXPECT_EQ(g_current_marker_size_type, 0);
}

// ---------------------------------------------------------- marker slots

TEST_F(Attributes, MarkerSlotRoundTripSwitchesBackToWindowUnits) {
    g_def_marker(9, 0, 0, 1, 0.5f, 12, 1);
    // Sets size type 1 first; the start-up value is already 0, so otherwise the check that
    // g_sel_marker returns to window units would prove nothing.
    g_marker_radius(0.05f);
    g_sel_marker(9);
    EXPECT_TRUE(color_is(g_current_marker_color, {0, 0, 1, 0.5f}));
    EXPECT_EQ(g_current_marker_size, 12.0f);
    EXPECT_EQ(g_current_marker_size_type, 0);
    EXPECT_EQ(g_current_marker_type, 1);
}

TEST_F(Attributes, MarkerSlotWithInvalidTypeAppliesColourAndSizeButKeepsTheType) {
    g_def_marker(4, 0, 1, 0, 1, 5, G_MARKER_STAR + 1);
    g_marker_radius(0.05f);
    EXPECT_EQ(stdout_of([] { g_sel_marker(4); }), "Invalid marker type.\n");
    EXPECT_TRUE(color_is(g_current_marker_color, {0, 1, 0, 1}));
    EXPECT_EQ(g_current_marker_size, 5.0f);
    EXPECT_EQ(g_current_marker_size_type, 0);
    EXPECT_EQ(g_current_marker_type, 0);
}

// ------------------------------------------------------------ area slots

TEST_F(Attributes, AreaSlotRoundTrip) {
    g_def_area(127, 0.5f, 0.25f, 0, 1);
    EXPECT_TRUE(color_is(g_current_area_color, {1, 0, 0, 1})) << "def only writes the table";
    g_sel_area(127);
    EXPECT_TRUE(color_is(g_current_area_color, {0.5f, 0.25f, 0, 1}));
    g_area_color_s({0, 0, 1, 1});
    EXPECT_TRUE(color_is(g_current_area_color, {0, 0, 1, 1}));
}

// ----------------------------------------------- slot ids outside 0..127

struct OutOfRangeCall {
    // Serves three purposes, so it must be the exact name of the function called: the start of the
    // expected message, the test's name, and the label in failures.
    const char* name;
    std::function<void(int)> call;
};

class PresetIdOutsideTheTable : public SketraTest,
                                public ::testing::WithParamInterface<OutOfRangeCall> {};

TEST_P(PresetIdOutsideTheTable, IsReportedAndIgnored) {
    // An id clamped into the table would land in slot 0 or slot 127, so these two are copied
    // before the calls and compared afterwards.
    const G_COLOR first_area = sketra_g_def_area[0];
    const G_COLOR last_area = sketra_g_def_area[G_PRESET_COUNT - 1];
    // The nearest ids outside the table, -1 and 128, catch a bound that is off by one.
    for (int id : {-1, G_PRESET_COUNT}) {
        const std::string expected = std::string(GetParam().name) + ": preset id " +
                                     std::to_string(id) + " is outside 0..127; call ignored\n";
        EXPECT_EQ(stdout_of([this, id] { GetParam().call(id); }), expected);
        EXPECT_TRUE(color_is(g_current_area_color, {1, 0, 0, 1})) << "area, id " << id;
        EXPECT_TRUE(color_is(g_current_line_color, {0, 0, 0, 1})) << "line, id " << id;
        EXPECT_EQ(g_current_line_size, 2.0f) << "id " << id;
        EXPECT_TRUE(color_is(g_current_marker_color, {1, 0, 0, 1})) << "marker, id " << id;
        EXPECT_EQ(g_current_marker_size, 1.0f) << "id " << id;
    }
    EXPECT_TRUE(color_is(sketra_g_def_area[0], first_area)) << "first area slot untouched";
    EXPECT_TRUE(color_is(sketra_g_def_area[G_PRESET_COUNT - 1], last_area))
        << "last area slot untouched";
}

// The definitions pass green and a size of 9, which match no start-up attribute, so a value that
// leaked into the current state would show in the checks.
INSTANTIATE_TEST_SUITE_P(
    Attributes, PresetIdOutsideTheTable,
    ::testing::Values(
        OutOfRangeCall{"g_def_area", [](int id) { g_def_area(id, 0, 1, 0, 1); }},
        OutOfRangeCall{"g_sel_area", [](int id) { g_sel_area(id); }},
        OutOfRangeCall{"g_def_line", [](int id) { g_def_line(id, 0, 1, 0, 1, 9, 3); }},
        OutOfRangeCall{"g_sel_line", [](int id) { g_sel_line(id); }},
        OutOfRangeCall{"g_def_marker", [](int id) { g_def_marker(id, 0, 1, 0, 1, 9, 1); }},
        OutOfRangeCall{"g_sel_marker", [](int id) { g_sel_marker(id); }}),
    [](const ::testing::TestParamInfo<OutOfRangeCall>& info) { return info.param.name; });
