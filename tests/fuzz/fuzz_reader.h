// Reads typed values from a fuzz input, front to back. Past the end every
// value reads as zero, so a body never needs to check the remaining length.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace sketra_fuzz {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    size_t remaining() const { return size_ - pos_; }

    uint8_t byte() { return next<uint8_t>(); }
    int32_t i32() { return next<int32_t>(); }
    uint32_t u32() { return next<uint32_t>(); }
    float f32() { return next<float>(); }
    double f64() { return next<double>(); }
    // A number in [0, count): one byte, for small choices.
    int pick(int count) { return count > 0 ? byte() % count : 0; }

    // Up to `max` bytes, or the rest of the input when max is 0.
    std::string bytes(size_t max = 0) {
        size_t n = remaining();
        if (max != 0 && n > max) n = max;
        std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }

    // Mostly numbers a caller might pass, often the extremes of the doubles
    // (infinities, NaN, the largest, the subnormals), sometimes any bits.
    double extreme_double() {
        static constexpr double SPECIALS[] = {
            0.0,      -0.0,     1.0,       -1.0,   0.5,   1e-320,       -1e-320,
            5e-324,   1e-300,   1e300,     -1e300, 1e308, -1e308,       1.7e308,
            -1.7e308, 3.4e38,   1e30,      -1e30,  1e15,  2147483647.0, -2147483648.0,
            1e10,     HUGE_VAL, -HUGE_VAL, NAN};
        switch (pick(4)) {
            case 0: return f64();
            case 1: return static_cast<int8_t>(byte());
            case 2: return SPECIALS[pick(sizeof SPECIALS / sizeof SPECIALS[0])];
            default: return static_cast<double>(static_cast<int8_t>(byte())) * 0.25;
        }
    }

private:
    // The next sizeof(T) bytes as a T; bytes past the end read as zero.
    template <typename T>
    T next() {
        T value{};
        const size_t available = remaining() < sizeof value ? remaining() : sizeof value;
        if (available > 0) std::memcpy(&value, data_ + pos_, available);
        pos_ += available;
        return value;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace sketra_fuzz
