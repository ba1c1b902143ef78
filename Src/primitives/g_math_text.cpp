// g_math_text: text with $...$ laid out as mathematics.
//
// Owns the tables of commands (Greek letters, operators and symbols,
// spaces, accents, structures) and the set of texts whose faults were
// already reported, so that a faulty label drawn every frame is reported
// once. Offers sketra::math_layout, which turns a text into placed glyphs
// and rules; the glyphs themselves come from the shaper g_text hands in
// (the current face, its fallbacks and its kerning), so this module calls
// nothing of the library but the message helpers.
//
// Under the hood: a small recursive parser builds boxes as it reads.
// Superscripts and subscripts shrink by 0.7 per level (to 0.5 at most),
// fractions stack a shrunken numerator and denominator about the math axis
// (the centre of "+") with a rule between them, roots grow the radical
// sign to the height of what they hold and draw its bar, and accents are
// centred over the ink of their argument. Outside the dollars the text is
// shaped as one run, as without math.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "sketra_internal.h"

namespace {

using sketra::G_TEXT_BOX;
using sketra::G_TEXT_STYLE;

constexpr uint32_t MINUS_SIGN = 0x2212;
constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;
constexpr uint32_t RADICAL_SIGN = 0x221A;

// Sizes relative to the em of the text around.
constexpr double SCRIPT_SHRINK = 0.7;          // each script level
constexpr double SMALLEST_SCRIPT = 0.5;        // scripts never get smaller
constexpr double SUPERSCRIPT_RAISE = 0.42;     // least raise of a superscript
constexpr double SUBSCRIPT_DROP = 0.2;         // least drop of a subscript
constexpr double SCRIPT_GAP = 0.05;            // after scripts
constexpr double RULE_THICKNESS = 0.05;        // fraction and radical bars
constexpr double RULE_GAP = 0.1;               // between a bar and the ink
constexpr double FRACTION_PAD = 0.1;           // the bar beyond the wider part
constexpr double BINARY_SPACE = 4.0 / 18.0;    // around + - \times ...
constexpr double RELATION_SPACE = 5.0 / 18.0;  // around = < \leq ...
constexpr double LARGEST_RADICAL = 4.0;        // ems

// Texts reported so far; bounded, so a stream of distinct faulty texts
// cannot grow it without end.
constexpr size_t MAX_REPORTED_TEXTS = 1024;

struct G_MATH_STATE {
    std::unordered_set<std::string> reported;
};
G_MATH_STATE MATH;

// Reports a fault of `text` unless one was reported for it already.
bool first_report(const char* text) {
    if (MATH.reported.count(text) != 0) return false;
    if (MATH.reported.size() >= MAX_REPORTED_TEXTS) MATH.reported.clear();
    MATH.reported.insert(text);
    return true;
}

enum class G_ATOM_CLASS { ORDINARY, BINARY, RELATION };

struct G_SYMBOL {
    const char* name;
    uint32_t code;
    G_ATOM_CLASS kind;
};

constexpr G_SYMBOL SYMBOLS[] = {
    // Greek, lower case (TeX's \epsilon and \phi are the lunate and
    // stroked forms; \varepsilon and \varphi the others).
    {"alpha", 0x03B1, G_ATOM_CLASS::ORDINARY},
    {"beta", 0x03B2, G_ATOM_CLASS::ORDINARY},
    {"gamma", 0x03B3, G_ATOM_CLASS::ORDINARY},
    {"delta", 0x03B4, G_ATOM_CLASS::ORDINARY},
    {"epsilon", 0x03F5, G_ATOM_CLASS::ORDINARY},
    {"varepsilon", 0x03B5, G_ATOM_CLASS::ORDINARY},
    {"zeta", 0x03B6, G_ATOM_CLASS::ORDINARY},
    {"eta", 0x03B7, G_ATOM_CLASS::ORDINARY},
    {"theta", 0x03B8, G_ATOM_CLASS::ORDINARY},
    {"vartheta", 0x03D1, G_ATOM_CLASS::ORDINARY},
    {"iota", 0x03B9, G_ATOM_CLASS::ORDINARY},
    {"kappa", 0x03BA, G_ATOM_CLASS::ORDINARY},
    {"lambda", 0x03BB, G_ATOM_CLASS::ORDINARY},
    {"mu", 0x03BC, G_ATOM_CLASS::ORDINARY},
    {"nu", 0x03BD, G_ATOM_CLASS::ORDINARY},
    {"xi", 0x03BE, G_ATOM_CLASS::ORDINARY},
    {"omicron", 0x03BF, G_ATOM_CLASS::ORDINARY},
    {"pi", 0x03C0, G_ATOM_CLASS::ORDINARY},
    {"rho", 0x03C1, G_ATOM_CLASS::ORDINARY},
    {"sigma", 0x03C3, G_ATOM_CLASS::ORDINARY},
    {"tau", 0x03C4, G_ATOM_CLASS::ORDINARY},
    {"upsilon", 0x03C5, G_ATOM_CLASS::ORDINARY},
    {"phi", 0x03D5, G_ATOM_CLASS::ORDINARY},
    {"varphi", 0x03C6, G_ATOM_CLASS::ORDINARY},
    {"chi", 0x03C7, G_ATOM_CLASS::ORDINARY},
    {"psi", 0x03C8, G_ATOM_CLASS::ORDINARY},
    {"omega", 0x03C9, G_ATOM_CLASS::ORDINARY},
    // Greek, upper case.
    {"Alpha", 0x0391, G_ATOM_CLASS::ORDINARY},
    {"Beta", 0x0392, G_ATOM_CLASS::ORDINARY},
    {"Gamma", 0x0393, G_ATOM_CLASS::ORDINARY},
    {"Delta", 0x0394, G_ATOM_CLASS::ORDINARY},
    {"Epsilon", 0x0395, G_ATOM_CLASS::ORDINARY},
    {"Zeta", 0x0396, G_ATOM_CLASS::ORDINARY},
    {"Eta", 0x0397, G_ATOM_CLASS::ORDINARY},
    {"Theta", 0x0398, G_ATOM_CLASS::ORDINARY},
    {"Iota", 0x0399, G_ATOM_CLASS::ORDINARY},
    {"Kappa", 0x039A, G_ATOM_CLASS::ORDINARY},
    {"Lambda", 0x039B, G_ATOM_CLASS::ORDINARY},
    {"Mu", 0x039C, G_ATOM_CLASS::ORDINARY},
    {"Nu", 0x039D, G_ATOM_CLASS::ORDINARY},
    {"Xi", 0x039E, G_ATOM_CLASS::ORDINARY},
    {"Omicron", 0x039F, G_ATOM_CLASS::ORDINARY},
    {"Pi", 0x03A0, G_ATOM_CLASS::ORDINARY},
    {"Rho", 0x03A1, G_ATOM_CLASS::ORDINARY},
    {"Sigma", 0x03A3, G_ATOM_CLASS::ORDINARY},
    {"Tau", 0x03A4, G_ATOM_CLASS::ORDINARY},
    {"Upsilon", 0x03A5, G_ATOM_CLASS::ORDINARY},
    {"Phi", 0x03A6, G_ATOM_CLASS::ORDINARY},
    {"Chi", 0x03A7, G_ATOM_CLASS::ORDINARY},
    {"Psi", 0x03A8, G_ATOM_CLASS::ORDINARY},
    {"Omega", 0x03A9, G_ATOM_CLASS::ORDINARY},
    // Operators and symbols.
    {"nabla", 0x2207, G_ATOM_CLASS::ORDINARY},
    {"partial", 0x2202, G_ATOM_CLASS::ORDINARY},
    {"infty", 0x221E, G_ATOM_CLASS::ORDINARY},
    {"degree", 0x00B0, G_ATOM_CLASS::ORDINARY},
    {"langle", 0x27E8, G_ATOM_CLASS::ORDINARY},
    {"rangle", 0x27E9, G_ATOM_CLASS::ORDINARY},
    {"sum", 0x2211, G_ATOM_CLASS::ORDINARY},
    {"int", 0x222B, G_ATOM_CLASS::ORDINARY},
    {"prod", 0x220F, G_ATOM_CLASS::ORDINARY},
    {"prime", 0x2032, G_ATOM_CLASS::ORDINARY},
    {"hbar", 0x210F, G_ATOM_CLASS::ORDINARY},
    {"ell", 0x2113, G_ATOM_CLASS::ORDINARY},
    {"ldots", 0x2026, G_ATOM_CLASS::ORDINARY},
    {"cdots", 0x22EF, G_ATOM_CLASS::ORDINARY},
    {"cdot", 0x22C5, G_ATOM_CLASS::BINARY},
    {"times", 0x00D7, G_ATOM_CLASS::BINARY},
    {"div", 0x00F7, G_ATOM_CLASS::BINARY},
    {"pm", 0x00B1, G_ATOM_CLASS::BINARY},
    {"mp", 0x2213, G_ATOM_CLASS::BINARY},
    {"leq", 0x2264, G_ATOM_CLASS::RELATION},
    {"le", 0x2264, G_ATOM_CLASS::RELATION},
    {"geq", 0x2265, G_ATOM_CLASS::RELATION},
    {"ge", 0x2265, G_ATOM_CLASS::RELATION},
    {"neq", 0x2260, G_ATOM_CLASS::RELATION},
    {"ne", 0x2260, G_ATOM_CLASS::RELATION},
    {"approx", 0x2248, G_ATOM_CLASS::RELATION},
    {"sim", 0x223C, G_ATOM_CLASS::RELATION},
    {"propto", 0x221D, G_ATOM_CLASS::RELATION},
    {"equiv", 0x2261, G_ATOM_CLASS::RELATION},
    {"to", 0x2192, G_ATOM_CLASS::RELATION},
    {"rightarrow", 0x2192, G_ATOM_CLASS::RELATION},
    {"leftarrow", 0x2190, G_ATOM_CLASS::RELATION},
};

// Spaces, in ems.
struct G_SPACE {
    const char* name;
    double ems;
};
constexpr G_SPACE SPACES[] = {{",", 3.0 / 18.0}, {";", 5.0 / 18.0}, {":", 4.0 / 18.0},
                              {" ", 1.0 / 3.0},  {"quad", 1.0},     {"qquad", 2.0}};

// Function names, written upright and followed by a thin space.
constexpr const char* OPERATOR_NAMES[] = {
    "log",  "ln",   "lg",   "exp",    "sin",    "cos",    "tan", "cot", "sec", "csc",
    "sinh", "cosh", "tanh", "arcsin", "arccos", "arctan", "max", "min", "sup", "inf",
    "lim",  "det",  "dim",  "ker",    "deg",    "arg",    "gcd", "Pr"};
constexpr double OPERATOR_SPACE = 3.0 / 18.0;

// Characters a backslash makes literal.
constexpr const char* ESCAPED = "$%#&_{}\\";

// Accents and the glyph drawn over their argument (0: a bar, drawn as a
// rule), at this fraction of the em.
struct G_ACCENT {
    const char* name;
    uint32_t code;
    double scale;
};
constexpr G_ACCENT ACCENTS[] = {
    {"hat", 0x02C6, 1.0}, {"dot", 0x02D9, 1.0}, {"vec", 0x2192, 0.6}, {"bar", 0, 1.0}};

int scaled(int pixels, double factor) {
    return std::max(1, static_cast<int>(std::lround(pixels * factor)));
}

// Moves `b` by (dx right, dy down) and adds it to `into`.
void place(G_TEXT_BOX& into, const G_TEXT_BOX& b, int dx, int dy) {
    for (sketra::G_TEXT_GLYPH g : b.glyphs) {
        g.x += dx;
        g.y += dy;
        into.glyphs.push_back(g);
    }
    for (sketra::G_TEXT_RULE r : b.rules) {
        r.x0 += dx;
        r.x1 += dx;
        r.y0 += dy;
        r.y1 += dy;
        into.rules.push_back(r);
    }
    if (b.ink) {
        const int l = b.left + dx, r = b.right + dx, t = b.top - dy, m = b.bottom - dy;
        if (!into.ink) {
            into.left = l, into.right = r, into.top = t, into.bottom = m;
            into.ink = true;
        } else {
            into.left = std::min(into.left, l);
            into.right = std::max(into.right, r);
            into.top = std::max(into.top, t);
            into.bottom = std::min(into.bottom, m);
        }
    }
    into.width = std::max(into.width, dx + b.width);
}

// Appends `b` at the end of `into`.
void append(G_TEXT_BOX& into, const G_TEXT_BOX& b) { place(into, b, into.width, 0); }

void add_rule(G_TEXT_BOX& into, int x0, int top, int x1, int thickness) {
    if (x1 <= x0) return;
    into.rules.push_back({x0, -top, x1, -top + thickness});
    G_TEXT_BOX ink;
    ink.ink = true;
    ink.left = x0, ink.right = x1, ink.top = top, ink.bottom = top - thickness;
    place(into, ink, 0, 0);
}

void append_space(G_TEXT_BOX& into, int pixels) { into.width += std::max(0, pixels); }

class G_MATH_PARSER {
public:
    explicit G_MATH_PARSER(sketra::G_TEXT_SHAPER shape) : shape_(shape) {}

