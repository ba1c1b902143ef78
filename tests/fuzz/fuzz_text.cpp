// Fuzz target "text": any bytes as formatted UTF-8, decoded character by
// character and drawn glyph by glyph on the real context, at fuzzed sizes,
// colours and pen positions, in window units or at virtual points of a 2D
// or a 3D scale, read as math or as it stands. Decoding must never step
// past the text's terminator nor produce more than the three-byte range;
// drawing and math layout must never crash.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_reader.h"
#include "fuzz_targets.h"
#include "sketra_internal.h"

namespace sketra_fuzz {

namespace {

constexpr const char* NAME = "text";
constexpr int SCALE_2D = 0;
constexpr int SCALE_3D = 1;
constexpr size_t LONG_TEXT_LIMIT = 4;  // glyphs drawn at a fuzzed (possibly huge) size
constexpr uint32_t LARGEST_CODE = 0xFFFF;

// Walks the text with the decoder as the drawing loop does. The text sits
// in a heap block of exactly its length plus the terminator, so any read
// past it is caught.
void check_decoding(const std::string& bytes) {
    const size_t length = std::strlen(bytes.c_str());
    std::unique_ptr<char[]> text(new char[length + 1]);
    std::memcpy(text.get(), bytes.c_str(), length + 1);
    size_t pos = 0;
    while (text[pos] != '\0') {
        const G_UTF8_CHAR ch = g_utf8_decode(text.get() + pos);
        if (ch.length == 0) break;
        if (ch.length < 0 || ch.length > 3) report_failure(NAME, "decoded length outside 1..3");
        if (static_cast<size_t>(ch.length) > length - pos)
            report_failure(NAME, "a character runs past the terminator");
        if (ch.code > LARGEST_CODE) report_failure(NAME, "code point beyond three bytes");
        pos += static_cast<size_t>(ch.length);
    }
}

void define_scales() {
    static bool defined = false;
    if (defined) return;
    defined = true;
    g_def_scale_2D(SCALE_2D, -50, 50, -50, 50, 20, 20, 560, 560);
    g_def_scale_3D_fix(SCALE_3D, -1, 1, -1, 1, -1, 1, 20, 20, 400, 400);
}

}  // namespace

int text(const uint8_t* data, size_t size) {
    start_library();
    Reader in(data, size);
    const uint8_t mode = in.byte();

    float text_size = 8.0f + static_cast<float>(in.byte() % 40);
    size_t limit = 0;
    if (mode & 0x01) {
        text_size = in.f32();  // anything: NaN, infinities, huge, negative
        limit = LONG_TEXT_LIMIT;
    }
    double x = in.byte() * 4.0, y = in.byte() * 3.0, z = 0.0;
    if (mode & 0x02) {
        x = in.f64();
        y = in.f64();
        z = in.f64();
    }
    g_text_color(in.byte() / 255.0f, in.byte() / 255.0f, in.byte() / 255.0f, 1.0f);
    std::string bytes = in.bytes();
    check_decoding(bytes);
    if (limit != 0 && bytes.size() > limit) bytes.resize(limit);

    g_text_size(text_size);
    g_text_math((mode & 0x80) != 0);
    switch ((mode >> 2) % 3) {
        case 0: g_text_standard(x, y, "%s", bytes.c_str()); break;
        case 1:
            define_scales();
            g_sel_scale(SCALE_2D);
            g_text_2D_virtual(x, y, "%s", bytes.c_str());
            break;
        default:
            define_scales();
            g_sel_scale(SCALE_3D);
            g_text_3D_virtual(x, y, z, "%s|%d", bytes.c_str(), static_cast<int>(mode));
            break;
    }
    g_text_math(0);
    return 0;
}

}  // namespace sketra_fuzz
