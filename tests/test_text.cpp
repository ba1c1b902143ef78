// Text: glyph placement on the baseline, size and screen scale factor, colour
// and blending, the 255-byte limit, invalid UTF-8, virtual placement through
// the current scale, the viewport and matrices left behind, presets, fonts
// (missing files, the default font and its directory) and the exit for
// virtual text without a scale.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// The directory does not exist either, so opening this path fails with
// FT_Err_Cannot_Open_Resource, the error that the missing-font tests expect in the message.
constexpr const char* MISSING_FONT = "/nonexistent/sketra/NoSuchFont.otf";
// Appended to a home directory, taken from HOME or from the password database, to build the path
// that start-up is expected to report. It begins with a slash, so the home directory is joined
// without adding one.
constexpr const char* FONT_RELATIVE_PATH = "/Library/Fonts/NotoSansCJKjp-Regular.otf";
// Set by TextTest::SetUp. It is a whole number, so the truncation that
// SizeIsTruncatedToWholePixels checks leaves it as it is.
constexpr float TEST_TEXT_SIZE = 32.0f;

// A second face that draws "H" differently from the default one.
std::string serif_font() {
    // Keeps the directory part of font_file() and swaps the file name, so the serif face must be
    // installed beside the sans one. Tests that depend on the two faces differing compare their
    // pixels first.
    std::string sans = font_file();
    return sans.substr(0, sans.rfind('/')) + "/NotoSerifCJK-Regular.ttc";
}

// Alpha is left out: a pixel counts as background when its red, green and blue match, whatever the
// window's alpha channel holds.
bool same_rgb(const Rgba& x, const Rgba& y) { return x.r == y.r && x.g == y.g && x.b == y.b; }

// The bounding box (inclusive, drawable pixels from the top-left corner) of
// the pixels in a rectangle that differ from the background.
struct Ink {
    // The box starts inside out, so the first ink pixel sets all four edges through min and max.
    // While count is 0 the edges mean nothing and height() would overflow, so check count before
    // using them.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int count = 0;
    int height() const { return bottom - top + 1; }
};

std::ostream& operator<<(std::ostream& os, const Ink& ink) {
    if (ink.count == 0) return os << "no ink";
    return os << ink.count << " ink pixels in x " << ink.left << ".." << ink.right << ", y "
              << ink.top << ".." << ink.bottom;
}

// Reads the rectangle once and widens the box for each pixel whose colour differs from
// background(). Anything drawn there counts as ink, not just text, so the frame has to be cleared
// between measurements. The edges come back in drawable coordinates, not relative to the
// rectangle: column 25 of a read starting at px 80 is reported as x 105.
Ink ink_in(int px, int py, int width, int height) {
    std::vector<Rgba> pixels = drawable_region(px, py, width, height);
    const Rgba bg = background();
    Ink ink;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Pixels are stored row by row from the top. The cast makes the index arithmetic run
            // in size_t.
            if (same_rgb(pixels[static_cast<size_t>(row) * width + col], bg)) continue;
            ink.left = std::min(ink.left, px + col);
            ink.right = std::max(ink.right, px + col);
            ink.top = std::min(ink.top, py + row);
            ink.bottom = std::max(ink.bottom, py + row);
            ++ink.count;
        }
    }
    return ink;
}

// A rectangle of drawable pixels, to compare two drawings of the same place.
struct Region {
    // The top-left corner and the size, in drawable pixels; column px + width and row py + height
    // lie just outside.
    int px, py, width, height;
};

std::vector<Rgba> read(const Region& r) { return drawable_region(r.px, r.py, r.width, r.height); }

::testing::AssertionResult same_pixels(const Region& r, const std::vector<Rgba>& a,
                                       const std::vector<Rgba>& b) {
    // Both vectors must be reads of the same region r: b is indexed up to a.size() without a check
    // of its own, and r.width turns an index back into a position. The loop stops at the first
    // difference, so the message names the topmost one, and the leftmost in its row.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        // For r = {90, 60, 60, 50}, index 130 gives column 10 and row 2, reported as drawable
        // pixel (100, 62).
        int col = static_cast<int>(i) % r.width, row = static_cast<int>(i) / r.width;
        return ::testing::AssertionFailure()
               << "drawable pixel (" << r.px + col << ", " << r.py + row << ") is " << a[i]
               << " in one drawing and " << b[i] << " in the other";
    }
    return ::testing::AssertionSuccess();
}

std::string viewport_text(const GLint v[4]) {
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) +
           ", " + std::to_string(v[3]) + ")";
}

// Draws `text` at window point (x, y) and returns the pixels of `r`, then
// clears the frame.
std::vector<Rgba> drawn(const Region& r, double x, double y, const char* text) {
    // The text goes in as an argument to "%s", so a percent sign in it would be drawn and not read
    // as a format.
    g_text_standard(x, y, "%s", text);
    // The pixels have to be read before the clear. Clearing afterwards gives the next drawing an
    // empty frame, which is what lets tests compare two drawn() results directly.
    std::vector<Rgba> pixels = read(r);
    g_cls();
    return pixels;
}

// Table cases carry a `behaviour`: it names the case and is what a failure
// prints for it.
template <typename Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(c.behaviour, os) {
    // The decltype in the signature takes this overload out of consideration for types without a
    // behaviour member, so it does not compete for other streamed types.
    return os << c.behaviour;
}

// Turns the behaviour text into a test name, replacing each character that is not a letter or
// digit with an underscore: "def minus 1" becomes "def_minus_1". Names must be unique within a
// suite, so two behaviours that differ just in punctuation would clash.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    // The cast to unsigned char is needed because isalnum is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (const char* p = info.param.behaviour; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Gives each test black opaque text of size 32 once the base fixture is set up. The font is not
// reset here, so fixtures whose tests load another face put font_file() back in their own
// TearDown.
class TextTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_text_color(0, 0, 0, 1);
        g_text_size(TEST_TEXT_SIZE);
    }
};

// ------------------------------------------------------------ start-up