    // Lays out the math between p and end at an em of `pixels`.
    G_TEXT_BOX list(const char* p, const char* end, int pixels, int level, G_TEXT_STYLE style,
                    bool keep_spaces) {
        G_TEXT_BOX box;
        bool something_before = false;
        while (p < end) {
            if (*p == ' ' && !keep_spaces) {
                ++p;
                continue;
            }
            G_ATOM_CLASS kind = G_ATOM_CLASS::ORDINARY;
            G_TEXT_BOX atom;
            if (*p == '^' || *p == '_') {
                // A script with nothing before it sits on an empty nucleus.
            } else {
                atom = this->atom(p, end, pixels, level, style, keep_spaces, kind);
            }
            scripts(p, end, atom, pixels, level, style);
            if (kind != G_ATOM_CLASS::ORDINARY && level == 0) {
                // A binary operator with nothing before it is a sign.
                const double ems = kind == G_ATOM_CLASS::RELATION ? RELATION_SPACE
                                   : something_before             ? BINARY_SPACE
                                                                  : 0.0;
                const int space = static_cast<int>(std::lround(pixels * ems));
                append_space(box, space);
                append(box, atom);
                append_space(box, space);
            } else {
                append(box, atom);
            }
            something_before = true;
        }
        return box;
    }

    bool has_unknown() const { return unknown_; }
    const std::string& unknown() const { return unknown_name_; }
    bool invalid() const { return invalid_; }

private:
    G_TEXT_BOX shaped(uint32_t code, int pixels, G_TEXT_STYLE style) {
        return shape_(&code, 1, pixels, style);
    }

