// UTF-8 decoding of text before it is drawn: one character at a time, with
// 1-, 2- and 3-byte sequences, and invalid or cut-short sequences refused.
#include <cctype>
#include <string>
#include <vector>

#include "sketra_test.h"

namespace {

// The bytes reach the decoder through c_str(), so a cut-short sequence is followed by the
// terminating zero byte. In refused rows the code is a filler 0 that the test does not compare.
struct DecodeCase {
    const char* behaviour;
    std::string bytes;
    uint32_t code;
    int length;  // 0: refused
};

// GoogleTest picks this up to print a failing parameter as its behaviour text.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.behaviour; }

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, DecodesTheFirstCharacter) {
    const DecodeCase& c = GetParam();
    G_UTF8_CHAR ch = g_utf8_decode(c.bytes.c_str());
    EXPECT_EQ(ch.length, c.length) << c.behaviour;
    // Length, not code, tells refusal: the bytes c0 80 are accepted with code 0 and length 2.
    if (c.length != 0) {
        EXPECT_EQ(ch.code, c.code) << c.behaviour << ": code 0x" << std::hex << ch.code;
    }
}

// Worked code: e2 88 87 gives (0x2 << 12) + (0x08 << 6) + 0x07 = 0x2207. Only the low six bits of
// a continuation byte count, so c3 29 gives 0xe9 just as c3 a9 does. The literal "\x80" "A" is
// split because a hex escape would otherwise take in the A as another digit.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    ::testing::Values(DecodeCase{"ascii letter is its own code", "A", 0x41, 1},
                      DecodeCase{"ascii stops after one byte", "ab", 0x61, 1},
                      DecodeCase{"highest one-byte code", "\x7f", 0x7f, 1},
                      DecodeCase{"two-byte e acute", "\xc3\xa9", 0xe9, 2},
                      DecodeCase{"lowest two-byte lead", "\xc0\x80", 0x0, 2},
                      DecodeCase{"highest two-byte lead", "\xdf\xbf", 0x7ff, 2},
                      DecodeCase{"three-byte nabla", "\xe2\x88\x87", 0x2207, 3},
                      DecodeCase{"three-byte katakana middle dot", "\xe3\x83\xbb", 0x30fb, 3},
                      DecodeCase{"highest three-byte lead", "\xef\xbf\xbf", 0xffff, 3},
                      DecodeCase{"continuation bits are not checked", "\xc3\x29", 0xe9, 2},
                      DecodeCase{"stray continuation byte is refused",
                                 "\x80"
                                 "A",
                                 0, 0},
                      DecodeCase{"highest continuation byte as lead is refused", "\xbf", 0, 0},
                      DecodeCase{"four-byte emoji is refused", "\xf0\x9f\x98\x80", 0, 0},
                      DecodeCase{"byte 0xff is refused", "\xff", 0, 0},
                      DecodeCase{"two-byte sequence cut by the end is refused", "\xc3", 0, 0},
                      DecodeCase{"three-byte sequence cut after its lead is refused", "\xe2", 0, 0},
                      DecodeCase{"three-byte sequence cut after two bytes is refused", "\xe2\x88",
                                 0, 0}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores and must be unique, so two
        // behaviours must not differ in punctuation alone. The cast keeps a negative char out of
        // isalnum, where it would be undefined.
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Decodes a whole text the way text drawing walks it.
std::vector<uint32_t> decode_all(const std::string& text, bool* refused) {
    std::vector<uint32_t> codes;
    *refused = false;
    const char* next = text.c_str();
    // Each step advances by the bytes just decoded. A refused character has length 0, so without
    // the break the loop would never end; codes decoded before it are kept.
    while (*next != '\0') {
        G_UTF8_CHAR ch = g_utf8_decode(next);
        if (ch.length == 0) {
            *refused = true;
            break;
        }
        codes.push_back(ch.code);
        next += ch.length;
    }
    return codes;
}

TEST(Utf8Text, EquationLinesDecodeIntoTwentyOneCharacters) {
    const struct {
        const char* utf8;
        std::u32string expected;
    } lines[] = {
        {"u_t = Du∇・∇u + f(u,v)", U"u_t = Du\u2207\u30fb\u2207u + f(u,v)"},
        {"v_t = Dv∇・∇v + g(u,v)", U"v_t = Dv\u2207\u30fb\u2207v + g(u,v)"},
    };
    for (const auto& line : lines) {
        bool refused = false;
        std::vector<uint32_t> codes = decode_all(line.utf8, &refused);
        EXPECT_FALSE(refused) << line.utf8;
        // Stops the test here on a wrong count, so the fixed indexes below stay in range. "u_t =
        // Du" fills indexes 0 to 7, which puts the three symbols at 8, 9 and 10.
        ASSERT_EQ(codes.size(), 21u) << line.utf8;
        EXPECT_EQ(codes[8], 0x2207u) << line.utf8;
        EXPECT_EQ(codes[9], 0x30fbu) << line.utf8;
        EXPECT_EQ(codes[10], 0x2207u) << line.utf8;
        for (size_t i = 0; i < codes.size(); ++i)
            EXPECT_EQ(codes[i], static_cast<uint32_t>(line.expected[i]))
                << line.utf8 << ": character " << i;
    }
}

TEST(Utf8Text, DecodingStopsAtTheFirstInvalidLeadByte) {
    bool refused = false;
    // The literal is split so that c and d are not read as digits of the \x80 escape.
    std::vector<uint32_t> codes = decode_all(
        "ab\xf0\x9f\x98\x80"
        "cd",
        &refused);
    EXPECT_TRUE(refused);
    EXPECT_EQ(codes, (std::vector<uint32_t>{'a', 'b'}));
}

}  // namespace
