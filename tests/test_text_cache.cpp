// Text drawn through the glyph cache: every pixel equals what drawing each
// glyph's own bitmap into a viewport of its own gives. The reference here
// renders every glyph with FreeType itself and draws it that plain way (the
// viewport on the glyph's rectangle, the bitmap uploaded into a texture, the
// text program's quad), then the same text is drawn with g_text_standard
// and the two framebuffers are compared pixel for pixel: first drawings and
// repeated ones, several sizes and fonts, glyphs too large to keep, a full
// cache starting again in the middle of a line.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// A second face, to tell fonts apart in the cache.
std::string serif_font() {
    std::string sans = font_file();
    return sans.substr(0, sans.rfind('/')) + "/NotoSerifCJK-Regular.ttc";
}

// One text call: the font file, size, colour, position and text.
struct Text {
    std::string font;
    float size;
    G_COLOR colour;
    double x, y;
    std::string text;
};

// Draws text the way the library did before it kept glyphs: one FreeType
// rendering, one viewport, one texture upload and one quad per glyph, of
// the glyphs HarfBuzz shapes the text into (kerned pairs closer by the
// font's kerning, rounded to whole pixels).
class PlainText {
public:
    PlainText() {
        FT_Init_FreeType(&library_);
        glGenTextures(1, &texture_);
    }
    ~PlainText() {
        for (auto& entry : faces_) FT_Done_Face(entry.second);
        FT_Done_FreeType(library_);
    }

    // Returns what FT_Set_Char_Size printed, as the library words it.
    std::string draw(const Text& t) {
        FT_Face face = face_for(t.font);
        g_vertex_buffer_flush();
        g_use_program(g_texture_program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindSampler(0, g_sampler);
        glBindVertexArray(g_quad_vao);
        glUniform1i(g_texture_sampler_location, 0);
        glUniform4f(g_texture_color_location, t.colour.r, t.colour.g, t.colour.b, t.colour.a);
        const int pixels = static_cast<int>(t.size * g_screen_scale_factor);
        std::string message;
        const FT_Error error = FT_Set_Char_Size(face, 0, pixels * 64, 0, 0);
        if (error != 0)
            message = "Unable to set font size.\nError: " + std::to_string(error) + "\n";

        const double s = g_screen_scale_factor;
        int px = static_cast<int>(t.x * s);
        int py = static_cast<int>(t.y * s);
        for (const Shaped& g : shaped(face, t.text, error == 0)) {
            if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const int w = static_cast<int>(slot->bitmap.width);
            const int h = static_cast<int>(slot->bitmap.rows);
            const int gx = px + g.dx, gy = py + g.dy;
            glViewport(gx + slot->bitmap_left, sketra_height - gy + slot->bitmap_top - h, w, h);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, w, h, 0, GL_RED, GL_UNSIGNED_BYTE,
                         slot->bitmap.buffer);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            px += static_cast<int>(slot->advance.x / 64) + g.kern;
            py += static_cast<int>(slot->advance.y / 64);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindVertexArray(0);
        if (g_current_scale_ptr != nullptr) g_current_scale_ptr->select();
        return message;
    }

private:
    // A glyph as the font's shaping gives it: its index, what its
    // positioning adds to its nominal advance (kerning) and its offset, in
    // whole pixels.
    struct Shaped {
        unsigned index;
        int kern, dx, dy;
    };

    // The glyphs of `text` shaped by HarfBuzz at the face's size, or one
    // per character, unkerned, when the face could not take the size.
    static std::vector<Shaped> shaped(FT_Face face, const std::string& text, bool sized) {
        std::vector<Shaped> glyphs;
        hb_font_t* font = hb_ft_font_create_referenced(face);
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        unsigned count = 0;
        if (sized) {
            hb_shape(font, buffer, nullptr, 0);
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned k = 0; k < count; ++k) {
                const hb_position_t nominal = hb_font_get_glyph_h_advance(font, info[k].codepoint);
                glyphs.push_back(
                    {info[k].codepoint,
                     static_cast<int>(std::lround((pos[k].x_advance - nominal) / 64.0)),
                     static_cast<int>(std::lround(pos[k].x_offset / 64.0)),
                     -static_cast<int>(std::lround(pos[k].y_offset / 64.0))});
            }
        } else {
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            for (unsigned k = 0; k < count; ++k)
                glyphs.push_back({FT_Get_Char_Index(face, info[k].codepoint), 0, 0, 0});
        }
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        return glyphs;
    }