    G_TEXT_BOX shaped(const std::vector<uint32_t>& codes, int pixels, G_TEXT_STYLE style) {
        return shape_(codes.data(), codes.size(), pixels, style);
    }

    static int script_pixels(int pixels, int level) {
        return level == 0 ? scaled(pixels, SCRIPT_SHRINK)
                          : scaled(pixels, SMALLEST_SCRIPT / SCRIPT_SHRINK);
    }

    // One code point of the source; invalid UTF-8 becomes U+FFFD.
    uint32_t next_code(const char*& p, const char* end) {
        const G_UTF8_CHAR ch = g_utf8_decode(p);
        if (ch.length == 0 || p + ch.length > end) {
            invalid_ = true;
            ++p;
            return REPLACEMENT_CHARACTER;
        }
        p += ch.length;
        return ch.code;
    }

    // A command's name after its backslash: letters, or one other character.
    static std::string command_name(const char*& p, const char* end) {
        const char* start = p;
        if (p < end && std::isalpha(static_cast<unsigned char>(*p))) {
            while (p < end && std::isalpha(static_cast<unsigned char>(*p))) ++p;
        } else if (p < end) {
            ++p;
        }
        return std::string(start, p);
    }

    // The end of the group whose '{' is at p (the matching '}'), or end.
    static const char* group_end(const char* p, const char* end) {
        int depth = 0;
        for (const char* q = p; q < end; ++q) {
            if (*q == '\\' && q + 1 < end) {
                ++q;
                continue;
            }
            if (*q == '{') ++depth;
            if (*q == '}' && --depth == 0) return q;
        }
        return end;
    }

