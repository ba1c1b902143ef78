// Text with $...$ read as math (g_text_math, and always in the plot
// layer's labels): superscripts and subscripts, fractions, roots, Greek
// letters and symbols, measured and drawn; what math leaves alone; faulty
// math drawn as it stands with one message.
#include <climits>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

bool same_rgb(const Rgba& x, const Rgba& y) { return x.r == y.r && x.g == y.g && x.b == y.b; }

// The inclusive box of the non-background pixels of a rectangle (drawable
// pixels, top-left origin), and how many there are.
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

constexpr double PEN_X = 40, PEN_Y = 150;
constexpr float SIZE = 48;

// The ink of `text` drawn with its pen at (PEN_X, PEN_Y); the frame is
// cleared again.
Ink drawn_ink(const std::string& text) {
    g_cls();
    g_text_standard(PEN_X, PEN_Y, "%s", text.c_str());
    const Ink ink = ink_in(0, 0, 800, 300);
    g_cls();
    return ink;
}

std::vector<Rgba> drawn_pixels(const std::string& text) {
    g_cls();
    g_text_standard(PEN_X, PEN_Y, "%s", text.c_str());
    std::vector<Rgba> pixels = drawable_region(0, 0, 800, 300);
    g_cls();
    return pixels;
}

bool same(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

G_TEXT_EXTENT measure(const std::string& text) { return g_text_measure("%s", text.c_str()); }

// How many rows of a drawn rectangle hold a run of at least `length` ink
// pixels side by side: the rules (fraction and radical bars) a text draws.
int rows_with_run(const std::string& text, int length) {
    g_cls();
    g_text_standard(PEN_X, PEN_Y, "%s", text.c_str());
    const std::vector<Rgba> pixels = drawable_region(0, 0, 800, 300);
    g_cls();
    const Rgba bg = background();
    int rows = 0;
    for (int row = 0; row < 300; ++row) {
        int run = 0, longest = 0;
        for (int col = 0; col < 800; ++col) {
            run = same_rgb(pixels[static_cast<size_t>(row) * 800 + col], bg) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        if (longest >= length) ++rows;
    }
    return rows;
}

class MathText : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_text_size(SIZE);
        g_text_math(1);
    }
};

// ------------------------------------------------------------ what math does

// A superscript is smaller than the same characters on the line and its
// ink is raised: its bottom lies above the baseline.
TEST_F(MathText, SuperscriptRaisesAndShrinks) {
    const G_TEXT_EXTENT base = measure("x");
    const G_TEXT_EXTENT two = measure("2");
    const G_TEXT_EXTENT script = measure("$x^2$");
    EXPECT_LT(script.width, measure("x2").width);
    EXPECT_GT(script.width, base.width);
    EXPECT_GT(script.ascent, two.ascent) << "raised above a digit on the line";
    EXPECT_EQ(script.descent, base.descent);

    // Drawn: the ink right of the x is all above the baseline and shorter
    // than a digit of the line.
    const Ink line_two = drawn_ink("2");
    g_text_standard(PEN_X, PEN_Y, "$x^2$");
    const int after_x = static_cast<int>(PEN_X + base.width) + 1;
    const Ink sup = ink_in(after_x, 0, 400, 300);
    EXPECT_LT(sup.bottom, static_cast<int>(PEN_Y) - 2) << sup;
    EXPECT_LT(sup.bottom - sup.top, line_two.bottom - line_two.top) << sup << " / " << line_two;
}