TEST(TextStartUp, StartUpLeavesBlackTextOfSize24) {
    // The block runs in a child process, so its result comes back through the exit code and stderr
    // alone. On a mismatch it prints the values it found, and both the exit code and the
    // empty-output check then fail.
    EXPECT_EXIT(
        {
            start_library();
            const G_COLOR c = g_current_text_color;
            bool ok = c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1 && g_current_text_size == 24;
            if (!ok)
                std::fprintf(stderr, "colour (%g, %g, %g, %g), size %g\n", c.r, c.g, c.b, c.a,
                             g_current_text_size);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), exactly(""));
}

// ------------------------------------------------------------ placement

TEST_F(TextTest, GlyphInkLiesAboveTheBaselineAndStartsAtThePen) {
    g_text_standard(100, 200, "H");
    // The rectangle reaches 30 rows below the baseline and 20 columns left of the pen, so ink that
    // strays to either side is measured and not cut off.
    Ink ink = ink_in(80, 140, 80, 90);
    SCOPED_TRACE(::testing::Message() << ink);
    ASSERT_GT(ink.count, 0);
    // The baseline is row 200: the stems end on the row just above it.
    EXPECT_EQ(ink.bottom, 199);
    EXPECT_GE(ink.left, 100);
    // Up to 6 pixels are allowed for the blank margin that a face leaves to the left of its "H".
    EXPECT_LE(ink.left, 106);
    // Cap height of a 32-pixel em: about three quarters of it.
    EXPECT_GE(ink.height(), 21);
    EXPECT_LE(ink.height(), 26);
}

TEST_F(TextTest, InkHeightDoublesWithTheScreenScaleFactor) {
    // At factor 2 a size of 16 is rasterised at 32 drawable pixels, so the second drawing should
    // be about twice as tall as the first.
    g_text_size(16);
    g_text_standard(100, 100, "H");
    Ink at_factor_1 = ink_in(80, 60, 60, 60);
    ASSERT_GT(at_factor_1.count, 0);

    resize_window(1600, 1200);
    ASSERT_EQ(g_screen_scale_factor, 2.0f);
    // Mesa gives the back buffer its new size only at the next swap.
    g_swap_buffers();
    g_cls();
    g_text_standard(100, 100, "H");
    // This is the same kind of window area as before, in doubled coordinates: the pen at window
    // (100, 100) is now at drawable (200, 200), so the search starts at (160, 120), twice (80,
    // 60).
    Ink at_factor_2 = ink_in(160, 120, 120, 120);
    // The window goes back to its usual size before the measurements are checked, so a failed
    // check below cannot leave the large window behind.
    resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
    g_swap_buffers();

    SCOPED_TRACE(::testing::Message()
                 << "factor 1: " << at_factor_1 << "; factor 2: " << at_factor_2);
    ASSERT_GT(at_factor_2.count, 0);
    // Glyphs are rasterised afresh at the larger size and not stretched, so rounding can shift an
    // edge; two pixels of tolerance cover that. The bottom is exact: window baseline 100 is
    // drawable row 200, and the ink ends on row 199.
    EXPECT_NEAR(at_factor_2.height(), 2 * at_factor_1.height(), 2);
    EXPECT_EQ(at_factor_2.bottom, 199);
    EXPECT_NEAR(at_factor_2.left - 200, 2 * (at_factor_1.left - 100), 2);
}

// Glyphs find their texels from their quads' corners, not from the pixel's
// window position: after the drawable shrinks back from factor 2, the
// software rasteriser has been seen to keep the old height for the latter,
// and every glyph then came out empty.
TEST_F(TextTest, TextStillDrawsAfterTheWindowShrinks) {
    // The sequence draws at factor 1, then at factor 2, then returns to factor 1, so the last text
    // is drawn on a drawable that has just become smaller.
    g_text_size(16);
    g_text_standard(100, 100, "H");
    resize_window(1600, 1200);
    g_swap_buffers();
    g_cls();
    g_text_standard(100, 100, "H");
    resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
    g_swap_buffers();
    // As between two tests: the window's events pumped, the frame cleared.
    restore_start_up_state();
    g_cls();
    g_text_standard(100, 100, " ");
    restore_start_up_state();
    g_cls();
    g_text_color(0, 0, 0, 1);
    g_text_size(TEST_TEXT_SIZE);
    g_text_standard(100, 200, "AH");
    const Ink ink = ink_in(80, 140, 120, 90);
    // Finding a few stray pixels is not enough. Two letters at size 32 cover far more than 100
    // pixels, and the bottom row shows that they also stand on the right baseline.
    EXPECT_GT(ink.count, 100) << ink;
    EXPECT_EQ(ink.bottom, 199) << ink;
}

TEST_F(TextTest, SizeIsTruncatedToWholePixels) {
    const Region r{90, 60, 60, 50};
    g_text_size(16);
    std::vector<Rgba> size_16 = drawn(r, 100, 100, "H");
    g_text_size(16.9f);
    std::vector<Rgba> size_16_9 = drawn(r, 100, 100, "H");
    g_text_size(17);
    std::vector<Rgba> size_17 = drawn(r, 100, 100, "H");
    EXPECT_TRUE(same_pixels(r, size_16, size_16_9));
    // This is the counter-check: if one pixel of size made no visible difference, the equality of
    // 16 and 16.9 above would prove nothing.
    EXPECT_FALSE(same_pixels(r, size_16, size_17)) << "sizes 16 and 17 should draw differently";
}

// ------------------------------------------------------------ colour

struct ColourCase {
    const char* behaviour;
    G_COLOR colour;
};