    // An argument: a group, one command or one character.
    G_TEXT_BOX argument(const char*& p, const char* end, int pixels, int level, G_TEXT_STYLE style,
                        bool keep_spaces = false) {
        while (p < end && *p == ' ') ++p;
        if (p >= end) return {};
        if (*p == '{') {
            const char* close = group_end(p, end);
            G_TEXT_BOX b = list(p + 1, close, pixels, level, style, keep_spaces);
            p = close < end ? close + 1 : end;
            return b;
        }
        if (*p == '\\') {
            G_ATOM_CLASS kind;
            return command(p, end, pixels, level, style, kind);
        }
        // One character: x^23 raises the 2 alone.
        uint32_t code = MINUS_SIGN;
        if (*p == '-')
            ++p;
        else
            code = next_code(p, end);
        return shaped(code, pixels, style);
    }

    // One atom: a group, a command, or a run of ordinary characters.
    G_TEXT_BOX atom(const char*& p, const char* end, int pixels, int level, G_TEXT_STYLE style,
                    bool keep_spaces, G_ATOM_CLASS& kind) {
        kind = G_ATOM_CLASS::ORDINARY;
        if (*p == '{') return argument(p, end, pixels, level, style, keep_spaces);
        if (*p == '\\') return command(p, end, pixels, level, style, kind);
        const char c = *p;
        if (c == '+' || c == '-' || c == '*') {
            ++p;
            kind = G_ATOM_CLASS::BINARY;
            return shaped(c == '-' ? MINUS_SIGN : c == '*' ? 0x2217u : 0x2Bu, pixels, style);
        }
        if (c == '=' || c == '<' || c == '>') {
            ++p;
            kind = G_ATOM_CLASS::RELATION;
            return shaped(static_cast<uint32_t>(c), pixels, style);
        }
        // A run of ordinary characters, shaped together so that it kerns.
        std::vector<uint32_t> run;
        while (p < end && std::strchr("{}\\^_+-*=<>", *p) == nullptr &&
               (keep_spaces || *p != ' ')) {
            const char* before = p;
            const uint32_t code = next_code(p, end);
            // A script binds to the last character alone.
            if (p < end && (*p == '^' || *p == '_') && !run.empty()) {
                p = before;
                break;
            }
            run.push_back(code);
        }
        if (run.empty()) {
            // A stray '}' stands for itself.
            run.push_back(next_code(p, end));
        }
        return shaped(run, pixels, style);
    }

