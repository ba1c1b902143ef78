// Field images: every cell of a small field at its pixel rectangle in its
// map's colour, smoothing between cell centres, clipping, call order with
// markers and triangles, tiles with no seam, NaN cells, pictures with alpha,
// and the calls that draw nothing.
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "capture_files.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

// A float because field values are floats; NaN limits are doubles and are made inside the tests
// that pass them.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The scale of these tests: the user box -1..8 x -1..6 on the window
// rectangle (101, 83, 369, 259): 41 window units per unit across, 37 up.
constexpr int SCALE = 0;
constexpr double LEFT = 101, TOP = 83, WIDTH = 369, HEIGHT = 259;
constexpr double BOX_X0 = -1, BOX_X1 = 8, BOX_Y0 = -1, BOX_Y1 = 6;

// A 7 x 5 field over the user rectangle (0, 0)-(7, 5): cells of 41 x 37 units.
constexpr int NX = 7, NY = 5;
// The field leaves one user unit of the box free on each side (0..7 inside -1..8, 0..5 inside
// -1..6), so background can be checked right beside it without leaving the clipping rectangle.
constexpr double FX0 = 0, FY0 = 0, FX1 = 7, FY1 = 5;

struct ScaleCase {
    const char* what;
    bool y_down;
};

// Defines scale 0 anew and selects it. The y-down form passes the y bounds swapped, which puts y =
// -1 at the top edge of the window rectangle. The window helpers below repeat this mapping by
// hand, so the constants and both branches must stay in step with them.
void select_scale(bool y_down = false) {
    if (y_down)
        g_def_scale_2D(SCALE, BOX_X0, BOX_X1, BOX_Y1, BOX_Y0, LEFT, TOP, WIDTH, HEIGHT);
    else
        g_def_scale_2D(SCALE, BOX_X0, BOX_X1, BOX_Y0, BOX_Y1, LEFT, TOP, WIDTH, HEIGHT);
    g_sel_scale(SCALE);
}

// Window position of a user point, written out for both orientations.
double window_x(double ux) { return LEFT + (ux - BOX_X0) * WIDTH / (BOX_X1 - BOX_X0); }
// Window y grows downwards, so the y-up case measures from BOX_Y1 and the y-down case from BOX_Y0.
// User y = 0 lies at 83 + 6 * 37 = 305 with y up and at 83 + 1 * 37 = 120 with y down.
double window_y(double uy, bool y_down) {
    return y_down ? TOP + (uy - BOX_Y0) * HEIGHT / (BOX_Y1 - BOX_Y0)
                  : TOP + (BOX_Y1 - uy) * HEIGHT / (BOX_Y1 - BOX_Y0);
}

// Turns window units into drawable pixels and cuts off the fraction. Edges and probes go through
// the same rounding, so widths taken as a difference of two px() values agree with the regions
// read back.
int px(double window) { return static_cast<int>(window * g_screen_scale_factor); }

// The value at the middle of entry k of a map on the bounds 0..1.
float centre_of(int k) { return static_cast<float>((k + 0.5) / 256.0); }

// Lets a colour from the library's own lookup be compared with pixels read back, which come as
// Rgba.
Rgba colour_of(const G_COLOR& c) { return rgba(c.r, c.g, c.b, c.a); }