class TextColour : public TextTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TextColour, FullyCoveredPixelsBlendTheTextColourOverTheBackground) {
    const G_COLOR c = GetParam().colour;
    g_text_color_s(c);
    // A large size makes the stem of "I" several pixels wide, so the centre of its ink box lies
    // away from the antialiased edges.
    g_text_size(120);
    g_text_standard(100, 300, "I");
    Ink ink = ink_in(80, 160, 120, 160);
    ASSERT_GT(ink.count, 0) << GetParam().behaviour;
    // The middle of the stem of "I" is fully covered.
    const int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
    // This has to match each channel of the background that g_cls leaves, since the expected blend
    // is worked out from it.
    const float bg = 0.95f;
    // Each channel is colour * alpha + background * (1 - alpha). Half transparent green over 0.95
    // gives 0.475 for red and blue and 0.5 + 0.475 = 0.975 for green. Opaque red has nothing left
    // of the background and gives (1, 0, 0).
    Rgba expected =
        rgba(c.r * c.a + bg * (1 - c.a), c.g * c.a + bg * (1 - c.a), c.b * c.a + bg * (1 - c.a));
    Rgba actual = drawable_pixel(cx, cy);
    expected.a = actual.a;  // the window's alpha channel is not what is tested here
    EXPECT_TRUE(color_near(actual, expected))
        << GetParam().behaviour << " at drawable pixel (" << cx << ", " << cy << "), " << ink;
}

INSTANTIATE_TEST_SUITE_P(Table, TextColour,
                         ::testing::Values(ColourCase{"opaque red", {1, 0, 0, 1}},
                                           ColourCase{"half transparent green", {0, 1, 0, 0.5f}},
                                           ColourCase{"mostly transparent blue", {0, 0, 1, 0.25f}}),
                         case_name<ColourCase>);

TEST_F(TextTest, ColourSetterTakesEffectAtTheNextTextCall) {
    g_text_color(0, 0, 1, 1);
    // The setter changes the global at once; the pixel check below then shows that the drawing
    // uses it too.
    EXPECT_EQ(g_current_text_color.b, 1.0f);
    g_text_size(120);
    g_text_standard(100, 300, "I");
    Ink ink = ink_in(80, 160, 120, 160);
    ASSERT_GT(ink.count, 0);
    EXPECT_TRUE(color_near(drawable_pixel((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2),
                           rgba(0, 0, 1, 1)));
}

TEST_F(TextTest, TextLiesOverEarlierDrawing) {
    // The stem is located first on an empty frame, because once the triangle is drawn ink_in would
    // count its red pixels as ink as well. The same pen and size then put the stem at the same
    // place.
    g_text_size(120);
    g_text_standard(60, 200, "I");
    Ink ink = ink_in(40, 60, 100, 160);
    ASSERT_GT(ink.count, 0);
    const int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
    g_cls();

    // The y range runs from 600 at the bottom to 0 at the top, so y grows downwards as window
    // coordinates do.
    g_def_scale_2D(0, 0, 800, 600, 0, 0, 0, 800, 600);  // virtual units = window units
    g_sel_scale(0);
    g_area_color(1, 0, 0, 1);
    // The triangle covers the points where x + y is below 400. The stem, near x 70 and above row
    // 200, lies well inside it, and so does (20, 20), which the text leaves free.
    g_triangle_2D(0, 1, 0, 0, 400, 0, 0, 400);
    g_text_standard(60, 200, "I");
    EXPECT_TRUE(color_near(drawable_pixel(cx, cy), rgba(0, 0, 0, 1)))
        << "stem of the text at (" << cx << ", " << cy << ")";
    EXPECT_TRUE(window_pixel_is(20, 20, rgba(1, 0, 0, 1))) << "the triangle beside the text";
}

// The texts of a batch (axes, colour bar and legend labels) wait and are
// drawn together at its end: the picture is the one single calls make,
// later texts over earlier ones (turned text included), each in its own
// colour.
TEST_F(TextTest, TextsOfABatchLookAsSingleCallsInCallOrder) {
    g_text_size(120);
    // Makes the same calls with or without a batch and returns the picture. Colour, size and angle
    // change between the texts, so a waiting text must be drawn with the values in force at its
    // own call, not those at the end of the batch. Angle and size are put back at the end so that
    // the second run starts like the first.
    auto draw = [](bool batch) {
        g_cls();
        if (batch) sketra::begin_text_batch();
        g_text_color(1, 0, 0, 1);
        g_text_standard(60, 200, "IH");
        g_text_color(0, 0, 1, 1);
        g_text_standard(64, 200, "I");  // over the red I
        g_text_color(0, 0, 0, 1);
        g_text_size(40);
        g_text_standard(60, 300, "x");
        g_text_color(0, 0.6f, 0, 1);
        g_text_angle(90.0f);
        g_text_standard(70, 310, "turned");  // up across the black x
        g_text_angle(0.0f);
        g_text_size(120);
        // The batch must end before the read below, since its texts reach the drawable at that
        // point.
        if (batch) sketra::end_text_batch();
        return drawable_region(0, 0, 400, 400);
    };
    const std::vector<Rgba> single = draw(false);
    const std::vector<Rgba> batched = draw(true);
    ASSERT_EQ(single.size(), batched.size());
    size_t differing = 0;
    for (size_t i = 0; i < single.size(); ++i)
        if (!(single[i] == batched[i])) ++differing;
    EXPECT_EQ(differing, 0u);
    // Where the two stems overlap, the later, blue one lies on top: the
    // columns both stems cover, measured from each drawn alone.
    auto stem = [](int pen_x) {
        // The colour is still the green that draw() set last; that does not matter here, as just
        // the position of the ink is used.
        g_cls();
        g_text_standard(pen_x, 200, "I");
        return ink_in(40, 60, 100, 160);
    };
    const Ink red_stem = stem(60), blue_stem = stem(64);
    // One column is dropped at each side of the overlap, because the edge columns of a stem may be
    // partly covered and show a mixed colour.
    const int left = std::max(red_stem.left, blue_stem.left) + 1;
    const int right = std::min(red_stem.right, blue_stem.right) - 1;
    ASSERT_LT(left, right) << "the stems do not overlap: " << red_stem << " " << blue_stem;
    const int middle = (red_stem.top + red_stem.bottom) / 2;
    // The batched picture is 400 pixels wide and starts at (0, 0), so window column x of the
    // middle row is at index middle * 400 + x.
    for (int x = left; x <= right; ++x)
        EXPECT_TRUE(color_near(batched[static_cast<size_t>(middle) * 400 + x], rgba(0, 0, 1, 1)))
            << "column " << x << " of the overlap, row " << middle;
}

// ------------------------------------------------------------ length and UTF-8

TEST_F(TextTest, TextIsCutAfterItsFirst255Bytes) {
    g_text_size(16);
    // The advance of "H", from the right edges of "H" and "HH".
    g_text_standard(100, 100, "H");
    Ink one = ink_in(90, 70, 100, 40);
    g_cls();
    g_text_standard(100, 100, "HH");
    Ink two = ink_in(90, 70, 100, 40);
    g_cls();
    // Both texts end in the same letter, so the distance between their right edges is exactly the
    // pen's step from one letter to the next.
    const int advance = two.right - one.right;
    ASSERT_GT(advance, 0) << one << "; " << two;

    // 300 letters starting far left: letter 255 (the last kept) lands at 100.
    const std::string long_text(300, 'H');
    // The region starts two advances left of 100 and ends five to the right, so it has room for
    // the last three kept letters and for a 256th if one were drawn.
    const Region r{100 - 2 * advance, 70, 7 * advance, 40};
    // Letter n starts at 100 + (n - 255) * advance, so letters 253 to 255 start at 100 - 2 *
    // advance, 100 - advance and 100. That is the picture of "HHH" begun at 100 - 2 * advance,
    // while a 256th letter would make it "HHHH".
    g_text_standard(100 - 254 * advance, 100, "%s", long_text.c_str());
    std::vector<Rgba> cut = read(r);
    g_cls();
    std::vector<Rgba> last_three = drawn(r, 100 - 2 * advance, 100, "HHH");
    std::vector<Rgba> last_four = drawn(r, 100 - 2 * advance, 100, "HHHH");
    EXPECT_TRUE(same_pixels(r, cut, last_three));
    EXPECT_FALSE(same_pixels(r, cut, last_four)) << "a 256th letter was drawn";
}

struct CutCase {
    const char* behaviour;
    // Each letter before the nabla is one byte and the nabla is three, so 252 + 3 = 255 just fits.
    // With 253 letters two of its bytes are kept, and with 254 just its lead byte.
    size_t letters_before_nabla;
    const char* output;
};

class TextCut : public TextTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TextCut, SequenceCutByTheLimitIsInvalidText) {
    const CutCase& c = GetParam();
    const std::string text = std::string(c.letters_before_nabla, 'a') + "∇";
    ::testing::internal::CaptureStdout();
    g_text_standard(10, 500, "%s", text.c_str());
    // The message is expected once per text, and the uncut nabla must print nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextCut,
    ::testing::Values(CutCase{"nabla ending at byte 255 is drawn", 252, ""},
                      CutCase{"nabla cut after two bytes", 253, "Invalid text.\n"},
                      CutCase{"nabla cut after its lead byte", 254, "Invalid text.\n"}),
    case_name<CutCase>);