// Braces make the whole group the script; a nested script shrinks again.
TEST_F(MathText, GroupedAndNestedScripts) {
    const G_TEXT_EXTENT one = measure("$x^{2}$");
    const G_TEXT_EXTENT group = measure("$x^{23}$");
    EXPECT_GT(group.width, one.width);
    EXPECT_EQ(measure("$x^{2}$").width, measure("$x^2$").width);
    const G_TEXT_EXTENT nested = measure("$e^{x^2}$");
    EXPECT_GT(nested.ascent, measure("$e^{x}$").ascent) << "the inner script rises further";
    // Without braces only the first character is raised: the rest stays on
    // the line at its full size.
    EXPECT_NEAR(measure("$x^23$").width, measure("$x^2$").width + measure("3").width, 1.0f);
    EXPECT_NEAR(measure("$u^2)$").width, measure("$u^2$").width + measure(")").width, 1.0f);
}

TEST_F(MathText, SubscriptDropsBelowTheBaseline) {
    EXPECT_EQ(measure("x2").descent, measure("x").descent);
    const G_TEXT_EXTENT sub = measure("$x_2$");
    EXPECT_GT(sub.descent, measure("x2").descent);
    EXPECT_LT(sub.width, measure("x2").width);
    const G_TEXT_EXTENT both = measure("$x_i^2$");
    EXPECT_GT(both.descent, 0.0f);
    EXPECT_GT(both.ascent, measure("x").ascent);
    EXPECT_EQ(measure("$x_i^2$").width, measure("$x^2_i$").width) << "either order";
}

// Named letters and symbols are the characters they name: the same extent
// and the same pixels.
struct SymbolCase {
    const char* command;
    const char* character;
};

TEST_F(MathText, CommandsDrawTheCharactersTheyName) {
    const SymbolCase cases[] = {
        {"$\\alpha$", "\u03B1"}, {"$\\beta$", "\u03B2"},   {"$\\lambda$", "\u03BB"},
        {"$\\Omega$", "\u03A9"}, {"$\\nabla$", "\u2207"},  {"$\\partial$", "\u2202"},
        {"$\\infty$", "\u221E"}, {"$\\degree$", "\u00B0"}, {"$\\sum$", "\u2211"},
        {"$\\int$", "\u222B"},   {"$\\langle$", "\u27E8"}, {"$\\propto$", "\u221D"}};
    for (const SymbolCase& c : cases) {
        SCOPED_TRACE(c.command);
        const G_TEXT_EXTENT named = measure(c.command);
        const G_TEXT_EXTENT plain = measure(c.character);
        if (std::string(c.command) == "$\\propto$") {
            // A relation is spaced from its neighbours.
            EXPECT_GT(named.width, plain.width);
            continue;
        }
        EXPECT_EQ(named.width, plain.width);
        EXPECT_EQ(named.ascent, plain.ascent);
        EXPECT_EQ(named.descent, plain.descent);
        EXPECT_TRUE(same(drawn_pixels(c.command), drawn_pixels(c.character)));
    }
}

// Function names are their letters, upright, with a thin space after.
TEST_F(MathText, FunctionNames) {
    for (const char* name : {"log", "sin", "exp", "max"}) {
        SCOPED_TRACE(name);
        const std::string command = std::string("$\\") + name + "$";
        EXPECT_NEAR(measure(command).width, measure(name).width + SIZE * 3 / 18, 1.0f);
        EXPECT_EQ(measure(command).ascent, measure(name).ascent);
    }
}

// A hyphen in math is the minus sign; binary operators are spaced, signs
// are not.
TEST_F(MathText, MinusAndOperators) {
    EXPECT_TRUE(same(drawn_pixels("$-1$"), drawn_pixels("\u22121")));
    EXPECT_GT(measure("$a+b$").width, measure("a+b").width - 1.0f);
    EXPECT_GT(measure("$a=b$").width, measure("a=b").width);
}

