// Text presets with two fonts: a heading style in DejaVu Serif and body
// styles in the default font (Noto Sans CJK, which also covers Japanese),
// kept in numbered slots with g_def_text_core and switched with g_sel_text.
// Also shows text sizes and labels placed at data points of a scale.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sketra.h"

namespace {

// The second font comes from Debian's fonts-dejavu-core.
constexpr const char* SERIF_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
// Where the library looks for its default font, under the home directory.
constexpr const char* DEFAULT_FONT = "/Library/Fonts/NotoSansCJKjp-Regular.otf";

constexpr int HEADING = 0, BODY = 1, NOTE = 2, ACCENT = 3;  // text preset slots
constexpr int PLOT = 0;                                     // scale id

bool readable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

int main() {
    g_init("Text presets", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage

    const char* home = std::getenv("HOME");
    const std::string sans = std::string(home != nullptr ? home : "") + DEFAULT_FONT;
    std::string serif = SERIF_FONT;
    if (!readable(serif)) {
        std::printf(
            "text_presets: %s is missing (Debian package fonts-dejavu-core); "
            "the headings use the default font instead.\n",
            SERIF_FONT);
        serif = sans;
    }

    // A preset that names a font loads it again on every g_sel_text, so
    // every slot names its font: a slot without one keeps the current face.
    g_def_text_core(HEADING, serif.c_str(), 0.1f, 0.2f, 0.5f, 1, 34);
    g_def_text_core(BODY, sans.c_str(), 0.1f, 0.1f, 0.1f, 1, 20);
    g_def_text_core(NOTE, serif.c_str(), 0.4f, 0.4f, 0.4f, 1, 16);
    g_def_text_core(ACCENT, sans.c_str(), 0.8f, 0.15f, 0.1f, 1, 24);

    g_def_scale_2D(PLOT, 0, 4, 0, 3, 440, 330, 320, 220);

    for (;;) {
        g_cls();
        g_sel_text(HEADING);
        g_text_standard(40, 60, "Text presets");
        g_sel_text(BODY);
        g_text_standard(40, 110, "Body text in the default font, Noto Sans CJK.");
        g_text_standard(40, 145, "Symbols: ∇·u = 0,  α + β ≤ γ,  20 °C ± 0.5");
        g_sel_text(ACCENT);
        g_text_standard(40, 190, "日本語の文字も描けます。");
        g_sel_text(NOTE);
        g_text_standard(40, 230, "A note in DejaVu Serif: ∇ × E = −∂B/∂t");

        // Sizes are in window units: the height of the em square.
        g_sel_text(BODY);
        for (int size = 10, y = 300; size <= 34; size += 6, y += size + 8) {
            g_text_size(static_cast<float>(size));
            g_text_standard(40, y, "size %d", size);
        }

        // Labels at data points of a scale, each in its own style.
        g_sel_scale(PLOT);
        g_line_color(0, 0, 0, 1);
        g_boundary();
        g_marker_type(1);
        g_marker_size(9);
        const double px[] = {0.5, 1.5, 2.5, 3.5}, py[] = {0.8, 2.1, 1.4, 2.6};
        const int style[] = {BODY, ACCENT, NOTE, HEADING};
        for (int i = 0; i < 4; ++i) {
            g_marker_color(0.2f, 0.4f, 0.8f, 1);
            g_marker_2D(px[i], py[i]);
            g_sel_text(style[i]);
            g_text_size(16);
            g_text_2D_virtual(px[i] + 0.1, py[i] + 0.1, "P%d", i + 1);
        }
        g_sel_text(NOTE);
        g_text_standard(440, 580, "labels at data points (g_text_2D_virtual)");
        g_finish();
    }
}