// Every pixel of the window rectangle between the user points (ux0, uy0)
// and (ux1, uy1), one pixel in from each edge, is `expected`.
::testing::AssertionResult user_rect_is(double ux0, double uy0, double ux1, double uy1, bool y_down,
                                        const Rgba& expected, int tolerance = 1) {
    // With y up the larger user y has the smaller pixel row, hence the swaps below. Cell (0, 0) at
    // a screen factor of 1 runs from pixel 142 to 183 across and from 268 to 305 down, which
    // leaves 39 x 35 pixels to compare.
    int x0 = px(window_x(ux0)), x1 = px(window_x(ux1));
    int y0 = px(window_y(uy0, y_down)), y1 = px(window_y(uy1, y_down));
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Leaving out one pixel at each edge keeps rounding at cell borders out of the comparison. A
    // rectangle must be more than two pixels wide and high for there to be anything to compare.
    const int w = x1 - x0 - 2, h = y1 - y0 - 2;
    const std::vector<Rgba> pixels = drawable_region(x0 + 1, y0 + 1, w, h);
    int wrong = 0;
    std::ostringstream first;
    // Pixels come row by row, so k % w is the column and k / w the row within the inset region.
    // Each wrong pixel is counted but just the first is described, which keeps a failure to one
    // readable line.
    for (int k = 0; k < w * h; ++k) {
        if (color_within(pixels[k], expected, tolerance)) continue;
        if (wrong++ == 0)
            first << "first at pixel (" << x0 + 1 + k % w << ", " << y0 + 1 + k / w
                  << "): " << pixels[k];
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " of " << w * h << " pixels are not " << expected << "; " << first.str();
}

// A field whose cells sit at the middle of well-separated table entries.
std::vector<float> entry_field(int nx, int ny) {
    // Steps of 37 modulo 256 do not repeat within 256 cells, as 37 and 256 share no factor. In a
    // field 7 wide the first row takes entries 0, 37, 74, 111, 148, 185, 222 and the second starts
    // at 7 * 37 % 256 = 3, so all 35 cells differ in entry.
    std::vector<float> v(static_cast<size_t>(nx) * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) v[j * nx + i] = centre_of((j * nx + i) * 37 % 256);
    return v;
}

class Image : public SketraTest {
protected:
    // Smoothing and the tile limit are settings of the library that outlive a test, so they go
    // back to 0 here even when a test stops early. The flush empties the queue, so that no marker
    // or triangle left in it turns up in the next test's pixels.
    void TearDown() override {
        g_image_smooth(0);
        sketra::image_set_tile_limit(0);
        g_vertex_buffer_flush();
    }
};

// ------------------------------------------------------------ cell colours

struct CellCase {
    const char* what;
    int map;
    bool y_down;
};

// Between them the cases cover both y directions, since the row order on the screen turns over
// while row 0 stays at the field's lower user y.
const CellCase CELL_CASES[] = {
    {"viridis, y up", G_VIRIDIS, false},
    {"turbo, y up", G_TURBO, false},
    {"coolwarm, y down", G_COOLWARM, true},
    {"magma, y down", G_MAGMA, true},
};

// The expected colours come from g_colormap, so this test ties the image's colours to that lookup
// and checks the placement. The tests with literal colours are the ones that pin the table entries
// themselves.
TEST_F(Image, EveryCellLiesAtItsRectangleInItsMapsColour) {
    const std::vector<float> field = entry_field(NX, NY);
    for (const CellCase& c : CELL_CASES) {
        // Each case starts from an empty picture; otherwise the cells of the case before could
        // stand in for ones that were not drawn.
        g_cls();
        select_scale(c.y_down);
        g_image_2D(field.data(), NX, NY, FX0, FY0, FX1, FY1, c.map, 0.0, 1.0);
        for (int j = 0; j < NY; ++j)
            for (int i = 0; i < NX; ++i) {
                // Row j of the data covers user y from j to j + 1 in both orientations, so the
                // same index and rectangle serve for y up and y down.
                const Rgba expected = colour_of(g_colormap(c.map, field[j * NX + i], 0.0, 1.0));
                EXPECT_TRUE(user_rect_is(i, j, i + 1, j + 1, c.y_down, expected))
                    << c.what << ", cell (" << i << ", " << j << ")";
            }
        // Nothing outside the field's rectangle.
        EXPECT_TRUE(user_rect_is(-1, -1, 0, 6, c.y_down, background())) << c.what;
        EXPECT_TRUE(user_rect_is(7, -1, 8, 6, c.y_down, background())) << c.what;
        EXPECT_TRUE(user_rect_is(0, 5, 7, 6, c.y_down, background())) << c.what;
    }
}

// A value's place in the map is (v - vmin) / (vmax - vmin). With bounds 1 and 0 the value 0 gives
// (0 - 1) / (0 - 1) = 1, the last viridis entry, and the value 1 gives 0, the first.
TEST_F(Image, ReversedBoundsRunTheMapBackwards) {
    select_scale();
    const float values[2] = {0.0f, 1.0f};
    g_image_2D(values, 2, 1, 0, 0, 2, 1, G_VIRIDIS, 1.0, 0.0);
    EXPECT_TRUE(user_rect_is(0, 0, 1, 1, false, rgba(0.993248f, 0.906157f, 0.143936f)));
    EXPECT_TRUE(user_rect_is(1, 0, 2, 1, false, rgba(0.267004f, 0.004874f, 0.329415f)));
}

// Infinities count as values beyond the bounds and are clamped like -5 and 7. NaN is the one kind
// of value that leaves its cell empty.
TEST_F(Image, ValuesBeyondTheBoundsTakeTheEndEntries) {
    select_scale();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[4] = {-5.0f, -inf, 7.0f, inf};
    g_image_2D(values, 4, 1, 0, 0, 4, 1, G_GREY, 0.0, 1.0);
    EXPECT_TRUE(user_rect_is(0, 0, 1, 1, false, rgba(0, 0, 0)));
    EXPECT_TRUE(user_rect_is(1, 0, 2, 1, false, rgba(0, 0, 0)));
    EXPECT_TRUE(user_rect_is(2, 0, 3, 1, false, rgba(1, 1, 1)));
    EXPECT_TRUE(user_rect_is(3, 0, 4, 1, false, rgba(1, 1, 1)));
}

// Equal bounds leave no span to divide by, so both values, though far apart, must come out in the
// same middle entry, 128 of 256.
TEST_F(Image, EqualBoundsDrawTheMiddleColourAfterOneLine) {
    select_scale();
    const float values[2] = {-3.0f, 3.0f};
    testing::internal::CaptureStdout();
    g_image_2D(values, 2, 1, 0, 0, 2, 1, G_GREY, 1.0, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "g_image_2D: vmin and vmax must be finite and different; the map's middle colour "
              "is used\n");
    const Rgba middle = rgba(128.0f / 255, 128.0f / 255, 128.0f / 255);
    EXPECT_TRUE(user_rect_is(0, 0, 2, 1, false, middle));
}

// ---------------------------------------------------------------- smoothing

// The grey level along the middle row of a 2 x 1 field of 0 and 1 drawn
// over (0, 0)-(6, 1): cell centres at x = 1.5 and 4.5.
std::vector<int> grey_row() {
    // Reads a single pixel row through the middle of the field. The red channel is enough, because
    // the grey map has equal red, green and blue. Index 0 of the result is the field's left edge,
    // so positions along it are differences from px(window_x(0)).
    const int y = px(window_y(0.5, false));
    const int x0 = px(window_x(0)), x1 = px(window_x(6));
    std::vector<int> out;
    for (const Rgba& c : drawable_region(x0, y, x1 - x0, 1)) out.push_back(c.r);
    return out;
}

TEST_F(Image, SmoothingRisesSteadilyBetweenTheCellCentres) {
    select_scale();
    const float values[2] = {0.0f, 1.0f};
    g_image_smooth(1);
    g_image_2D(values, 2, 1, 0, 0, 6, 1, G_GREY, 0.0, 1.0);
    const std::vector<int> row = grey_row();
    // At a screen factor of 1 the centres are at 203 - 142 = 61 and 326 - 142 = 184 in the row, so
    // 255 grey levels are spread over 123 pixels, about 2 levels a pixel.
    const int left_centre = px(window_x(1.5)) - px(window_x(0));
    const int right_centre = px(window_x(4.5)) - px(window_x(0));
    for (size_t k = 1; k < row.size(); ++k) EXPECT_GE(row[k], row[k - 1]) << "falls at pixel " << k;
    // Outside the two centres there is no second value to blend with, so the end cells stay flat.
    // The two pixels of distance allow for the rounding of the centre's position.
    EXPECT_LE(row[left_centre - 2], 2) << "flat black up to the left centre";
    EXPECT_GE(row[right_centre + 2], 253) << "flat white from the right centre";
    const int middle = (left_centre + right_centre) / 2;
    EXPECT_NEAR(row[middle], 128, 4) << "half way between the centres";
    // Twenty pixels from the middle the ramp should still be about 40 levels from 128, near 87 and
    // 169. These loose limits rule out a short, steep ramp around the middle, which the checks
    // above would let pass.
    EXPECT_GT(row[middle - 20], 10);
    EXPECT_LT(row[middle + 20], 245);
}

TEST_F(Image, WithoutSmoothingCellsAreFlat) {
    select_scale();
    const float values[2] = {0.0f, 1.0f};
    g_image_2D(values, 2, 1, 0, 0, 6, 1, G_GREY, 0.0, 1.0);
    const std::vector<int> row = grey_row();
    // The first pixel of the right cell: 265 - 142 = 123 at a screen factor of 1. The comparison
    // below has no tolerance, so a single blended pixel at the border between the cells fails it.
    const int edge = px(window_x(3)) - px(window_x(0));
    for (int k = 0; k < static_cast<int>(row.size()); ++k)
        EXPECT_EQ(row[k], k < edge ? 0 : 255) << "pixel " << k << " (edge at " << edge << ")";
}

// ---------------------------------------------------------------- clipping

TEST_F(Image, ClippedToTheScalesRectangleUnlessClippingIsOff) {
    const float values[1] = {centre_of(255)};
    const Rgba white = rgba(1, 1, 1);
    // Runs with clipping on and then off. The box itself must be white both times, while the
    // strips to its left and above it change from background to white.
    for (int clipping : {1, 0}) {
        g_cls();
        select_scale();
        g_clipping(clipping);
        // Three units beyond the box on the left, two above.
        g_image_2D(values, 1, 1, -4, -1, 8, 8, G_GREY, 0.0, 1.0);
        EXPECT_TRUE(user_rect_is(-1, -1, 8, 6, false, white)) << "clipping " << clipping;
        const Rgba outside = clipping ? background() : white;
        EXPECT_TRUE(user_rect_is(-3.5, 0, -1, 5, false, outside)) << "clipping " << clipping;
        EXPECT_TRUE(user_rect_is(0, 6, 7, 8, false, outside)) << "clipping " << clipping;
        // Clipping is a setting of the library and the fixture's TearDown does not touch it, so it
        // is turned on again for the tests that follow.
        g_clipping(1);
    }
}

// ------------------------------------------------------------- call order

TEST_F(Image, CoversWhatCameBeforeAndIsCoveredByWhatComesAfter) {
    select_scale();
    const float values[1] = {centre_of(0)};
    const Rgba black = rgba(0, 0, 0);
    const Rgba red = rgba(1, 0, 0), blue = rgba(0, 0, 1);
    // A red triangle under the image's left part, queued but not yet drawn.
    g_area_color(1, 0, 0, 1);
    // The triangle waits in the vertex queue while the image is drawn by a later call. It has to
    // reach the screen before the image does, or it would come out on top and the point (0.2, 0.2)
    // would be red instead of black.
    g_triangle_2D(0, 1, -1, -1, 3, -1, -1, 6);
    g_image_2D(values, 1, 1, 0, 0, 7, 5, G_GREY, 0.0, 1.0);
    // A blue square marker and a blue triangle over it afterwards.
    g_marker_type(0);
    g_marker_color(0, 0, 1, 1);
    g_marker_size(20);
    g_marker_2D(5, 2.5);
    g_area_color(0, 0, 1, 1);
    g_triangle_2D(0, 1, 1, 3, 2, 3, 1, 4);
    // Brings the queued marker and triangle to the screen before pixels are read.
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(window_x(0.2), window_y(0.2, false), black))
        << "the image covers the earlier triangle";
    EXPECT_TRUE(window_pixel_is(window_x(-0.5), window_y(0.2, false), red))
        << "the triangle outside the image";
    EXPECT_TRUE(window_pixel_is(window_x(5), window_y(2.5, false), blue))
        << "the later marker covers the image";
    EXPECT_TRUE(window_pixel_is(window_x(1.2), window_y(3.2, false), blue))
        << "the later triangle covers the image";
    // A point in the image that neither the marker nor either triangle reaches, which shows that
    // the image itself was drawn.
    EXPECT_TRUE(window_pixel_is(window_x(3), window_y(1, false), black));
}