struct InvalidCase {
    const char* behaviour;
    const char* text;
};

class TextInvalid : public TextTest, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(TextInvalid, InvalidLeadByteEndsTheTextAndKeepsWhatCameBefore) {
    const InvalidCase& c = GetParam();
    // A scale is selected so that there is a known viewport to return to. Text that ends early at
    // a bad byte must still restore it, just like text drawn to its end.
    g_def_scale_2D(3, -1, 1, -1, 1, 300, 300, 200, 100);
    g_sel_scale(3);
    GLint scale_viewport[4];
    glGetIntegerv(GL_VIEWPORT, scale_viewport);

    const Region r{90, 60, 200, 60};
    ::testing::internal::CaptureStdout();
    g_text_standard(100, 100, "%s", c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Invalid text.\n") << c.behaviour;
    GLint after[4];
    glGetIntegerv(GL_VIEWPORT, after);
    EXPECT_EQ(viewport_text(after), viewport_text(scale_viewport)) << c.behaviour;
    std::vector<Rgba> with_invalid = read(r);
    g_cls();
    // The reference is the part before the bad byte, so this comparison fails both if that part is
    // lost and if the "Hi" behind the byte is drawn.
    std::vector<Rgba> prefix = drawn(r, 100, 100, "Hi");
    EXPECT_TRUE(same_pixels(r, with_invalid, prefix)) << c.behaviour;
}

// The letter after each hex escape is "H", which is not a hex digit, so the escape ends where
// intended. Four-byte sequences are expected to be refused like stray bytes, with a single message
// although three continuation bytes follow the lead.
INSTANTIATE_TEST_SUITE_P(Table, TextInvalid,
                         ::testing::Values(InvalidCase{"four-byte emoji", "Hi\xf0\x9f\x98\x80Hi"},
                                           InvalidCase{"stray continuation byte", "Hi\x80Hi"},
                                           InvalidCase{"byte 0xff", "Hi\xffHi"}),
                         case_name<InvalidCase>);

TEST_F(TextTest, SpaceAndEmptyTextDrawNothing) {
    // Each call to glGetError clears one recorded error, so the loop empties whatever earlier
    // drawing left. Otherwise the check below could report an error that these two texts did not
    // cause.
    while (glGetError() != GL_NO_ERROR) {
    }
    g_text_standard(100, 100, " ");
    g_text_standard(100, 100, "%s", "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(ink_in(80, 60, 100, 60).count, 0);
}

TEST_F(TextTest, SpaceAdvancesThePen) {
    const Region r{90, 60, 200, 50};
    std::vector<Rgba> with_space = drawn(r, 100, 100, "H H");
    std::vector<Rgba> without = drawn(r, 100, 100, "HH");
    EXPECT_FALSE(same_pixels(r, with_space, without));
    // The second letter sits farther right by the space's advance.
    g_text_standard(100, 100, "H H");
    Ink spaced = ink_in(90, 60, 200, 50);
    g_cls();
    g_text_standard(100, 100, "HH");
    Ink close = ink_in(90, 60, 200, 50);
    EXPECT_GT(spaced.right, close.right);
}

// ------------------------------------------------------------ default font

TEST_F(TextTest, DefaultFontCoversTheEquationsNablaAndMiddleDot) {
    const Region r{90, 50, 80, 70};
    // U+0378 is unassigned: it draws the face's missing-glyph shape.
    std::vector<Rgba> missing = drawn(r, 100, 100, "\u0378");
    // Ink alone does not show that the font has a character, because the missing-glyph shape has
    // ink too. Each character must therefore also differ from the picture of U+0378.
    const struct {
        const char* name;
        const char* text;
    } characters[] = {{"nabla U+2207", "∇"}, {"katakana middle dot U+30FB", "・"}};
    for (const auto& ch : characters) {
        g_text_standard(100, 100, "%s", ch.text);
        Ink ink = ink_in(r.px, r.py, r.width, r.height);
        std::vector<Rgba> pixels = read(r);
        g_cls();
        EXPECT_GT(ink.count, 0) << ch.name;
        EXPECT_FALSE(same_pixels(r, pixels, missing)) << ch.name << " draws the missing glyph";
    }
}

TEST(TextStartUp, WithoutHomeTheDefaultFontComesFromThePasswordDatabase) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // getpwuid returns a pointer to storage that a later lookup may overwrite, so the directory is
    // copied into a string here.
    const std::string path = std::string(entry->pw_dir) + FONT_RELATIVE_PATH;
    // The outcome depends on the machine: if the font is readable at that path, start-up must stay
    // silent, otherwise it must report exactly this path with the FreeType error for a file that
    // cannot be opened.
    const std::string expected = access(path.c_str(), R_OK) == 0
                                     ? ""
                                     : "Unable to load font'" + path + "'.\nError: " +
                                           std::to_string(FT_Err_Cannot_Open_Resource) + "\n";
    EXPECT_EXIT(
        {
            unsetenv("HOME");
            start_library();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), exactly(expected))
        << "default font path " << path;
}

// The expected exit code is 0: a missing default font is reported, but start_library still returns
// and the program can go on.
TEST(TextStartUp, MissingDefaultFontIsReportedWithItsPath) {
    const std::string home = "/nonexistent/sketra-home";
    const std::string expected = "Unable to load font'" + home + FONT_RELATIVE_PATH +
                                 "'.\nError: " + std::to_string(FT_Err_Cannot_Open_Resource) + "\n";
    EXPECT_EXIT(
        {
            setenv("HOME", home.c_str(), 1);
            start_library();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), exactly(expected));
}

// ------------------------------------------------------------ fonts

struct BadFontCase {
    const char* behaviour;
    bool is_missing;  // else: a file that exists but holds no font
    // The FreeType error code whose number is expected in the message.
    int error;
};

class TextBadFont : public TextTest, public ::testing::WithParamInterface<BadFontCase> {
protected:
    // The tests replace the current face, so the usual one is loaded again for whatever runs next
    // in this process. The temporary file is deleted if path_for made one.
    void TearDown() override {
        g_text_font_core(font_file());
        if (!not_a_font_.empty()) std::remove(not_a_font_.c_str());
    }

