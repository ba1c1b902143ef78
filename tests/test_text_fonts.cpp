// Fonts found by name, characters drawn from other faces where the current
// one lacks them, shaping (kerning, ligatures, combining marks), the
// default face when the default file is missing, and glyphs kept at any
// size. The DejaVu files come from Debian's fonts-dejavu-core; what a
// family name must give is compared, pixel for pixel, with the file
// itself loaded by path.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr const char* DEJAVU_DIRECTORY = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* FONT_RELATIVE_PATH = "/Library/Fonts/NotoSansCJKjp-Regular.otf";

std::string dejavu(const char* file) { return std::string(DEJAVU_DIRECTORY) + file; }

bool same_rgb(const Rgba& x, const Rgba& y) { return x.r == y.r && x.g == y.g && x.b == y.b; }

// The inclusive box of the pixels of a rectangle (drawable pixels, top-left
// origin) that differ from the background.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int count = 0;
};

std::ostream& operator<<(std::ostream& os, const Ink& ink) {
    if (ink.count == 0) return os << "no ink";
    return os << ink.count << " ink pixels in x " << ink.left << ".." << ink.right << ", y "
              << ink.top << ".." << ink.bottom;
}

Ink ink_in(int px, int py, int width, int height) {
    const std::vector<Rgba> pixels = drawable_region(px, py, width, height);
    const Rgba bg = background();
    Ink ink;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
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

// The pixels of the rectangle (0, 0, 400, 200) after drawing `text` with
// its pen at window point (40, 120); the frame is cleared again.
std::vector<Rgba> drawn(const char* text) {
    g_cls();
    g_text_standard(40, 120, "%s", text);
    std::vector<Rgba> pixels = drawable_region(0, 0, 400, 200);
    g_cls();
    return pixels;
}

bool same(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

class TextFonts : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_text_size(40);
    }
    void TearDown() override { g_text_font_core(font_file()); }
};

// ------------------------------------------------------------ the default face