    FT_Face face_for(const std::string& path) {
        auto found = faces_.find(path);
        if (found != faces_.end()) return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, path.c_str(), 0, &face) != 0)
            ADD_FAILURE() << "cannot load " << path;
        faces_[path] = face;
        return face;
    }

    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;
    GLuint texture_ = 0;
};

// The same text through the library; returns what it printed.
std::string draw_with_library(const Text& t) {
    // Loading the font at every call also checks that kept glyphs survive
    // the face being loaded anew.
    g_text_font_core(t.font.c_str());
    g_text_size(t.size);
    g_text_color_s(t.colour);
    ::testing::internal::CaptureStdout();
    g_text_standard(t.x, t.y, "%s", t.text.c_str());
    return ::testing::internal::GetCapturedStdout();
}

std::vector<Rgba> whole_window() { return drawable_region(0, 0, sketra_width, sketra_height); }

::testing::AssertionResult same_pixels(const std::vector<Rgba>& cached,
                                       const std::vector<Rgba>& plain) {
    if (cached.size() != plain.size()) return ::testing::AssertionFailure() << "sizes differ";
    int differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < cached.size(); ++i) {
        if (cached[i] == plain[i]) continue;
        if (differing++ == 0) first = i;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    const int col = static_cast<int>(first % static_cast<size_t>(sketra_width));
    const int row = static_cast<int>(first / static_cast<size_t>(sketra_width));
    return ::testing::AssertionFailure()
           << differing << " pixels differ; the first, drawable pixel (" << col << ", " << row
           << "), is " << cached[first] << " through the cache and " << plain[first]
           << " drawn glyph by glyph";
}

int ink(const std::vector<Rgba>& pixels) {
    const Rgba bg = background();
    int count = 0;
    for (const Rgba& p : pixels)
        if (!(p.r == bg.r && p.g == bg.g && p.b == bg.b)) ++count;
    return count;
}

// Draws `texts` both ways from a cleared frame (twice through the library:
// first rendering the glyphs, then finding them kept) and compares each
// library drawing, and each printed message, with the reference.
void expect_same_as_plain(
    const std::vector<Text>& texts, PlainText& plain, const std::function<void()>& before = [] {}) {
    g_cls();
    before();
    std::vector<std::string> plain_messages;
    for (const Text& t : texts) plain_messages.push_back(plain.draw(t));
    const std::vector<Rgba> reference = whole_window();
    ASSERT_GT(ink(reference), 0) << "the reference drew nothing";

    for (const char* pass : {"first drawing", "drawing again"}) {
        g_cls();
        before();
        for (size_t k = 0; k < texts.size(); ++k)
            EXPECT_EQ(draw_with_library(texts[k]), plain_messages[k])
                << pass << ", text " << k << ": " << texts[k].text;
        EXPECT_TRUE(same_pixels(whole_window(), reference)) << pass;
    }
}

const G_COLOR BLACK = {0, 0, 0, 1};
const G_COLOR TRANSLUCENT_BLUE = {0.2f, 0.4f, 0.9f, 0.5f};

struct CacheCase {
    const char* behaviour;
    std::vector<Text> (*texts)();
};

std::ostream& operator<<(std::ostream& os, const CacheCase& c) { return os << c.behaviour; }