    std::string path_for(const BadFontCase& c) {
        if (c.is_missing) return MISSING_FONT;
        // mkstemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/sketra-not-a-font-XXXXXX";
        int fd = mkstemp(pattern);
        // If the temporary file cannot be made, the missing path stands in for it. The test then
        // fails on the error code, since it expects the unknown-format error, and so the problem
        // is not hidden.
        if (fd < 0) return MISSING_FONT;
        const char content[] = "this is not a font\n";
        ssize_t written = write(fd, content, sizeof content - 1);
        close(fd);
        // Stored before the write is judged, so TearDown removes the file even when the write
        // failed.
        not_a_font_ = pattern;
        return written > 0 ? not_a_font_ : MISSING_FONT;
    }

    std::string not_a_font_;
};

TEST_P(TextBadFont, FontThatCannotBeLoadedLeavesNoFaceAndTextDrawsNothing) {
    const BadFontCase& c = GetParam();
    const std::string path = path_for(c);
    ::testing::internal::CaptureStderr();
    // A failed load drops the face that was current before. That is why the text below reports an
    // invalid face handle instead of drawing with the old font.
    g_text_font_core(path.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Unable to load font'" + path + "'.\nError: " + std::to_string(c.error) + "\n")
        << c.behaviour;

    ::testing::internal::CaptureStdout();
    g_text_standard(100, 100, "H");
    EXPECT_EQ(
        ::testing::internal::GetCapturedStdout(),
        "Unable to set font size.\nError: " + std::to_string(FT_Err_Invalid_Face_Handle) + "\n")
        << c.behaviour;
    EXPECT_EQ(ink_in(80, 60, 100, 60).count, 0) << c.behaviour;

    // A good font afterwards draws again.
    g_text_font_core(font_file());
    g_text_standard(100, 100, "H");
    EXPECT_GT(ink_in(80, 60, 100, 60).count, 0) << c.behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextBadFont,
    ::testing::Values(BadFontCase{"missing file", true, FT_Err_Cannot_Open_Resource},
                      BadFontCase{"file that is not a font", false, FT_Err_Unknown_File_Format}),
    case_name<BadFontCase>);

TEST_F(TextTest, NullFontPathChangesNothing) {
    const Region r{90, 60, 100, 50};
    std::vector<Rgba> before = drawn(r, 100, 100, "H");
    ::testing::internal::CaptureStderr();
    // Unlike a path that fails to load, a null path must keep the current face and print nothing.
    g_text_font_core(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(same_pixels(r, drawn(r, 100, 100, "H"), before));
}

// ------------------------------------------------------------ presets

class TextPreset : public TextTest {
protected:
    void TearDown() override { g_text_font_core(font_file()); }

    // "H" at (100, 100) in black at the test size, in the given face.
    std::vector<Rgba> drawn_in(const char* font) {
        // The face, colour and size stay in force after the call. Several tests rely on this:
        // after drawn_in(serif) the serif face is still the current one.
        g_text_font_core(font);
        g_text_color(0, 0, 0, 1);
        g_text_size(TEST_TEXT_SIZE);
        return drawn(region, 100, 100, "H");
    }

    // Shared by all drawings of a test, because same_pixels needs both vectors to come from the
    // same region.
    const Region region{90, 50, 100, 60};
};

TEST_F(TextPreset, PresetSetsColourSizeAndFont) {
    const std::string serif = serif_font();
    std::vector<Rgba> sans_pixels = drawn_in(font_file());
    std::vector<Rgba> serif_pixels = drawn_in(serif.c_str());
    // If both faces drew this "H" alike, the comparisons below could not tell which one a preset
    // had chosen, so the test stops here.
    ASSERT_FALSE(same_pixels(region, sans_pixels, serif_pixels)) << "the two faces draw alike";

    g_text_font_core(font_file());
    g_def_text_core(5, serif.c_str(), 0, 0, 0, 1, TEST_TEXT_SIZE);
    // Colour and size are moved away from the preset's values, and the sans face is current, so
    // g_sel_text has to change all three for the checks to pass.
    g_text_color(1, 0, 0, 1);
    g_text_size(10);
    g_sel_text(5);
    EXPECT_EQ(g_current_text_color.r, 0.0f);
    EXPECT_EQ(g_current_text_color.a, 1.0f);
    EXPECT_EQ(g_current_text_size, TEST_TEXT_SIZE);
    EXPECT_TRUE(same_pixels(region, drawn(region, 100, 100, "H"), serif_pixels));

    g_def_text(6, 0, 0, 1, 0.5f, 20);
    g_sel_text(6);
    EXPECT_EQ(g_current_text_color.b, 1.0f);
    EXPECT_EQ(g_current_text_color.a, 0.5f);
    EXPECT_EQ(g_current_text_size, 20.0f);
    // A definition made without a font stores a null path, which is what makes g_sel_text leave
    // the face alone.
    EXPECT_EQ(sketra_g_def_text[6].font, nullptr);
    // A preset without a font keeps the current (serif) face.
    g_text_color(0, 0, 0, 1);
    g_text_size(TEST_TEXT_SIZE);
    EXPECT_TRUE(same_pixels(region, drawn(region, 100, 100, "H"), serif_pixels));
}

TEST_F(TextPreset, UndefinedPresetGivesTransparentColourAndSizeZeroAndKeepsTheFont) {
    const std::string serif = serif_font();
    std::vector<Rgba> serif_pixels = drawn_in(serif.c_str());
    g_text_color(1, 1, 1, 1);
    g_text_size(50);
    // The slot's colour and size are taken even though nothing was defined: they replace the white
    // and 50 set above with zeros. No font is loaded, so the serif face from drawn_in stays
    // current.
    g_sel_text(77);
    EXPECT_EQ(g_current_text_color.r, 0.0f);
    EXPECT_EQ(g_current_text_color.g, 0.0f);
    EXPECT_EQ(g_current_text_color.b, 0.0f);
    EXPECT_EQ(g_current_text_color.a, 0.0f);
    EXPECT_EQ(g_current_text_size, 0.0f);
    g_text_color(0, 0, 0, 1);
    g_text_size(TEST_TEXT_SIZE);
    EXPECT_TRUE(same_pixels(region, drawn(region, 100, 100, "H"), serif_pixels));
}

TEST_F(TextPreset, PresetKeepsItsOwnCopyOfTheFontPath) {
    const std::string serif = serif_font();
    std::vector<Rgba> serif_pixels = drawn_in(serif.c_str());
    g_text_font_core(font_file());

    // The path is passed from a buffer that is then overwritten with a missing font's path and
    // given up. A preset that kept the caller's pointer would no longer find the serif path at
    // g_sel_text and could not match the serif pixels.
    std::vector<char> caller_string(serif.begin(), serif.end());
    caller_string.push_back('\0');
    g_def_text_core(4, caller_string.data(), 0, 0, 0, 1, TEST_TEXT_SIZE);
    std::strcpy(caller_string.data(), MISSING_FONT);
    caller_string.clear();
    caller_string.shrink_to_fit();

    ::testing::internal::CaptureStderr();
    g_sel_text(4);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(same_pixels(region, drawn(region, 100, 100, "H"), serif_pixels));

    // Redefining the slot from its own stored path keeps that path.
    g_def_text_core(4, sketra_g_def_text[4].font, 0, 0, 0, 1, TEST_TEXT_SIZE);
    ASSERT_NE(sketra_g_def_text[4].font, nullptr);
    EXPECT_STREQ(sketra_g_def_text[4].font, serif.c_str());
    // Redefining it without a font forgets the path.
    g_def_text(4, 0, 0, 0, 1, TEST_TEXT_SIZE);
    EXPECT_EQ(sketra_g_def_text[4].font, nullptr);
}

TEST_F(TextPreset, PresetWithAMissingFontReportsItAtEverySelection) {
    g_def_text_core(8, MISSING_FONT, 0, 0, 0, 1, TEST_TEXT_SIZE);
    const std::string message = "Unable to load font'" + std::string(MISSING_FONT) +
                                "'.\nError: " + std::to_string(FT_Err_Cannot_Open_Resource) + "\n";
    // The second round shows that a failed load is not remembered as done: the file is tried
    // again, and the full message is printed again.
    for (int selection = 0; selection < 2; ++selection) {
        ::testing::internal::CaptureStderr();
        g_sel_text(8);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), message) << "selection " << selection;
    }
}

// A preset's face is read from its file once and kept: selecting the preset
// again draws with it even after the file is gone.
TEST_F(TextPreset, PresetFontStillDrawsAfterItsFileIsRemoved) {
    // No other test here uses this size or the text "Wk", so their glyphs have not been drawn
    // before by these tests and the face itself is needed for them.
    constexpr float SIZE = 37.0f;
    constexpr const char* TEXT = "Wk";
    const std::string serif = serif_font();
    char directory[] = "/tmp/sketra-preset-font-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string link = std::string(directory) + "/preset-font.ttc";
    // A symbolic link gives the font a path that the test can delete without touching the
    // installed file.
    ASSERT_EQ(symlink(serif.c_str(), link.c_str()), 0) << link;

    g_def_text_core(9, link.c_str(), 0, 0, 0, 1, SIZE);
    // This first selection reads the face while the link still exists. Switching to the sans face
    // afterwards means that the second selection has to bring the serif face back by itself.
    g_sel_text(9);
    g_text_font_core(font_file());
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(rmdir(directory), 0);

    ::testing::internal::CaptureStderr();
    g_sel_text(9);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the removed file was read again";
    const std::vector<Rgba> preset_pixels = drawn(region, 100, 100, TEXT);
    const Rgba bg = background();
    EXPECT_TRUE(std::any_of(preset_pixels.begin(), preset_pixels.end(), [&](const Rgba& p) {
        return !same_rgb(p, bg);
    })) << "the preset drew nothing";

    g_text_font_core(serif.c_str());
    g_text_size(SIZE);
    const std::vector<Rgba> serif_pixels = drawn(region, 100, 100, TEXT);
    g_text_font_core(font_file());
    const std::vector<Rgba> sans_pixels = drawn(region, 100, 100, TEXT);
    // Preset and serif pixels can be told from the sans ones only if the faces differ for this
    // text and size, so that is checked before the final comparison.
    ASSERT_FALSE(same_pixels(region, serif_pixels, sans_pixels)) << "the two faces draw alike";
    EXPECT_TRUE(same_pixels(region, preset_pixels, serif_pixels))
        << "the preset does not draw with its own face";
    // Redefining the slot without a font makes it forget the path of the deleted link, so a later
    // selection of 9 in this process does not ask for it.
    g_def_text(9, 0, 0, 0, 1, SIZE);
}

struct PresetIdCase {
    const char* behaviour;
    const char* caller;
    int id;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*call)(int id);
};

