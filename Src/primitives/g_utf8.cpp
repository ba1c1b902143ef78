// g_utf8: UTF-8 decoding for text.
//
// Owns no state. Offers g_utf8_decode, which reads one character as the
// text calls have always read it (two- and three-byte sequences, the
// continuation bytes taken as they come), for g_text's drawing and
// measuring and g_math_text's parser alike. Calls nothing.
#include "sketra_internal.h"

G_UTF8_CHAR g_utf8_decode(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned b0 = bytes[0];
    if (b0 < 0x80) return {b0, 1};
    // Continuation bytes are not checked, except that a NUL ends the text:
    // a sequence cut short is never read past its terminator.
    if (b0 >= 0xC0 && b0 <= 0xDF) {
        if (bytes[1] == 0) return {0, 0};
        return {(b0 & 0x1Fu) << 6 | (bytes[1] & 0x3Fu), 2};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (bytes[1] == 0 || bytes[2] == 0) return {0, 0};
        return {(b0 & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu), 3};
    }
    return {0, 0};
}