// The two rectangles share the square from (2, 2) to (4, 4). The second check includes it, so it
// holds only if the later image won there; the first check keeps to a part the later image does
// not touch.
TEST_F(Image, LaterImagesCoverEarlierOnes) {
    select_scale();
    const float dark[1] = {centre_of(0)}, light[1] = {centre_of(255)};
    g_image_2D(dark, 1, 1, 0, 0, 4, 4, G_GREY, 0.0, 1.0);
    g_image_2D(light, 1, 1, 2, 2, 6, 5, G_GREY, 0.0, 1.0);
    EXPECT_TRUE(user_rect_is(0, 0, 2, 2, false, rgba(0, 0, 0)));
    EXPECT_TRUE(user_rect_is(2, 2, 6, 5, false, rgba(1, 1, 1)));
}

TEST_F(Image, InA3DScaleLiesInThePlaneZ0) {
    // The camera looks at the box's centre, which lands on the rectangle's centre.
    g_def_scale_3D_fix(1, -1, 1, -1, 1, -1, 1, 200, 100, 400, 400);
    g_sel_scale(1);
    const float values[1] = {centre_of(255)};
    g_image_2D(values, 1, 1, -0.5, -0.5, 0.5, 0.5, G_GREY, 0.0, 1.0);
    // The window rectangle starts at (200, 100) and is 400 units each way, so its centre is (400,
    // 300). The image spans half the box each way, so the point ten units in from the corner must
    // still be untouched background, with no tolerance.
    EXPECT_TRUE(window_pixel_is(400, 300, rgba(1, 1, 1), 1));
    EXPECT_TRUE(window_pixel_is(210, 110, background(), 0)) << "the rectangle's corner stays empty";
}