class TextPresetId : public TextTest, public ::testing::WithParamInterface<PresetIdCase> {};

TEST_P(TextPresetId, IdOutsideTheTableIsReportedAndIgnored) {
    const PresetIdCase& c = GetParam();
    // These values differ from the 1, 1, 1, 1 and 8 in the table's definitions, and from the zeros
    // of an undefined slot, so a call that took effect would show.
    g_text_color(0.25f, 0.5f, 0.75f, 1);
    g_text_size(TEST_TEXT_SIZE);
    ::testing::internal::CaptureStdout();
    c.call(c.id);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match nowhere but at the start, so this checks that
    // the message begins with the caller's name.
    EXPECT_EQ(out.rfind(c.caller, 0), 0u) << "message: " << out;
    EXPECT_NE(out.find(std::to_string(c.id)), std::string::npos) << "message: " << out;
    // The first line break must also be the last character. An empty message would pass this line,
    // since both sides wrap to the same value, but the check for the caller's name above catches
    // it.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line expected: " << out;
    EXPECT_EQ(g_current_text_color.g, 0.5f);
    EXPECT_EQ(g_current_text_size, TEST_TEXT_SIZE);
}

// The ids lie just past either end of the table, whose valid range is 0 to 127, with -5 as one
// further out.
INSTANTIATE_TEST_SUITE_P(
    Table, TextPresetId,
    ::testing::Values(
        PresetIdCase{"def 128", "g_def_text", 128, [](int id) { g_def_text(id, 1, 1, 1, 1, 8); }},
        PresetIdCase{"def minus 1", "g_def_text", -1,
                     [](int id) { g_def_text(id, 1, 1, 1, 1, 8); }},
        PresetIdCase{"def core 128", "g_def_text_core", 128,
                     [](int id) { g_def_text_core(id, MISSING_FONT, 1, 1, 1, 1, 8); }},
        PresetIdCase{"sel 128", "g_sel_text", 128, [](int id) { g_sel_text(id); }},
        PresetIdCase{"sel minus 5", "g_sel_text", -5, [](int id) { g_sel_text(id); }}),
    case_name<PresetIdCase>);