// A fraction stacks its parts about a bar: it is narrower than its source
// text, reaches above and below the line, and draws one horizontal rule.
TEST_F(MathText, FractionStacks) {
    const std::string source = "\\frac{\\partial u}{\\partial t}";
    const G_TEXT_EXTENT frac = measure("$" + source + "$");
    g_text_math(0);
    const G_TEXT_EXTENT as_written = measure(source);
    g_text_math(1);
    EXPECT_LT(frac.width, as_written.width);
    EXPECT_GT(frac.ascent, measure("u").ascent);
    EXPECT_GT(frac.descent, measure("u").descent);
    // Numerator over denominator: about as wide as the wider of them.
    const G_TEXT_EXTENT numerator = measure("$\\partial u$");
    EXPECT_LT(frac.width, numerator.width * 1.2f);
    const int bar_rows = rows_with_run("$" + source + "$", static_cast<int>(frac.width * 0.6f));
    EXPECT_GE(bar_rows, 1);
    EXPECT_LE(bar_rows, 4);
    EXPECT_EQ(rows_with_run("$\\partial u \\partial t$", static_cast<int>(frac.width * 0.6f)), 0);
}

// A root draws the radical and a bar over what it holds.
TEST_F(MathText, RootCoversItsArgument) {
    const G_TEXT_EXTENT root = measure("$\\sqrt{x+1}$");
    const G_TEXT_EXTENT inside = measure("$x+1$");
    EXPECT_GT(root.width, inside.width);
    EXPECT_GT(root.ascent, inside.ascent);
    EXPECT_GE(rows_with_run("$\\sqrt{x+1}$", static_cast<int>(inside.width * 0.8f)), 1);
}

// Accents sit above their letter and take no width of their own; spaces
// widen the text by their part of the em.
TEST_F(MathText, AccentsAndSpaces) {
    const char* accents[] = {"$\\hat{x}$", "$\\bar{x}$", "$\\dot{x}$", "$\\vec{x}$"};
    for (const char* a : accents) {
        SCOPED_TRACE(a);
        EXPECT_EQ(measure(a).width, measure("x").width);
        EXPECT_GT(measure(a).ascent, measure("x").ascent);
    }
    const float em = SIZE;  // at screen factor 1
    const float plain = measure("$ab$").width;
    EXPECT_NEAR(measure("$a\\quad b$").width - plain, em, 1.0f);
    EXPECT_NEAR(measure("$a\\,b$").width - plain, em * 3 / 18, 1.0f);
    EXPECT_NEAR(measure("$a\\;b$").width - plain, em * 5 / 18, 1.0f);
    EXPECT_EQ(measure("$a b$").width, plain) << "spaces in math are not drawn";
}

TEST_F(MathText, TextAroundMathAndEscapedDollars) {
    EXPECT_EQ(measure("$\\lambda$ [nm]").width, measure("\u03BB [nm]").width);
    EXPECT_TRUE(same(drawn_pixels("m s$^{-2}$ at \\$5"), drawn_pixels("m s$^{-2}$ at \\$5")));
    g_text_math(0);
    const G_TEXT_EXTENT dollars = measure("$5");
    g_text_math(1);
    EXPECT_EQ(measure("\\$5").width, dollars.width);
}

// \mathbf draws the family's bold face, \mathrm the upright one.
TEST_F(MathText, BoldAndRoman) {
    EXPECT_FALSE(same(drawn_pixels("$\\mathbf{B}$"), drawn_pixels("$B$")));
    EXPECT_TRUE(same(drawn_pixels("$\\mathrm{d}$"), drawn_pixels("$d$")));
}

// ------------------------------------------------------------ what math leaves alone

// Without g_text_math the dollars are text like any other.
TEST_F(MathText, WithoutMathTheDollarsStay) {
    g_text_math(0);
    const G_TEXT_EXTENT with_dollars = measure("$x$");
    EXPECT_GT(with_dollars.width, measure("x").width + measure("$").width);
    const std::vector<Rgba> off = drawn_pixels("$x^2$");
    g_text_math(1);
    EXPECT_EQ(measure("$x$").width, measure("x").width);
    EXPECT_FALSE(same(drawn_pixels("$x^2$"), off));
    // Text without dollars is the same either way.
    const std::vector<Rgba> plain_on = drawn_pixels("a^2 + b_1");
    g_text_math(0);
    EXPECT_TRUE(same(drawn_pixels("a^2 + b_1"), plain_on));
}