// ------------------------------------------------------------------- tiles

// Draws the 7 x 5 field and returns the field's pixels.
std::vector<Rgba> field_pixels(const std::vector<float>& field, bool smooth, int tile_limit) {
    // Each call sets both smoothing and the tile limit, so no picture depends on the one before. A
    // limit of 0 gives the picture in one piece that the tiled ones are held against.
    g_cls();
    select_scale();
    g_image_smooth(smooth ? 1 : 0);
    sketra::image_set_tile_limit(tile_limit);
    g_image_2D(field.data(), NX, NY, FX0, FY0, FX1, FY1, G_TURBO, 0.0, 1.0);
    const int x0 = px(window_x(FX0)), x1 = px(window_x(FX1));
    // With y up the field's upper edge FY1 is the smaller pixel row, so it comes first and the
    // height is positive.
    const int y0 = px(window_y(FY1, false)), y1 = px(window_y(FY0, false));
    return drawable_region(x0, y0, x1 - x0, y1 - y0);
}

// The values rise by 1/15 per column and 2/15 per row, up to 14/15, so a cell that is shifted,
// repeated or blended with the wrong neighbour at a tile edge changes colour. The limits 3, 4 and
// 5 are below the 7 columns and place the joins differently.
TEST_F(Image, TilesMeetWithoutASeam) {
    std::vector<float> field(NX * NY);
    for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i) field[j * NX + i] = static_cast<float>((i + 2.0 * j) / 15.0);
    // An empty cell in the middle of the field, (3, 2), so that the treatment of NaN is also
    // compared between the tiled and the whole picture.
    field[2 * NX + 3] = NaN;
    for (bool smooth : {false, true}) {
        const std::vector<Rgba> whole = field_pixels(field, smooth, 0);
        for (int limit : {3, 4, 5}) {
            const std::vector<Rgba> tiled = field_pixels(field, smooth, limit);
            ASSERT_EQ(tiled.size(), whole.size());
            int differ = 0;
            size_t first = 0;
            // Exact comparison, without tolerance. The post-increment makes `first` keep the first
            // differing pixel while the count goes on.
            for (size_t k = 0; k < whole.size(); ++k)
                if (!(tiled[k] == whole[k]) && differ++ == 0) first = k;
            EXPECT_EQ(differ, 0) << "smooth " << smooth << ", tile limit " << limit
                                 << ": first difference at " << first << ", " << tiled[first]
                                 << " instead of " << whole[first];
        }
    }
}