    G_TEXT_BOX command(const char*& p, const char* end, int pixels, int level, G_TEXT_STYLE style,
                       G_ATOM_CLASS& kind) {
        const char* start = p;
        ++p;
        const std::string name = command_name(p, end);
        if (name.size() == 1 && std::strchr(ESCAPED, name[0]) != nullptr)
            return shaped(static_cast<uint32_t>(static_cast<unsigned char>(name[0])), pixels,
                          style);
        for (const G_SYMBOL& s : SYMBOLS) {
            if (name == s.name) {
                kind = s.kind;
                return shaped(s.code, pixels, style);
            }
        }
        for (const G_SPACE& s : SPACES) {
            if (name == s.name) {
                G_TEXT_BOX b;
                b.width = static_cast<int>(std::lround(pixels * s.ems));
                return b;
            }
        }
        for (const char* op : OPERATOR_NAMES) {
            if (name == op) {
                G_TEXT_BOX b =
                    shaped(std::vector<uint32_t>(name.begin(), name.end()), pixels, style);
                append_space(b, static_cast<int>(std::lround(pixels * OPERATOR_SPACE)));
                return b;
            }
        }
        if (name == "frac") return fraction(p, end, pixels, level, style);
        if (name == "sqrt") return root(p, end, pixels, level, style);
        if (name == "mathrm") return argument(p, end, pixels, level, G_TEXT_STYLE::REGULAR);
        if (name == "mathbf") return argument(p, end, pixels, level, G_TEXT_STYLE::BOLD);
        if (name == "text") return argument(p, end, pixels, level, style, true);
        for (const G_ACCENT& a : ACCENTS)
            if (name == a.name) return accent(a, p, end, pixels, level, style);
        // Unknown: drawn as it stands.
        if (!unknown_) unknown_name_ = name;
        unknown_ = true;
        std::vector<uint32_t> literal;
        for (const char* q = start; q < p;) literal.push_back(next_code(q, p));
        return shaped(literal, pixels, style);
    }

