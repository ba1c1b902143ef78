// g_font: font files found by name and by the characters they hold.
//
// Owns fontconfig's configuration (initialised at the first look-up and
// kept for the run) and the answers already given for a code point, so
// that a character no face covers costs one sorted look-up per run. Offers
// sketra::font_match (a family name or fontconfig pattern such as
// "DejaVu Serif" or "Noto Sans Mono:bold" to a file and face index),
// sketra::font_default_match (the sans-serif face text falls back on),
// sketra::font_bold_match and sketra::font_for_code (the best face holding
// a code point). Calls nothing of the library; g_text loads what it names.
//
// Under the hood: FcFontMatch after the configuration's and the default
// substitutions gives the best face for a pattern, as every fontconfig
// client gets it; FcFontSort over a pattern carrying the code point's
// charset lists faces best first, and the first whose charset holds the
// code point is the fallback.
#include <fontconfig/fontconfig.h>

#include <string>
#include <unordered_map>

#include "sketra_internal.h"

namespace {

// The families the default face is looked for in, best first: the CJK face
// covers the simulator's equations; DejaVu Sans is on almost every Debian
// system; "sans-serif" lets fontconfig pick anything else.
constexpr const char* DEFAULT_FAMILIES[] = {"Noto Sans CJK JP", "DejaVu Sans", "sans-serif"};

// A code point answered is never asked again; the table is bounded so
// that a text of random code points cannot make it grow without end.
constexpr size_t MAX_REMEMBERED_CODES = 4096;

struct G_FONT_STATE {
    bool tried = false;          // FcInitLoadConfigAndFonts was called
    FcConfig* config = nullptr;  // null when fontconfig cannot start
    std::unordered_map<uint32_t, sketra::G_FONT_MATCH> for_code;
};
// Never destroyed: fontconfig's configuration lives as long as the faces
// found through it.
G_FONT_STATE& FONT = *new G_FONT_STATE;

FcConfig* config() {
    if (!FONT.tried) {
        FONT.tried = true;
        FONT.config = FcInitLoadConfigAndFonts();
    }
    return FONT.config;
}

// The file and face index of a matched pattern.
sketra::G_FONT_MATCH match_of(FcPattern* font) {
    sketra::G_FONT_MATCH m;
    FcChar8* file = nullptr;
    if (font == nullptr || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        file == nullptr)
        return m;
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    m.found = true;
    m.file = reinterpret_cast<const char*>(file);
    m.index = index;
    return m;
}

// The best face for `pattern` (consumed).
sketra::G_FONT_MATCH best_match(FcPattern* pattern) {
    sketra::G_FONT_MATCH m;
    FcConfig* c = config();
    if (c == nullptr || pattern == nullptr) {
        if (pattern != nullptr) FcPatternDestroy(pattern);
        return m;
    }
    FcConfigSubstitute(c, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(c, pattern, &result);
    if (font != nullptr) {
        m = match_of(font);
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return m;
}

}  // namespace

namespace sketra {

G_FONT_MATCH font_match(const char* name) {
    if (name == nullptr || config() == nullptr) return {};
    return best_match(FcNameParse(reinterpret_cast<const FcChar8*>(name)));
}

G_FONT_MATCH font_default_match() {
    if (config() == nullptr) return {};
    FcPattern* pattern = FcPatternCreate();
    for (const char* family : DEFAULT_FAMILIES)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    return best_match(pattern);
}

G_FONT_MATCH font_bold_match(const char* family) {
    if (family == nullptr || config() == nullptr) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    return best_match(pattern);
}

G_FONT_MATCH font_for_code(uint32_t code) {
    const auto known = FONT.for_code.find(code);
    if (known != FONT.for_code.end()) return known->second;
    G_FONT_MATCH m;
    FcConfig* c = config();
    if (c != nullptr) {
        FcPattern* pattern = FcPatternCreate();
        for (const char* family : DEFAULT_FAMILIES)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, code);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcConfigSubstitute(c, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* sorted = FcFontSort(c, pattern, FcFalse, nullptr, &result);
        if (sorted != nullptr) {
            for (int k = 0; k < sorted->nfont && !m.found; ++k) {
                FcCharSet* held = nullptr;
                if (FcPatternGetCharSet(sorted->fonts[k], FC_CHARSET, 0, &held) == FcResultMatch &&
                    held != nullptr && FcCharSetHasChar(held, code))
                    m = match_of(sorted->fonts[k]);
            }
            FcFontSetDestroy(sorted);
        }
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
    }
    if (FONT.for_code.size() >= MAX_REMEMBERED_CODES) FONT.for_code.clear();
    FONT.for_code.emplace(code, m);
    return m;
}

}  // namespace sketra