// -------------------------------------------------------------- NaN cells

TEST_F(Image, NaNCellsShowWhatLiesBelow) {
    // With smoothing on, a NaN mixed into its neighbours would make them empty as well. The cells
    // to the left and right must therefore stay black over their full width, and the NaN cell must
    // show the red below over its full width, in both modes.
    for (bool smooth : {false, true}) {
        g_cls();
        select_scale();
        g_area_color(1, 0, 0, 1);
        // The two triangles share the diagonal from (8, -1) to (-1, 6) and together fill the whole
        // box with red.
        g_triangle_2D(0, 1, -1, -1, 8, -1, -1, 6);
        g_triangle_2D(0, 1, 8, -1, 8, 6, -1, 6);
        std::vector<float> field(NX * NY, centre_of(0));
        // Row 1, column 2, which is the user rectangle (2, 1)-(3, 2).
        field[1 * NX + 2] = NaN;
        g_image_smooth(smooth ? 1 : 0);
        g_image_2D(field.data(), NX, NY, FX0, FY0, FX1, FY1, G_GREY, 0.0, 1.0);
        EXPECT_TRUE(user_rect_is(2, 1, 3, 2, false, rgba(1, 0, 0))) << "smooth " << smooth;
        EXPECT_TRUE(user_rect_is(1, 1, 2, 2, false, rgba(0, 0, 0))) << "smooth " << smooth;
        EXPECT_TRUE(user_rect_is(3, 1, 4, 2, false, rgba(0, 0, 0))) << "smooth " << smooth;
    }
}

// ---------------------------------------------------------------- pictures