    // Superscripts and subscripts after a nucleus, in either order.
    void scripts(const char*& p, const char* end, G_TEXT_BOX& nucleus, int pixels, int level,
                 G_TEXT_STYLE style) {
        G_TEXT_BOX sup, sub;
        bool has_sup = false, has_sub = false;
        while (p < end && (*p == '^' || *p == '_')) {
            const bool is_sup = *p == '^';
            ++p;
            G_TEXT_BOX b = argument(p, end, script_pixels(pixels, level), level + 1, style);
            if (is_sup) {
                sup = b;
                has_sup = true;
            } else {
                sub = b;
                has_sub = true;
            }
        }
        if (!has_sup && !has_sub) return;
        const int script = script_pixels(pixels, level);
        const int nucleus_top = nucleus.ink ? nucleus.top : 0;
        const int nucleus_bottom = nucleus.ink ? nucleus.bottom : 0;
        const int x = nucleus.width;
        int width = 0;
        if (has_sup) {
            const int raise = std::max(static_cast<int>(std::lround(pixels * SUPERSCRIPT_RAISE)),
                                       nucleus_top - static_cast<int>(std::lround(script * 0.4)));
            place(nucleus, sup, x, -raise);
            width = std::max(width, sup.width);
        }
        if (has_sub) {
            int drop = std::max(static_cast<int>(std::lround(pixels * SUBSCRIPT_DROP)),
                                -nucleus_bottom + static_cast<int>(std::lround(script * 0.1)));
            if (has_sup) drop = std::max(drop, static_cast<int>(std::lround(pixels * 0.25)));
            place(nucleus, sub, x, drop);
            width = std::max(width, sub.width);
        }
        nucleus.width = x + width + static_cast<int>(std::lround(pixels * SCRIPT_GAP));
    }

    // The height of the math axis above the baseline: the centre of "+".
    int axis(int pixels, G_TEXT_STYLE style) {
        const G_TEXT_BOX plus = shaped(0x2Bu, pixels, style);
        if (!plus.ink) return static_cast<int>(std::lround(pixels * 0.25));
        return (plus.top + plus.bottom) / 2;
    }

    G_TEXT_BOX fraction(const char*& p, const char* end, int pixels, int level,
                        G_TEXT_STYLE style) {
        const int small = script_pixels(pixels, level);
        G_TEXT_BOX num = argument(p, end, small, level + 1, style);
        G_TEXT_BOX den = argument(p, end, small, level + 1, style);
        const int t = scaled(pixels, RULE_THICKNESS);
        const int gap = scaled(pixels, RULE_GAP);
        const int pad = scaled(pixels, FRACTION_PAD);
        const int a = axis(pixels, style);
        const int bar_top = a + t / 2 + (t % 2);
        const int bar_bottom = bar_top - t;
        const int width = std::max(num.width, den.width) + 2 * pad;
        G_TEXT_BOX box;
        // The numerator's ink ends `gap` above the bar, the denominator's
        // starts `gap` below it.
        const int num_raise = bar_top + gap - (num.ink ? num.bottom : 0);
        const int den_drop = (den.ink ? den.top : 0) - bar_bottom + gap;
        place(box, num, (width - num.width) / 2, -num_raise);
        place(box, den, (width - den.width) / 2, den_drop);
        add_rule(box, pad / 2, bar_top, width - pad / 2, t);
        box.width = width;
        return box;
    }

    G_TEXT_BOX root(const char*& p, const char* end, int pixels, int level, G_TEXT_STYLE style) {
        G_TEXT_BOX content = argument(p, end, pixels, level, style);
        const int t = scaled(pixels, RULE_THICKNESS);
        const int gap = scaled(pixels, RULE_GAP);
        const int top = (content.ink ? content.top : pixels / 2) + gap + t;
        const int bottom = std::min(content.ink ? content.bottom : 0, 0);
        // The radical grows with what it holds.
        G_TEXT_BOX sign = shaped(RADICAL_SIGN, pixels, style);
        if (sign.ink && sign.top > sign.bottom) {
            const double wanted = static_cast<double>(top - bottom) / (sign.top - sign.bottom);
            if (wanted > 1.0)
                sign = shaped(RADICAL_SIGN,
                              static_cast<int>(pixels * std::min(wanted, LARGEST_RADICAL)), style);
        }
        G_TEXT_BOX box;
        const int raise = sign.ink ? top - sign.top : 0;
        place(box, sign, 0, -raise);
        const int bar_start = sign.ink ? sign.right - t : sign.width;
        const int content_x = std::max(sign.width, bar_start + gap);
        place(box, content, content_x, 0);
        add_rule(box, bar_start, top, content_x + content.width + gap, t);
        box.width = content_x + content.width + gap;
        return box;
    }