std::string case_name(const ::testing::TestParamInfo<CacheCase>& info) {
    std::string name;
    for (const char* p = info.param.behaviour; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class TextCache : public SketraTest, public ::testing::WithParamInterface<CacheCase> {
protected:
    void TearDown() override { g_text_font_core(font_file()); }
    PlainText plain;
};

TEST_P(TextCache, PixelsAndMessagesEqualGlyphByGlyphDrawing) {
    expect_same_as_plain(GetParam().texts(), plain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextCache,
    ::testing::Values(
        CacheCase{"simulator lines",
                  [] {
                      const std::string f = font_file();
                      return std::vector<Text>{
                          {f, 16, BLACK, 610, 40, "u_t = Du∇・∇u + f(u,v)"},
                          {f, 16, BLACK, 610, 70, "v_t = Dv∇・∇v + g(u,v)"},
                          {f, 16, BLACK, 610, 100, " "},
                          {f, 16, BLACK, 610, 130, "f(u,v)=d ( u(1 - u*u) - v )"},
                          {f, 16, BLACK, 610, 220, "a = 3.000000"},
                          {f, 16, BLACK, 610, 340, "Step is 1200"},
                          {f, 16, BLACK, 368, 594, "Morfen Simulator"}};
                  }},
        CacheCase{"overlapping translucent glyphs",
                  [] {
                      const std::string f = font_file();
                      return std::vector<Text>{
                          {f, 48, TRANSLUCENT_BLUE, 20, 100, "AVAWfffiWWW//\\\\jjj"},
                          {f, 48, TRANSLUCENT_BLUE, 30, 110, "AVAWfffiWWW//\\\\jjj"}};
                  }},
        CacheCase{"sizes kept apart",
                  [] {
                      const std::string f = font_file();
                      std::vector<Text> texts;
                      const float sizes[] = {12, 16, 16.9f, 17, 33, 16};
                      for (int k = 0; k < 6; ++k)
                          texts.push_back({f, sizes[k], BLACK, 20, 60.0 + 60 * k, "Step is 1200"});
                      return texts;
                  }},
        CacheCase{"fonts kept apart",
                  [] {
                      const std::string sans = font_file(), serif = serif_font();
                      return std::vector<Text>{{sans, 40, BLACK, 20, 100, "Hag∇"},
                                               {serif, 40, BLACK, 20, 200, "Hag∇"},
                                               {sans, 40, BLACK, 20, 300, "Hag∇"}};
                  }},
        CacheCase{"glyphs too large to keep between kept ones",
                  [] {
                      const std::string f = font_file();
                      return std::vector<Text>{
                          {f, 400, BLACK, 10, 450, "Ha."},
                          {f, 24, BLACK, 10, 560, "kept after the large ones"}};
                  }},
        CacheCase{"text cut at the window's edges",
                  [] {
                      const std::string f = font_file();
                      return std::vector<Text>{{f, 64, BLACK, -30, 40, "Edges"},
                                               {f, 64, BLACK, 700, 620, "Edges"}};
                  }},
        CacheCase{"zero and negative sizes between others",
                  [] {
                      const std::string f = font_file();
                      return std::vector<Text>{{f, 30, BLACK, 20, 100, "Ab"},
                                               {f, -5, BLACK, 20, 200, "Ab"},
                                               {f, 0, BLACK, 20, 250, "Ab"},
                                               {f, 20, BLACK, 20, 300, "Ab"},
                                               {f, -5, BLACK, 20, 400, "Ab"}};
                  }}),
    case_name);

TEST_F(TextCache, TextOverA2DScalesDrawingKeepsDepthAndBlending) {
    const std::string f = font_file();
    auto triangle = [] {
        g_def_scale_2D(0, 0, 800, 600, 0, 0, 0, 800, 600);
        g_sel_scale(0);
        g_area_color(1, 0, 0, 0.6f);
        g_triangle_2D(0, 1, 0, 0, 500, 0, 0, 400);
    };
    expect_same_as_plain({{f, 64, TRANSLUCENT_BLUE, 40, 120, "Text over red"},
                          {f, 64, BLACK, 60, 140, "Text over red"}},
                         plain, triangle);
}

std::string utf8(char32_t code) {
    std::string text;
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
    return text;
}

// A few dozen large glyphs fill the cache. The first glyph drawn in this
// process is kept first; the next line starts with it again and goes on
// with sixty new glyphs, so that the cache starts again, and its first
// place is taken by another glyph, while that line's first quad still
// waits to be drawn. Later lines make it start again at other places.
TEST_F(TextCache, FullCacheStartsAgainWithoutChangingAPixel) {
    const std::string f = font_file();
    const char32_t first = 0x4E00;  // CJK ideographs, all in the default font
    char32_t code = first + 1;
    std::vector<Text> texts = {{f, 150, BLACK, 10, 160, utf8(first)}};
    for (int line = 1; line < 3; ++line) {
        std::string text = utf8(first);
        for (int k = 0; k < 60; ++k) text += utf8(code++);
        texts.push_back({f, 150, BLACK, 10, 160.0 + 190 * line, text});
    }
    expect_same_as_plain(texts, plain);
}

}  // namespace