TEST_F(Image, PicturePixelsLandOnTheirCellsBlendedByTheirAlpha) {
    select_scale(true);
    // Two blue triangles fill the box, so that a transparent or half transparent pixel has a known
    // colour below it.
    g_area_color(0, 0, 1, 1);
    g_triangle_2D(0, 1, -1, -1, 8, -1, -1, 6);
    g_triangle_2D(0, 1, 8, -1, 8, 6, -1, 6);
    // Three by two pixels; row 0 at y = 0, which is at the top in this scale.
    const unsigned char picture[2][3][4] = {
        {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 0}},
        {{0, 0, 0, 255}, {255, 255, 0, 255}, {255, 0, 0, 128}},
    };
    // Three by two pixels over six by four units make each picture pixel a square of 2 x 2 units.
    g_image_rgba_2D(&picture[0][0][0], 3, 2, 0, 0, 6, 4);
    EXPECT_TRUE(user_rect_is(0, 0, 2, 2, true, rgba(1, 0, 0)));
    EXPECT_TRUE(user_rect_is(2, 0, 4, 2, true, rgba(0, 1, 0)));
    EXPECT_TRUE(user_rect_is(4, 0, 6, 2, true, rgba(0, 0, 1))) << "alpha 0 shows the blue below";
    EXPECT_TRUE(user_rect_is(0, 2, 2, 4, true, rgba(0, 0, 0)));
    EXPECT_TRUE(user_rect_is(2, 2, 4, 4, true, rgba(1, 1, 0)));
    // Alpha 128 keeps 128/255 of the red and lets 1 - 128/255 = 127/255 of the blue through. The
    // tolerance is 2 here because blending rounds once more.
    EXPECT_TRUE(user_rect_is(4, 2, 6, 4, true, rgba(128.0f / 255, 0, 127.0f / 255), 2))
        << "half red over blue";
}

TEST_F(Image, OwnTablesColourTheirEntries) {
    select_scale();
    // The simulator's blue-red ramp: entry k is (k / 255, 0, 1 - k / 255).
    G_COLOR table[G_COLORMAP_ENTRIES];
    for (int k = 0; k < G_COLORMAP_ENTRIES; ++k)
        table[k] = {k / 255.0f, 0.0f, 1.0f - k / 255.0f, 1.0f};
    // As floats, -0.2f and 0.2f lie a hair beyond the double bounds -0.2 and 0.2, so the outer
    // cells also rely on clamping to the end entries. The value 0 lies half way and takes entry
    // 0.5 * 256 = 128.
    const float values[3] = {-0.2f, 0.0f, 0.2f};
    g_image_table_2D(values, 3, 1, 0, 0, 3, 1, table, -0.2, 0.2);
    EXPECT_TRUE(user_rect_is(0, 0, 1, 1, false, rgba(0, 0, 1)));
    EXPECT_TRUE(user_rect_is(1, 0, 2, 1, false, rgba(128.0f / 255, 0, 127.0f / 255)));
    EXPECT_TRUE(user_rect_is(2, 0, 3, 1, false, rgba(1, 0, 0)));
}

// ------------------------------------------------- saved frames, headless

TEST(ImageHeadless, DrawsWithoutADisplayAndIsInTheSavedFrame) {
    // The drawing runs in the child process that EXPECT_EXIT starts, so the changed environment
    // and the library's own start and finish do not reach the other tests. The folder and field
    // are made beforehand because the parent needs them too, to find the file and work out the
    // colours.
    ScratchFolder folder;
    const std::string path = folder.file("field.png");
    const std::vector<float> field = entry_field(NX, NY);
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SKETRA_HEADLESS", "1", 1);
            start_library();
            g_cls();
            select_scale();
            g_image_2D(field.data(), NX, NY, FX0, FY0, FX1, FY1, G_PLASMA, 0.0, 1.0);
            g_save_frame(path.c_str());
            g_finish();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const Picture picture = read_png(path);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i) {
            const Rgba expected = colour_of(g_colormap(G_PLASMA, field[j * NX + i], 0.0, 1.0));
            // The saved picture is addressed in window units, without the screen factor that px()
            // applies. One pixel at each cell's middle is checked; for cell (0, 0) that is (162,
            // 286).
            const int x = static_cast<int>(window_x(i + 0.5));
            const int y = static_cast<int>(window_y(j + 0.5, false));
            EXPECT_TRUE(color_near(picture.at(x, y), expected, 1))
                << "cell (" << i << ", " << j << ") at (" << x << ", " << y
                << "): " << picture.at(x, y) << " instead of " << expected;
        }
    folder.remove();
}

// ------------------------------------------------------ shared GL state

TEST_F(Image, LeavesThePixelUnpackingStateAsItFoundIt) {
    // The glyph atlas uploads bitmaps of any width with these settings.
    const GLenum names[] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS,
                            GL_UNPACK_SKIP_ROWS};
    // These settings belong to the GL context and act on every later texture upload, so a value
    // left behind by an image would garble glyphs that are uploaded afterwards.
    GLint before[4], after[4];
    for (int k = 0; k < 4; ++k) glGetIntegerv(names[k], &before[k]);
    select_scale();
    const std::vector<float> field = entry_field(NX, NY);
    // A limit below the field's 7 x 5 cells makes the image go up in parts, so that path too has
    // to put the settings back.
    sketra::image_set_tile_limit(4);
    g_image_2D(field.data(), NX, NY, FX0, FY0, FX1, FY1, G_VIRIDIS, 0.0, 1.0);
    const unsigned char picture[3 * 2 * 4] = {};
    g_image_rgba_2D(picture, 3, 2, 0, 0, 3, 2);
    for (int k = 0; k < 4; ++k) glGetIntegerv(names[k], &after[k]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(after[k], before[k]) << "setting " << k;
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0) << "the text's texture unit stays active";
}

