// The frame stream: what a listener hears of a frame (the clear, views,
// lights, whole runs of markers and lines with their attributes, flat and
// lit triangles, glyphs, images), in call order; listening and leaving,
// a listener that leaves during a delivery, and the screen's pixels left
// exactly as they are while something listens.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

using sketra::G_COMMAND_KIND;
using sketra::G_FRAME_COMMAND;

// A command as heard, with what its pointers showed copied out.
struct Heard {
    G_COMMAND_KIND kind;
    std::vector<G_VECTOR> points;
    std::vector<G_COLOR> colors;
    // A run of n points has n - 1 phases, one for each segment between neighbours, so this vector
    // is one shorter than points when it is filled.
    std::vector<float> sizes, phases;
    G_COLOR color;
    float size;
    int32_t style;
    sketra::G_FRAME_VIEW view;
    G_LIGHTS_BLOCK lights;
    G_VERTEX vertices[3];
    uint32_t code;
    double x, y, degrees;
    double x0, y0, x1, y1;
    int width, height;
    std::vector<uint8_t> rgba;
};

// Global because a listener is a plain function with nothing of its own to write to. Commands
// stand in the order they arrived. Since of() hands out pointers into this vector, another command
// heard or a clear() invalidates them.
std::vector<Heard> heard;

void listen(const G_FRAME_COMMAND& c) {
    // Value-initialised, so whatever a command leaves null reads as empty or zero here. Tests rely
    // on this when they check that a solid line has no phases or that plain markers have no
    // colours.
    Heard h{};
    h.kind = c.kind;
    h.color = c.color;
    h.size = c.size;
    h.style = c.style;
    if (c.points != nullptr) h.points.assign(c.points, c.points + c.n);
    if (c.colors != nullptr) h.colors.assign(c.colors, c.colors + c.n);
    if (c.sizes != nullptr) h.sizes.assign(c.sizes, c.sizes + c.n);
    // Four points give three phases. The c.n > 1 test keeps an empty run from forming a range that
    // ends before it starts.
    if (c.phases != nullptr && c.n > 1) h.phases.assign(c.phases, c.phases + c.n - 1);
    if (c.view != nullptr) h.view = *c.view;
    if (c.lights != nullptr) h.lights = *c.lights;
    // Copies exactly three vertices, one triangle, and does not consult c.n.
    if (c.vertices != nullptr) std::memcpy(h.vertices, c.vertices, sizeof h.vertices);
    h.code = c.code;
    h.x = c.x;
    h.y = c.y;
    h.degrees = c.degrees;
    h.x0 = c.x0;
    h.y0 = c.y0;
    h.x1 = c.x1;
    h.y1 = c.y1;
    h.width = c.width;
    h.height = c.height;
    // Four bytes a texel, so a 3 by 2 image copies 24 bytes. The cast comes first in the product,
    // which is therefore computed in size_t rather than int.
    if (c.rgba != nullptr && c.width > 0 && c.height > 0)
        h.rgba.assign(c.rgba, c.rgba + static_cast<size_t>(c.width) * c.height * 4);
    heard.push_back(std::move(h));
}

// A second listener that counts, and one that leaves as it hears.
int second_count = 0;
void count_second(const G_FRAME_COMMAND&) { ++second_count; }
// Unlistens from inside its own call, which changes the set of listeners while a command is still
// being handed round.
void leave_at_once(const G_FRAME_COMMAND&) { sketra::frame_stream_unlisten(leave_at_once); }