// HOME without the default file: the face comes from fontconfig, so text
// has ink where it is drawn, and over ten frames of text the only message
// is the one saying the file could not be loaded.
TEST(TextDefaultFace, WithoutTheDefaultFileTextIsDrawnWithOneMessageOverTenFrames) {
    // The same directory in the death test's child, which runs this body
    // again: under the process's private HOME, which the child shares.
    const std::string home = private_home() + "/home-without-font";
    mkdir(home.c_str(), 0700);
    const std::string expected =
        "Unable to load font'" + home + FONT_RELATIVE_PATH + "'.\nError: 1\n";
    EXPECT_EXIT_STDOUT(
        {
            setenv("HOME", home.c_str(), 1);
            start_library();
            int frames_with_ink = 0;
            for (int frame = 0; frame < 10; ++frame) {
                g_cls();
                g_text_size(24);
                g_text_standard(100, 100, "Ticks 0.5 1.0 %d", frame);
                const G_TEXT_EXTENT e = g_text_measure("Ticks");
                const Ink ink = ink_in(90, 60, 400, 60);
                if (ink.count > 0 && ink.left >= 100 && ink.left < 110 && e.width > 0) {
                    ++frames_with_ink;
                }
                g_finish();
            }
            std::exit(frames_with_ink == 10 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), exactly(expected));
    rmdir(home.c_str());
}

// ------------------------------------------------------------ family names

struct FamilyCase {
    const char* behaviour;
    const char* name;
    const char* file;  // in DEJAVU_DIRECTORY
};

class TextFamilyNames : public TextFonts, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(TextFamilyNames, NameDrawsWhatItsFileDraws) {
    const FamilyCase& c = GetParam();
    g_text_font_core(dejavu(c.file).c_str());
    const std::vector<Rgba> by_file = drawn("Hamburg 42");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    g_text_font_core(c.name);
    const std::vector<Rgba> by_name = drawn("Hamburg 42");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.behaviour;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.behaviour;
    EXPECT_TRUE(same(by_name, by_file)) << c.behaviour;
    g_text_font_core(font_file());
    EXPECT_FALSE(same(drawn("Hamburg 42"), by_file)) << c.behaviour << ": the default face differs";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextFamilyNames,
    ::testing::Values(FamilyCase{"serif family", "DejaVu Serif", "DejaVuSerif.ttf"},
                      FamilyCase{"monospaced family", "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
                      FamilyCase{"pattern with a weight", "DejaVu Sans:bold",
                                 "DejaVuSans-Bold.ttf"}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) {
        std::string name;
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A name written as a font file is a file, never a family: a missing one is
// reported as a file that cannot be loaded, and no face is current.
TEST_F(TextFonts, MissingFileWithoutASlashIsReported) {
    ::testing::internal::CaptureStderr();
    g_text_font_core("NoSuchFont.otf");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Unable to load font'NoSuchFont.otf'.\nError: 1\n");
    EXPECT_EQ(g_text_measure("H").width, 0.0f);
}

// A preset names its font by family too.
TEST_F(TextFonts, PresetTakesAFamilyName) {
    g_text_font_core(dejavu("DejaVuSerif.ttf").c_str());
    const std::vector<Rgba> serif = drawn("Hamburg");
    g_text_font_core(font_file());
    g_def_text_core(12, "DejaVu Serif", 0, 0, 0, 1, 40);
    g_sel_text(12);
    EXPECT_TRUE(same(drawn("Hamburg"), serif));
}

// ------------------------------------------------------------ fallback

// U+207B (superscript minus) and U+2082 (subscript two) are not in the
// default face: they are drawn from DejaVu Sans, at the same size and
// baseline, rather than as the face's missing-glyph box (which U+0378, an
// unassigned code point that no face holds, shows).
struct FallbackCase {
    const char* behaviour;
    const char* text;
};

class TextFallback : public TextFonts, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(TextFallback, CharacterTheFaceLacksIsDrawnFromAFaceThatHasIt) {
    const FallbackCase& c = GetParam();
    const std::vector<Rgba> box = drawn("\u0378");
    const std::vector<Rgba> fallen_back = drawn(c.text);
    const G_TEXT_EXTENT measured = g_text_measure("%s", c.text);
    g_text_font_core(dejavu("DejaVuSans.ttf").c_str());
    const std::vector<Rgba> in_dejavu = drawn(c.text);
    const G_TEXT_EXTENT dejavu_measured = g_text_measure("%s", c.text);
    EXPECT_FALSE(same(fallen_back, box)) << c.behaviour << " is the missing-glyph box";
    EXPECT_TRUE(same(fallen_back, in_dejavu)) << c.behaviour;
    EXPECT_EQ(measured.width, dejavu_measured.width) << c.behaviour;
    EXPECT_EQ(measured.ascent, dejavu_measured.ascent) << c.behaviour;
    EXPECT_EQ(measured.descent, dejavu_measured.descent) << c.behaviour;
}

INSTANTIATE_TEST_SUITE_P(Table, TextFallback,
                         ::testing::Values(FallbackCase{"superscript minus", "\u207B"},
                                           FallbackCase{"subscript two", "\u2082"}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) {
                             return std::string(info.index == 0 ? "SuperscriptMinus"
                                                                : "SubscriptTwo");
                         });

// In a unit the fallen-back characters sit between the face's own: the
// pen goes on after them, and the whole has the width of its parts.
TEST_F(TextFonts, UnitWithFallbackCharactersIsMeasuredWhole) {
    const float whole = g_text_measure("W m\u207B\u00B2").width;
    const float parts = g_text_measure("W m").width + g_text_measure("\u207B").width +
                        g_text_measure("\u00B2").width;
    EXPECT_NEAR(whole, parts, 1.0f);
    EXPECT_GT(g_text_measure("\u207B").width, 0.0f);
    g_text_standard(40, 120, "W m\u207B\u00B2 Hz\u207B\u00B9");
    const Ink ink = ink_in(30, 60, 500, 80);
    EXPECT_GT(ink.right, 40 + static_cast<int>(g_text_measure("W m\u207B\u00B2 Hz").width)) << ink;
}

// ------------------------------------------------------------ shaping

// Kerned pairs come closer than their glyphs set one after the other; a
// pair the font does not kern keeps the plain sum.
struct KernCase {
    const char* behaviour;
    const char* font;  // in DEJAVU_DIRECTORY, or null for the default face
    const char* first;
    const char* second;
    bool kerned;
};

class TextKerning : public TextFonts, public ::testing::WithParamInterface<KernCase> {};

TEST_P(TextKerning, PairWidthAgainstItsParts) {
    const KernCase& c = GetParam();
    if (c.font != nullptr) g_text_font_core(dejavu(c.font).c_str());
    const std::string pair = std::string(c.first) + c.second;
    const float together = g_text_measure("%s", pair.c_str()).width;
    const float apart = g_text_measure("%s", c.first).width + g_text_measure("%s", c.second).width;
    if (c.kerned)
        EXPECT_LT(together, apart) << c.behaviour;
    else
        EXPECT_EQ(together, apart) << c.behaviour;

    // On screen too: the second glyph's ink ends where the measure says.
    g_text_standard(40, 120, "%s", pair.c_str());
    const Ink pair_ink = ink_in(0, 40, 400, 120);
    g_cls();
    g_text_standard(40, 120, "%s", c.first);
    g_text_standard(40 + g_text_measure("%s", c.first).width, 120, "%s", c.second);
    const Ink apart_ink = ink_in(0, 40, 400, 120);
    if (c.kerned)
        EXPECT_LT(pair_ink.right, apart_ink.right) << c.behaviour;
    else
        EXPECT_EQ(pair_ink.right, apart_ink.right) << c.behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextKerning,
    ::testing::Values(KernCase{"AV in DejaVu Sans", "DejaVuSans.ttf", "A", "V", true},
                      KernCase{"To in DejaVu Sans", "DejaVuSans.ttf", "T", "o", true},
                      KernCase{"AV in the default face", nullptr, "A", "V", true},
                      KernCase{"HH in DejaVu Sans", "DejaVuSans.ttf", "H", "H", false}),
    [](const ::testing::TestParamInfo<KernCase>& info) {
        std::string name;
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A font's ligature replaces the letters it joins: "fi" in DejaVu Sans is
// drawn as its ligature glyph, the one U+FB01 names.
TEST_F(TextFonts, LigatureIsTheFontsOwnGlyph) {
    g_text_font_core(dejavu("DejaVuSans.ttf").c_str());
    EXPECT_TRUE(same(drawn("fi"), drawn("\uFB01")));
    EXPECT_EQ(g_text_measure("fi").width, g_text_measure("\uFB01").width);
}

// A combining mark takes no room of its own and sits over its letter: "e"
// with U+0301 has the letter's width and reaches higher.
TEST_F(TextFonts, CombiningMarkSitsOverItsLetter) {
    g_text_font_core(dejavu("DejaVuSans.ttf").c_str());
    const G_TEXT_EXTENT letter = g_text_measure("e");
    const G_TEXT_EXTENT marked = g_text_measure("e\u0301");
    EXPECT_EQ(marked.width, letter.width);
    EXPECT_GT(marked.ascent, letter.ascent);
    g_text_standard(40, 120, "e\u0301");
    const Ink ink = ink_in(0, 40, 400, 120);
    EXPECT_LT(ink.right, 40 + static_cast<int>(letter.width) + 2) << ink;
    EXPECT_GE(ink.left, 40) << ink;
}

// ------------------------------------------------------------ glyphs at any size

// Text at the largest em is rendered once: drawing it again, and measuring
// it, renders nothing, and the second drawing has the first one's pixels.
TEST_F(TextFonts, LargeTextIsRenderedOnceAndDrawnAgainFromTheCache) {
    g_text_size(4096);
    const uint64_t before = sketra::text_glyph_renderings();
    g_text_standard(-200, 2600, "Wa");
    const uint64_t first = sketra::text_glyph_renderings();
    const std::vector<Rgba> first_pixels = drawable_region(0, 0, 800, 600);
    EXPECT_GT(first, before);
    EXPECT_LT(std::count_if(first_pixels.begin(), first_pixels.end(),
                            [](const Rgba& p) { return same_rgb(p, background()); }),
              800 * 600)
        << "the large glyph reaches the window";
    g_cls();
    g_text_standard(-200, 2600, "Wa");
    g_text_measure("Wa");
    EXPECT_EQ(sketra::text_glyph_renderings(), first) << "rendered again";
    EXPECT_TRUE(same(drawable_region(0, 0, 800, 600), first_pixels));
}

}  // namespace