// ------------------------------------------------------- nothing to draw

struct BadCall {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the data they use is
    // at namespace scope for that reason.
    void (*call)();
    const char* message;
};

// Enough for 2 x 2 cells, just as PIXELS holds 2 x 2 pixels of four bytes, so each call below is
// wrong only in the way its name says.
const float CELLS[4] = {0.1f, 0.2f, 0.3f, 0.4f};
const unsigned char PIXELS[16] = {};

const BadCall BAD_CALLS[] = {
    {"null values", [] { g_image_2D(nullptr, 2, 2, 0, 0, 7, 5, G_GREY, 0, 1); },
     "g_image_2D: needs data and at least one cell each way; nothing drawn\n"},
    {"no columns", [] { g_image_2D(CELLS, 0, 2, 0, 0, 7, 5, G_GREY, 0, 1); },
     "g_image_2D: needs data and at least one cell each way; nothing drawn\n"},
    {"negative rows", [] { g_image_2D(CELLS, 2, -2, 0, 0, 7, 5, G_GREY, 0, 1); },
     "g_image_2D: needs data and at least one cell each way; nothing drawn\n"},
    {"infinite corner",
     [] {
         g_image_2D(CELLS, 2, 2, 0, 0, std::numeric_limits<double>::infinity(), 5, G_GREY, 0, 1);
     },
     "g_image_2D: the rectangle's corners must be finite; nothing drawn\n"},
    {"unknown map", [] { g_image_2D(CELLS, 2, 2, 0, 0, 7, 5, 8, 0, 1); },
     "g_image_2D: the map must be one of G_VIRIDIS .. G_GREY; nothing drawn\n"},
    {"null table", [] { g_image_table_2D(CELLS, 2, 2, 0, 0, 7, 5, nullptr, 0, 1); },
     "g_image_table_2D: needs data and at least one cell each way; nothing drawn\n"},
    {"null picture", [] { g_image_rgba_2D(nullptr, 2, 2, 0, 0, 7, 5); },
     "g_image_rgba_2D: needs data and at least one cell each way; nothing drawn\n"},
    {"empty picture", [] { g_image_rgba_2D(PIXELS, 2, 0, 0, 0, 7, 5); },
     "g_image_rgba_2D: needs data and at least one cell each way; nothing drawn\n"},
};

TEST_F(Image, BadCallsPrintOneLineAndDrawNothing) {
    // A scale has to be selected first, since an image call without one ends the process, as the
    // next test shows.
    select_scale();
    for (const BadCall& c : BAD_CALLS) {
        testing::internal::CaptureStdout();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.what;
        // The window is not cleared between cases, as nothing may be drawn at all. Should one call
        // draw something, the cases after it would fail too, so the first failure is the one to
        // look at.
        EXPECT_TRUE(user_rect_is(0, 0, 7, 5, false, background())) << c.what;
    }
}

// The call ends the process, so it must run in a child. The test uses no fixture and starts the
// library itself, which leaves the child with no scale selected.
TEST(ImageWithoutScale, EndsTheProcessWithItsMessage) {
    const float values[1] = {0.5f};
    EXPECT_CHILD_PRINTS(
        {
            start_library();
            g_image_2D(values, 1, 1, 0, 0, 1, 1, G_GREY, 0, 1);
        },
        "Call g_sel_scale before g_image_2D\n");
}

// ------------------------------------------------------------ limits from the data

// A 0..100 ramp in five cells, a NaN cell and NaN limits: the ramp spans the
// whole map, 0 at its bottom entry and 100 at its top one (viridis' first
// and last entries as published), 50 where explicit limits 0..100 put it.
struct DataLimitsCase {
    const char* what;
    // A std::function rather than a plain pointer, because the lambdas capture the NaN used for
    // the limits.
    std::function<void(const float* values, int n)> draw;
};