// ------------------------------------------------------------ faulty math

// Faulty math is drawn as it stands (unpaired dollars or braces: the text
// as without math; an unknown command: its name as written) with one
// message however often it is drawn, and nothing after the fault is lost.
struct BadMathCase {
    const char* behaviour;
    const char* text;
    const char* as_it_stands;  // drawn like this without math; null: not compared
    // The same pixels; else (pieces shaped apart, which the font may kern
    // apart) the same width within a pixel or two.
    bool exact;
    const char* message;
};

void PrintTo(const BadMathCase& c, std::ostream* os) { *os << c.behaviour; }

class BadMath : public MathText, public ::testing::WithParamInterface<BadMathCase> {};

TEST_P(BadMath, DrawnAsItStandsWithOneMessage) {
    const BadMathCase& c = GetParam();
    ::testing::internal::CaptureStdout();
    std::vector<Rgba> first;
    for (int frame = 0; frame < 3; ++frame) {
        measure(c.text);
        const std::vector<Rgba> pixels = drawn_pixels(c.text);
        if (frame == 0) first = pixels;
        EXPECT_TRUE(same(pixels, first)) << c.behaviour << ", frame " << frame;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message) << c.behaviour;
    if (c.as_it_stands != nullptr) {
        const float width = measure(c.text).width;
        g_text_math(0);
        if (c.exact)
            EXPECT_TRUE(same(first, drawn_pixels(c.as_it_stands))) << c.behaviour;
        else
            EXPECT_NEAR(width, measure(c.as_it_stands).width, 2.0f) << c.behaviour;
        g_text_math(1);
    }
    // The last character is drawn: ink reaches the measured end.
    const G_TEXT_EXTENT e = measure(c.text);
    const Ink ink = drawn_ink(c.text);
    EXPECT_GT(ink.right, static_cast<int>(PEN_X + e.width) - SIZE) << c.behaviour << ": " << ink;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadMath,
    ::testing::Values(
        BadMathCase{"unbalanced braces", "$x^{2$ m", "$x^{2$ m", true,
                    "Math text with unbalanced braces, drawn as it stands: $x^{2$ m\n"},
        BadMathCase{"closing brace first", "$x}{$ m", "$x}{$ m", true,
                    "Math text with unbalanced braces, drawn as it stands: $x}{$ m\n"},
        BadMathCase{"dollar alone", "costs $5 each", "costs $5 each", true,
                    "Math text with an unpaired '$', drawn as it stands: costs $5 each\n"},
        BadMathCase{"unknown command", "$\\foo x$ m", "\\foox m", false,
                    "Unknown math command '\\foo', drawn as it stands: $\\foo x$ m\n"},
        BadMathCase{"invalid UTF-8 inside math", "$x\xFFy$ m", nullptr, false,
                    "Invalid UTF-8 in math text, drawn as U+FFFD: $x\xFFy$ m\n"}),
    [](const ::testing::TestParamInfo<BadMathCase>& info) {
        std::string name;
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// ------------------------------------------------------------ the plot layer's labels

// A title reads math whatever g_text_math says: "$\alpha$" titles as "α".
TEST_F(MathText, PlotLabelsReadMathAlways) {
    g_text_math(0);
    g_def_scale_2D(0, 0, 1, 0, 1, 100, 80, 500, 400);
    g_sel_scale(0);
    g_title("$\\alpha$ [nm]");
    const std::vector<Rgba> math_title = drawable_region(0, 0, 800, 80);
    g_cls();
    g_title("\u03B1 [nm]");
    EXPECT_TRUE(same(drawable_region(0, 0, 800, 80), math_title));
    // The text calls themselves still draw the dollars.
    EXPECT_GT(measure("$\\alpha$").width, measure("\u03B1").width);
}

}  // namespace