    G_TEXT_BOX accent(const G_ACCENT& a, const char*& p, const char* end, int pixels, int level,
                      G_TEXT_STYLE style) {
        G_TEXT_BOX box = argument(p, end, pixels, level, style);
        const int gap = scaled(pixels, RULE_GAP / 2);
        const int left = box.ink ? box.left : 0;
        const int right = box.ink ? box.right : box.width;
        const int top = box.ink ? box.top : pixels / 2;
        const int width = box.width;
        if (a.code == 0) {
            add_rule(box, left, top + gap + scaled(pixels, RULE_THICKNESS), right,
                     scaled(pixels, RULE_THICKNESS));
        } else {
            const G_TEXT_BOX mark = shaped(a.code, scaled(pixels, a.scale), style);
            if (mark.ink) {
                const int dx = (left + right) / 2 - (mark.left + mark.right) / 2;
                place(box, mark, dx, -(top + gap - mark.bottom));
            }
        }
        box.width = width;
        return box;
    }

    sketra::G_TEXT_SHAPER shape_;
    bool unknown_ = false;
    bool invalid_ = false;
    std::string unknown_name_;
};

// Where the dollars and braces of `text` pair up: the math spans (the
// bytes between each pair of unescaped dollars).
struct G_SPAN {
    const char* begin;
    const char* end;
};

enum class G_PAIRING { PAIRED, LONE_DOLLAR, UNBALANCED_BRACES };

G_PAIRING find_spans(const char* text, std::vector<G_SPAN>& spans) {
    const char* open = nullptr;
    int depth = 0;
    for (const char* q = text; *q != '\0'; ++q) {
        if (*q == '\\' && q[1] != '\0' && (open != nullptr || q[1] == '$')) {
            ++q;
            continue;
        }
        if (*q == '$') {
            if (open == nullptr) {
                open = q + 1;
                depth = 0;
            } else {
                if (depth != 0) return G_PAIRING::UNBALANCED_BRACES;
                spans.push_back({open, q});
                open = nullptr;
            }
        } else if (open != nullptr && *q == '{') {
            ++depth;
        } else if (open != nullptr && *q == '}') {
            if (--depth < 0) return G_PAIRING::UNBALANCED_BRACES;
        }
    }
    return open != nullptr ? G_PAIRING::LONE_DOLLAR : G_PAIRING::PAIRED;
}

// Text outside the dollars: shaped as one run, "\$" read as a dollar.
// Invalid UTF-8 ends it, as it ends text without math.
G_TEXT_BOX plain(const char* begin, const char* end, int pixels, sketra::G_TEXT_SHAPER shape,
                 bool& invalid) {
    std::vector<uint32_t> codes;
    for (const char* q = begin; q < end;) {
        if (*q == '\\' && q + 1 < end && q[1] == '$') {
            codes.push_back('$');
            q += 2;
            continue;
        }
        const G_UTF8_CHAR ch = g_utf8_decode(q);
        if (ch.length == 0 || q + ch.length > end) {
            invalid = true;
            codes.push_back(REPLACEMENT_CHARACTER);
            ++q;
            continue;
        }
        codes.push_back(ch.code);
        q += ch.length;
    }
    return shape(codes.data(), codes.size(), pixels, G_TEXT_STYLE::REGULAR);
}

}  // namespace

bool sketra::math_layout(const char* text, int pixels, G_TEXT_SHAPER shape, G_TEXT_BOX& out) {
    out = G_TEXT_BOX();
    std::vector<G_SPAN> spans;
    const G_PAIRING pairing = find_spans(text, spans);
    if (pairing != G_PAIRING::PAIRED) {
        if (first_report(text)) {
            if (pairing == G_PAIRING::LONE_DOLLAR)
                g_message_f("Math text with an unpaired '$', drawn as it stands: %s\n", text);
            else
                g_message_f("Math text with unbalanced braces, drawn as it stands: %s\n", text);
        }
        return false;
    }
    G_MATH_PARSER parser(shape);
    bool invalid = false;
    const char* from = text;
    for (const G_SPAN& s : spans) {
        append(out, plain(from, s.begin - 1, pixels, shape, invalid));
        append(out, parser.list(s.begin, s.end, pixels, 0, G_TEXT_STYLE::REGULAR, false));
        from = s.end + 1;
    }
    append(out, plain(from, from + std::strlen(from), pixels, shape, invalid));
    if ((parser.has_unknown() || parser.invalid() || invalid) && first_report(text)) {
        if (parser.has_unknown())
            g_message_f("Unknown math command '\\%s', drawn as it stands: %s\n",
                        parser.unknown().c_str(), text);
        else
            g_message_f("Invalid UTF-8 in math text, drawn as U+FFFD: %s\n", text);
    }
    return true;
}