// Exact equality on floats: a colour set through the library has to come back in the command
// unchanged, not merely close.
bool same_color(const G_COLOR& a, const G_COLOR& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

constexpr int SCALE = 57;

class FrameStreamTest : public SketraTest {
protected:
    // The recorder and the counter are globals that outlive a test, so each test starts by
    // emptying them.
    void SetUp() override {
        SketraTest::SetUp();
        heard.clear();
        second_count = 0;
    }
    // Takes off all three listeners whichever ones the test used. An ASSERT that ends a test early
    // skips its own unlisten calls, and a listener left behind would go on recording in the next
    // test.
    void TearDown() override {
        sketra::frame_stream_unlisten(listen);
        sketra::frame_stream_unlisten(count_second);
        sketra::frame_stream_unlisten(leave_at_once);
        heard.clear();
    }
    // The commands of one kind heard so far.
    static std::vector<const Heard*> of(G_COMMAND_KIND kind) {
        std::vector<const Heard*> out;
        // Iterates by reference so that the address taken is that of the element in heard, not of
        // a loop copy that dies with each step.
        for (const Heard& h : heard)
            if (h.kind == kind) out.push_back(&h);
        return out;
    }
};

// ------------------------------------------------------- listening

TEST_F(FrameStreamTest, OnlyWhatIsDrawnWhileListeningIsHeard) {
    EXPECT_FALSE(sketra::frame_stream_listened);
    g_def_scale_2D(SCALE, 0, 10, 0, 10, 100, 100, 400, 400);
    g_sel_scale(SCALE);
    // This move and the plot to (2, 2) happen with nobody listening. They leave the pen at (2, 2),
    // so the later plot to (3, 2) is a single segment and must give one command.
    g_move_2D(1, 1);
    g_plot_2D(2, 2);
    EXPECT_TRUE(heard.empty());

    sketra::frame_stream_listen(listen);
    sketra::frame_stream_listen(listen);  // again: still one listener
    EXPECT_TRUE(sketra::frame_stream_listened);
    g_plot_2D(3, 2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, G_COMMAND_KIND::LINES);

    // One unlisten is enough although listen was registered twice. Had the second registration
    // been stored separately, the flag would still be true here and the plot above would have been
    // heard twice.
    sketra::frame_stream_unlisten(listen);
    EXPECT_FALSE(sketra::frame_stream_listened);
    g_plot_2D(4, 4);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(FrameStreamTest, EveryListenerHearsEachCommandEvenWhenOneLeavesDuringIt) {
    g_def_scale_2D(SCALE, 0, 10, 0, 10, 100, 100, 400, 400);
    g_sel_scale(SCALE);
    // The one that leaves is registered first on purpose: removing it moves up those behind it,
    // and a delivery that simply stepped on to the next place would pass over listen.
    sketra::frame_stream_listen(leave_at_once);
    sketra::frame_stream_listen(listen);
    sketra::frame_stream_listen(count_second);
    g_marker_2D(5, 5);
    EXPECT_EQ(heard.size(), 1u) << "the listener after the one that left";
    EXPECT_EQ(second_count, 1);
    g_marker_2D(6, 6);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(second_count, 2);
    sketra::frame_stream_unlisten(listen);
    sketra::frame_stream_unlisten(count_second);
    EXPECT_FALSE(sketra::frame_stream_listened);
}

// ------------------------------------------------------- the frame's state

TEST_F(FrameStreamTest, ClearViewsAndLightsCarryTheirState) {
    sketra::frame_stream_listen(listen);
    g_scr_color(0.25f, 0.5f, 0.75f);
    g_cls();
    g_scr_color(0.95f, 0.95f, 0.95f);
    at_screen_factors_1_and_2([&] {
        // Drops what was heard before this run of the body, including the clear above, so that the
        // count of two views holds for this run alone.
        heard.clear();
        // A mirrored scale (y down) on a rectangle of unequal sides.
        g_def_scale_2D(SCALE, 0, 10, 10, 0, 100, 50, 300, 200);
        g_sel_scale(SCALE);
        g_clipping(0);
        const auto views = of(G_COMMAND_KIND::VIEW);
        ASSERT_EQ(views.size(), 2u) << "the selection, then the clipping change";
        const float s = g_screen_scale_factor;
        // Window units (100, 50) to (400, 250) on a drawable of 600 s rows,
        // counted from its bottom.
        for (const Heard* v : views) {
            EXPECT_EQ(v->view.x, 100 * s);
            // The rectangle's lower edge is 50 + 200 = 250 units from the top of the window, hence
            // 350 from the bottom. At a factor of 2 the whole view is x 200, y 700, width 600,
            // height 400.
            EXPECT_EQ(v->view.y, (600 - 250) * s);
            EXPECT_EQ(v->view.width, 300 * s);
            EXPECT_EQ(v->view.height, 200 * s);
            EXPECT_FALSE(v->view.is_3D);
        }
        EXPECT_TRUE(views[0]->view.clip);
        EXPECT_FALSE(views[1]->view.clip);
        // The view's matrices take the scale's corners to clip space.
        const float* p = views[0]->view.matrices.proj;
        const float* m = views[0]->view.matrices.view;
        // The matrices are stored by columns, so entries 0, 4 and 12 belong to the first row. The
        // point is taken with z = 0 and w = 1.
        auto clip_x = [&](float x, float y) {
            const float ex = m[0] * x + m[4] * y + m[12], ey = m[1] * x + m[5] * y + m[13];
            return p[0] * ex + p[4] * ey + p[12];
        };
        auto clip_y = [&](float x, float y) {
            const float ex = m[0] * x + m[4] * y + m[12], ey = m[1] * x + m[5] * y + m[13];
            return p[1] * ex + p[5] * ey + p[13];
        };
        EXPECT_NEAR(clip_x(0, 10), -1.0f, 1e-5f);
        EXPECT_NEAR(clip_y(0, 10), -1.0f, 1e-5f) << "y down: 10 at the bottom";
        EXPECT_NEAR(clip_x(10, 0), 1.0f, 1e-5f);
        EXPECT_NEAR(clip_y(10, 0), 1.0f, 1e-5f);
    });
    heard.clear();
    g_init_light(2, 0.0f, 0.0f, 1.0f);
    const auto lights = of(G_COMMAND_KIND::LIGHTS);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->lights.num_lights, sketra::enabled_lights().num_lights);
    const G_LIGHTS_BLOCK in_the_block = read_lights();
    EXPECT_EQ(std::memcmp(&lights[0]->lights, &in_the_block, sizeof(G_LIGHTS_BLOCK)), 0)
        << "the block the lighting program has";
    // Leaves before tidying up, so switching the light off and clearing again are not recorded.
    sketra::frame_stream_unlisten(listen);
    g_disable_light(2);
    g_cls();
}

TEST_F(FrameStreamTest, TheClearCarriesItsColour) {
    sketra::frame_stream_listen(listen);
    g_scr_color(0.25f, 0.5f, 0.75f);
    g_cls();
    // Sets another colour before the check. The command must hold the colour in force at g_cls,
    // with an alpha of 1 although g_scr_color takes only three components.
    g_scr_color(0.95f, 0.95f, 0.95f);
    const auto clears = of(G_COMMAND_KIND::CLEAR);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_TRUE(same_color(clears[0]->color, {0.25f, 0.5f, 0.75f, 1.0f}));
}

// ------------------------------------------------------- runs

TEST_F(FrameStreamTest, AnItemIsOneRunWithItsPointsAndAttributes) {
    g_def_scale_2D(SCALE, 0, 100, -2, 2, 100, 100, 600, 400);
    g_sel_scale(SCALE);
    g_line_color(0.2f, 0.4f, 0.6f, 1.0f);
    g_line_width(3);
    g_marker_color(0.5f, 0.0f, 0.5f, 1.0f);
    g_marker_size(7);
    std::vector<double> x(1000), y(1000);
    for (int i = 0; i < 1000; ++i) {
        x[i] = i * 0.1;
        y[i] = std::sin(i * 0.05);
    }
    sketra::frame_stream_listen(listen);
    g_lines_2D(nullptr, x.data(), y.data(), 1000);
    g_scatter_2D(nullptr, x.data(), y.data(), 1000);
    ASSERT_EQ(heard.size(), 2u) << "one command per item";
    const Heard& line = heard[0];
    ASSERT_EQ(line.kind, G_COMMAND_KIND::LINES);
    ASSERT_EQ(line.points.size(), 1000u);
    EXPECT_EQ(line.points[0].x, 0.0f);
    // Points are stored as floats: 999 * 0.1 in double may miss 99.9 by a last digit, which the
    // narrowing removes. Likewise y[500] is the sine of 500 * 0.05 = 25.
    EXPECT_EQ(line.points[999].x, static_cast<float>(99.9));
    EXPECT_EQ(line.points[500].y, static_cast<float>(std::sin(25.0)));
    EXPECT_TRUE(same_color(line.color, {0.2f, 0.4f, 0.6f, 1.0f}));
    EXPECT_EQ(line.size, 3.0f);
    EXPECT_TRUE(line.phases.empty()) << "a solid line has no pattern coordinates";

    const Heard& markers = heard[1];
    ASSERT_EQ(markers.kind, G_COMMAND_KIND::MARKERS);
    EXPECT_EQ(markers.points.size(), 1000u) << "every marker while something listens";
    EXPECT_TRUE(same_color(markers.color, {0.5f, 0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(markers.size, 7.0f);
    EXPECT_TRUE(markers.colors.empty());
    EXPECT_EQ(markers.style, 0) << "squares in pixels";
}

// A stippled polyline's pattern coordinates run along it in periods of 32
// window units: segment k's midpoint lies (k + 1/2) * 40 units along, and
// only the coordinate's fraction matters to the pattern.
TEST_F(FrameStreamTest, AStippledLineCarriesItsPatternCoordinates) {
    // x 0..10 over 400 units: 40 units per step along x.
    g_def_scale_2D(SCALE, 0, 10, 0, 10, 100, 100, 400, 400);
    g_sel_scale(SCALE);
    g_line_type(1);
    // Read while line type 1 is selected, because g_line_type(0) below changes the current stipple
    // before the command's style is compared. The ASSERT makes sure the type is not the solid one,
    // which carries no phases.
    const int32_t pattern = g_current_line_stipple;
    ASSERT_NE(pattern, g_stipple_type[0]);
    const double x[] = {1, 2, 3, 4}, y[] = {5, 5, 5, 5};
    sketra::frame_stream_listen(listen);
    g_lines_2D(nullptr, x, y, 4);
    g_line_type(0);
    const auto lines = of(G_COMMAND_KIND::LINES);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->phases.size(), 3u);
    const double expected[] = {0.625, 0.875, 0.125};  // 20, 60 and 100 units over 32
    for (int k = 0; k < 3; ++k) {
        const double phase = lines[0]->phases[k];
        // Subtracting the floor leaves the fraction, so any whole number of periods is accepted:
        // 60 / 32 = 1.875 and 100 / 32 = 3.125 give 0.875 and 0.125.
        EXPECT_NEAR(phase - std::floor(phase), expected[k], 1e-5) << "segment " << k;
    }
    EXPECT_EQ(lines[0]->style, pattern);
}

TEST_F(FrameStreamTest, ColourMappedMarkersCarryOneColourEach) {
    g_def_scale_2D(SCALE, 0, 10, 0, 10, 100, 100, 400, 400);
    g_sel_scale(SCALE);
    const double x[] = {1, 2, 3}, y[] = {1, 2, 3}, v[] = {0, 1, 2};
    sketra::frame_stream_listen(listen);
    g_scatter_map_2D(nullptr, x, y, v, nullptr, 3, G_GREY, 0, 2);
    const auto markers = of(G_COMMAND_KIND::MARKERS);
    ASSERT_EQ(markers.size(), 1u);
    ASSERT_EQ(markers[0]->colors.size(), 3u);
    // Values 0, 1 and 2 span the map's range of 0 to 2, so the greys must brighten in point order.
    // Comparing red alone is enough to show it.
    EXPECT_LT(markers[0]->colors[0].r, markers[0]->colors[1].r);
    EXPECT_LT(markers[0]->colors[1].r, markers[0]->colors[2].r);
}

TEST_F(FrameStreamTest, FlatAndLitTrianglesGlyphsAndImages) {
    g_def_scale_2D(SCALE, 0, 10, 0, 10, 100, 100, 400, 400);
    g_sel_scale(SCALE);
    g_area_color(0.0f, 1.0f, 0.0f, 1.0f);
    g_text_color(1.0f, 0.0f, 0.0f, 1.0f);
    sketra::frame_stream_listen(listen);
    g_triangle_2D(0, 1, 1, 1, 5, 1, 1, 5);
    g_text_standard(200, 300, "AB");
    const float field[] = {0, 1, 2, 3, 4, 5};
    g_image_2D(field, 3, 2, 0, 0, 3, 2, G_VIRIDIS, 0, 5);

    const auto areas = of(G_COMMAND_KIND::AREAS);
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(areas[0]->points.size(), 3u);
    EXPECT_EQ(areas[0]->points[1].x, 5.0f);
    EXPECT_TRUE(same_color(areas[0]->color, {0.0f, 1.0f, 0.0f, 1.0f}));

    const auto glyphs = of(G_COMMAND_KIND::GLYPH);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0]->code, static_cast<uint32_t>('A'));
    EXPECT_EQ(glyphs[1]->code, static_cast<uint32_t>('B'));
    // Text is placed in window units but heard in drawable pixels, hence the factor.
    EXPECT_EQ(glyphs[0]->x, 200.0 * g_screen_scale_factor);
    EXPECT_GT(glyphs[1]->x, glyphs[0]->x) << "the pen advanced";
    EXPECT_TRUE(same_color(glyphs[0]->color, {1.0f, 0.0f, 0.0f, 1.0f}));

    const auto images = of(G_COMMAND_KIND::IMAGE);
    ASSERT_EQ(images.size(), 1u);
    const Heard& image = *images[0];
    EXPECT_EQ(image.x0, 0.0);
    EXPECT_EQ(image.x1, 3.0);
    EXPECT_EQ(image.y1, 2.0);
    ASSERT_GE(image.width, 3);
    ASSERT_EQ(image.width % 3, 0);
    // An image may have several texels per cell, k each way: 3k wide and 2k high. With k = 2 it is
    // 6 by 4, and 4 * 3 equals 6 * 2.
    ASSERT_EQ(image.height * 3, image.width * 2) << "whole texels per cell";
    // The first row is the field's top row: its last texel is value 5,
    // viridis' top entry (yellow), the bottom row's first is value 0 (purple).
    const uint8_t* top_right = &image.rgba[(image.width - 1) * 4];
    // Byte offset of the last row's first texel. For a 3 by 2 image that is 12, while the top
    // right texel starts at 8.
    const uint8_t* bottom_left = &image.rgba[(image.height - 1) * image.width * 4];
    EXPECT_GT(top_right[0], 200);
    EXPECT_GT(top_right[1], 200);
    EXPECT_LT(bottom_left[1], 20);
    EXPECT_GT(bottom_left[2], 60);

    // A 3D scale: lit triangles with their normals.
    heard.clear();
    g_def_scale_3D(SCALE, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, 100, 100, 400, 400);
    g_sel_scale(SCALE);
    g_triangle_3D(0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0);
    // Flushes before looking, so the test does not depend on when a buffered triangle is sent.
    g_vertex_buffer_flush();
    const auto lit = of(G_COMMAND_KIND::LIT);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0]->vertices[1].position.x, 1.0f);
    EXPECT_EQ(lit[0]->vertices[2].position.y, 1.0f);
    // The corners all lie in the plane z = 0, so the normal runs along z. The absolute value
    // accepts either side.
    EXPECT_NEAR(std::fabs(lit[0]->vertices[0].normal[2]), 1.0f, 1e-6f) << "the face normal";
}