// ------------------------------------------------------------ scales

struct VirtualCase {
    const char* behaviour;
    double x, y, z;
    double window_x, window_y;
};

class TextVirtual : public TextTest, public ::testing::WithParamInterface<VirtualCase> {};

TEST_P(TextVirtual, VirtualPointLandsOnTheScalesWindowPoint) {
    const VirtualCase& c = GetParam();
    // The box runs from -50 to 50 both ways over a square of 560 window units at (20, 20). For the
    // point (25, -25), x is 20 + 0.75 * 560 = 440, and y, counted from the top, is also 20 + 0.75
    // * 560 = 440.
    g_def_scale_2D(0, -50, 50, -50, 50, 20, 20, 560, 560);
    g_sel_scale(0);
    const Region r{static_cast<int>(c.window_x) - 10, static_cast<int>(c.window_y) - 30, 60, 40};
    // The table's z picks the function: cases with z 0 go through the 2D call, the one with z 7
    // through the 3D call, whose depth must then have no effect.
    if (c.z == 0)
        g_text_2D_virtual(c.x, c.y, "H");
    else
        g_text_3D_virtual(c.x, c.y, c.z, "H");
    // Two empty regions would also compare equal, so there must be some ink before the comparison
    // means anything.
    ASSERT_GT(ink_in(r.px, r.py, r.width, r.height).count, 0) << c.behaviour;
    std::vector<Rgba> virtual_pixels = read(r);
    g_cls();
    std::vector<Rgba> standard_pixels = drawn(r, c.window_x, c.window_y, "H");
    EXPECT_TRUE(same_pixels(r, virtual_pixels, standard_pixels)) << c.behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextVirtual,
    ::testing::Values(VirtualCase{"centre of the box", 0, 0, 0, 300, 300},
                      VirtualCase{"top-left corner of the box", -50, 50, 0, 20, 20},
                      VirtualCase{"depth is ignored in a 2D scale", 25, -25, 7, 440, 440}),
    case_name<VirtualCase>);