const G_COLOR* grey_ramp() {
    // Static, so that the returned pointer stays valid after the call. Each call fills it with the
    // same values again.
    static G_COLOR table[G_COLORMAP_ENTRIES];
    for (int k = 0; k < G_COLORMAP_ENTRIES; ++k)
        table[k] = {k / 255.0f, k / 255.0f, k / 255.0f, 1.0f};
    return table;
}

// Both ways of drawing must take their limits from the finite values alone, here 0 and 100. The
// scatter case puts its markers at the cell centres (i + 0.5, 0.5), so the same probe points serve
// for both.
TEST_F(Image, NaNLimitsSpanTheFiniteValuesFromTheMapsBottomToItsTop) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float ramp[6] = {0.0f, 25.0f, 50.0f, 75.0f, 100.0f, NaN};
    const DataLimitsCase cases[] = {
        {"g_image_2D",
         [nan](const float* v, int n) { g_image_2D(v, n, 1, 0, 0, n, 1, G_VIRIDIS, nan, nan); }},
        {"g_scatter_map_2D",
         [nan](const float* v, int n) {
             std::vector<double> x, y, values;
             for (int i = 0; i < n; ++i) {
                 x.push_back(i + 0.5);
                 y.push_back(0.5);
                 values.push_back(v[i]);
             }
             g_marker_type(0);
             g_marker_size(30);
             g_scatter_map_2D(nullptr, x.data(), y.data(), values.data(), nullptr, n, G_VIRIDIS,
                              nan, nan);
         }},
    };
    for (const DataLimitsCase& c : cases) {
        g_cls();
        select_scale();
        const std::string said = stdout_of([&] { c.draw(ramp, 6); });
        // Markers wait in the vertex queue, so without this the scatter case might be probed
        // before they are drawn.
        g_vertex_buffer_flush();
        EXPECT_EQ(said, "") << c.what << ": limits from the data are no misuse";
        const double y = window_y(0.5, false);
        EXPECT_TRUE(window_pixel_is(window_x(0.5), y, rgba(0.267004f, 0.004874f, 0.329415f), 1))
            << c.what << ": 0 is the bottom entry";
        EXPECT_TRUE(window_pixel_is(window_x(4.5), y, rgba(0.993248f, 0.906157f, 0.143936f), 1))
            << c.what << ": 100 is the top entry";
        EXPECT_TRUE(
            window_pixel_is(window_x(2.5), y, colour_of(g_colormap(G_VIRIDIS, 50, 0, 100)), 1))
            << c.what << ": 50 as with limits 0..100";
        EXPECT_TRUE(window_pixel_is(window_x(5.5), y, background())) << c.what << ": NaN left out";
    }
    // The marker size outlives the test and TearDown does not reset it.
    g_marker_size(1);
}

TEST_F(Image, NaNLimitsOfATableImageAndOfASingleValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    select_scale();
    // The limits become -4 and 16, so 6 is at (6 + 4) / 20 = 0.5 of the map, entry 128, and 16 at
    // the very end is held to the last entry, 255.
    const float ramp[3] = {-4.0f, 6.0f, 16.0f};
    g_image_table_2D(ramp, 3, 1, 0, 0, 3, 1, grey_ramp(), nan, nan);
    const double y = window_y(0.5, false);
    EXPECT_TRUE(window_pixel_is(window_x(0.5), y, rgba(0, 0, 0), 1)) << "-4: entry 0";
    EXPECT_TRUE(
        window_pixel_is(window_x(1.5), y, rgba(128 / 255.0f, 128 / 255.0f, 128 / 255.0f), 1))
        << "6, the middle: entry 128";
    EXPECT_TRUE(window_pixel_is(window_x(2.5), y, rgba(1, 1, 1), 1)) << "16: entry 255";
    // A field of one value takes the map's middle, without a message.
    const float flat[2] = {7.0f, 7.0f};
    // The data's smallest and largest value are both 7, which also leaves no span. Unlike equal
    // limits given by the caller this is no misuse, so nothing is printed. The field is drawn at y
    // 2..3, clear of the ramp at 0..1.
    EXPECT_EQ(stdout_of([&] { g_image_2D(flat, 2, 1, 0, 2, 2, 3, G_GREY, nan, nan); }), "");
    EXPECT_TRUE(window_pixel_is(window_x(1.0), window_y(2.5, false),
                                rgba(128 / 255.0f, 128 / 255.0f, 128 / 255.0f), 1));
    // One NaN limit is a bad bound as before.
    EXPECT_EQ(stdout_of([&] { g_image_2D(flat, 2, 1, 0, 2, 2, 3, G_GREY, nan, 1.0); }),
              "g_image_2D: vmin and vmax must be finite and different; the map's middle colour "
              "is used\n");
}

}  // namespace