// ------------------------------------------------------- the screen

// Listening changes nothing the screen shows: the same frame of items,
// text and a field is drawn without and with a listener.
TEST_F(FrameStreamTest, TheScreenIsTheSameWhileSomethingListens) {
    // 20000 points over nearly the full 400 units make about 50 per unit of width, so many marks
    // fall on the same pixels. y stays within 5 plus or minus 4.3, inside the scale.
    std::vector<double> x(20000), y(20000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<double>(i) / 2000.0;
        y[i] = 5 + 4 * std::sin(x[i] * 3) + 0.3 * std::sin(i * 0.7);
    }
    // Clears and sets its scale, width and marker size anew each time, so both calls start alike,
    // and flushes before the pixels are read.
    auto frame = [&] {
        g_cls();
        g_def_scale_2D(SCALE, 0, 10, 0, 10, 100, 100, 400, 400);
        g_sel_scale(SCALE);
        g_line_width(1);
        g_lines_2D(nullptr, x.data(), y.data(), static_cast<int>(x.size()));
        g_marker_size(3);
        g_scatter_2D(nullptr, x.data(), y.data(), static_cast<int>(x.size()));
        const float field[] = {0, 1, 2, 3};
        g_image_2D(field, 2, 2, 6, 6, 9, 9, G_MAGMA, 0, 3);
        g_text_standard(120, 130, "stream");
        g_vertex_buffer_flush();
        return drawable_region(0, 0, 600, 600);
    };
    const std::vector<Rgba> alone = frame();
    sketra::frame_stream_listen(listen);
    const std::vector<Rgba> listened = frame();
    sketra::frame_stream_unlisten(listen);
    // Shows that the listener really was fed during the second frame. Without it, equal pixels
    // would prove nothing.
    EXPECT_FALSE(heard.empty());
    // Counts the differing pixels so that a mismatch is reported as one number instead of a
    // failure for each pixel.
    size_t differing = 0;
    for (size_t i = 0; i < alone.size(); ++i)
        if (!(alone[i] == listened[i])) ++differing;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