TEST_F(TextTest, VirtualPointInA3DScaleIsProjectedThroughItsCamera) {
    g_def_scale_3D_fix(2, -1, 1, -1, 1, -1, 1, 100, 50, 400, 300);
    g_sel_scale(2);
    // The camera looks at the box's centre, which lands on the rectangle's centre.
    const Region r{290, 170, 60, 40};
    g_text_3D_virtual(0, 0, 0, "H");
    std::vector<Rgba> centre = read(r);
    g_cls();
    EXPECT_TRUE(same_pixels(r, centre, drawn(r, 300, 200, "H")));

    // Looking down the z axis with y up from 10 units away. The bounding
    // sphere's radius is sqrt(3), so the projection's cotangent is
    // sqrt(100 / 3 - 1) = 5.6862; a point half a unit off the axis at
    // distance 10 lands 0.5 * 5.6862 / 10 of the half-height (150) away
    // (and the same of the half-width, 200, divided by the aspect 4 / 3):
    // 42.65 window units right of the centre for +x, above it for +y.
    constexpr double OFFSET = 42.65;
    g_cls();
    g_text_standard(300, 200, "H");
    // The reference and both shifted letters are searched for in the whole rectangle of the scale,
    // so a letter that lands in the wrong place still appears in the trace with its position.
    const Ink at_centre = ink_in(100, 50, 400, 300);
    g_cls();
    g_vision(2, 0, 0, 10, 0, 1, 0, 1);
    g_sel_scale(2);
    g_text_3D_virtual(0.5, 0, 0, "H");
    const Ink right = ink_in(100, 50, 400, 300);
    g_cls();
    g_text_3D_virtual(0, 0.5, 0, "H");
    const Ink above = ink_in(100, 50, 400, 300);
    SCOPED_TRACE(::testing::Message()
                 << "at the centre: " << at_centre << "; +x: " << right << "; +y: " << above);
    ASSERT_GT(at_centre.count, 0);
    // The same letter is drawn each time, so the shift of its ink box equals the shift of the pen.
    // Rows count downwards, which is why +y is expected at a smaller row. The tolerance of 2
    // leaves room for rounding to whole pixels.
    EXPECT_NEAR(right.left, at_centre.left + OFFSET, 2);
    EXPECT_NEAR(right.bottom, at_centre.bottom, 2);
    EXPECT_NEAR(above.left, at_centre.left, 2);
    EXPECT_NEAR(above.bottom, at_centre.bottom - OFFSET, 2);
}

TEST_F(TextTest, TextLeavesTheScalesViewportAndMatricesInPlace) {
    g_def_scale_2D(1, -1, 1, -2, 2, 50, 60, 300, 200);
    g_sel_scale(1);
    GLint before[4];
    glGetIntegerv(GL_VIEWPORT, before);
    G_MATRICES_BLOCK matrices_before = read_matrices();

    g_text_standard(100, 100, "Hello");
    // The number goes through the format, so this also runs the argument handling of the virtual
    // call.
    g_text_2D_virtual(0.5, 0.5, "Hello %d", 42);

    GLint after[4];
    glGetIntegerv(GL_VIEWPORT, after);
    G_MATRICES_BLOCK matrices_after = read_matrices();
    EXPECT_EQ(viewport_text(after), viewport_text(before));
    // The blocks are compared byte by byte, so even a tiny rounding difference from recomputing a
    // matrix would fail.
    EXPECT_EQ(std::memcmp(&matrices_before, &matrices_after, sizeof matrices_before), 0)
        << "the Matrices block changed";
    EXPECT_EQ(g_current_scale_ptr, &sketra_inner_scale[1]);
}

TEST_F(TextTest, WithoutAScaleTheViewportIsTheLastGlyphsRectangle) {
    // No call in these tests deselects a scale, so this test cannot follow one that selected a
    // scale in the same process.
    ASSERT_EQ(g_current_scale_ptr, nullptr) << "needs a process in which no scale was selected";
    g_text_standard(100, 200, "AH");
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    // The rectangle in drawable pixels from the top-left corner.
    const int left = v[0], top = sketra_height - (v[1] + v[3]), width = v[2], height = v[3];
    SCOPED_TRACE("viewport " + viewport_text(v));
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    Ink all = ink_in(80, 140, 120, 90);
    Ink in_viewport = ink_in(left, top, width, height);
    SCOPED_TRACE(::testing::Message() << "text: " << all << "; in the viewport: " << in_viewport);
    // The "A" lies to the left of the rectangle; the "H" fills it.
    EXPECT_LT(all.left, left);
    EXPECT_EQ(all.right, in_viewport.right);
    // One pixel of slack allows for an outer row or column of the glyph that is too faintly
    // covered to differ from the background.
    EXPECT_NEAR(in_viewport.left, left, 1);
    EXPECT_NEAR(in_viewport.right, left + width - 1, 1);
    EXPECT_NEAR(in_viewport.top, top, 1);
    EXPECT_NEAR(in_viewport.bottom, top + height - 1, 1);
    EXPECT_EQ(in_viewport.bottom, 199);
}

// ------------------------------------------------------------ exits

struct ExitCase {
    const char* behaviour;
    void (*call)();
};

// Built on the plain gtest class and not on SketraTest, because each case starts the library
// inside its own child process.
class TextExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(TextExit, VirtualTextWithoutAScaleEndsTheProcess) {
    // The library itself must end the process with code 0 after printing to stdout. If the call
    // returned, exit(1) would run and the case would fail on the exit code.
    EXPECT_EXIT_STDOUT(
        {
            start_library();
            GetParam().call();
            std::exit(1);
        },
        ::testing::ExitedWithCode(0),
        exactly("Call g_sel_scale before g_text_2D_virtual/g_text_3D_virtual\n"))
        << GetParam().behaviour;
}

// Both functions share one message that names the two of them, so the same expected text serves
// both cases.
INSTANTIATE_TEST_SUITE_P(Table, TextExit,
                         ::testing::Values(ExitCase{"2D", [] { g_text_2D_virtual(0, 0, "x"); }},
                                           ExitCase{"3D", [] { g_text_3D_virtual(0, 0, 0, "x"); }}),
                         case_name<ExitCase>);

}  // namespace
