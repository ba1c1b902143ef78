// The fuzz targets. Each body takes any bytes and drives one family of
// library calls with them; LLVMFuzzerTestOneInput (fuzz_main.cpp) is a thin
// wrapper around one body, and test_fuzz_regressions.cpp feeds the saved
// inputs of tests/fuzz/regressions/<target>/ through the same bodies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sketra_fuzz {

using Body = int (*)(const uint8_t* data, size_t size);

// Formatted text of any bytes: UTF-8 decoding and glyph drawing on a real
// context, at any size and position, in window units or through a scale.
int text(const uint8_t* data, size_t size);
// The transparent buffer's quicksort and merge, directly and through stored
// triangles with any keys, run lengths and scales.
int triangle_sort(const uint8_t* data, size_t size);
// Key and mouse-button events of any scancode, keycode, button and state,
// through the event pump and the recorders.
int input_events(const uint8_t* data, size_t size);
// 2D and 3D scale definitions, camera moves, selection and clipping with
// any doubles.
int scales(const uint8_t* data, size_t size);
// Histogram bins and counts of any values, bin numbers and ranges.
int histogram(const uint8_t* data, size_t size);
// Vector figures of primitives at any coordinates, widths and sizes.
int svg_numbers(const uint8_t* data, size_t size);
// Contour segment counts of any field sizes, rectangles, levels and room.
int contour_count(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // also the folder of its saved inputs
    Body body;
};
constexpr Target TARGETS[] = {
    {"text", text},
    {"triangle_sort", triangle_sort},
    {"input_events", input_events},
    {"scales", scales},
    {"histogram", histogram},
    {"svg_numbers", svg_numbers},
    {"contour_count", contour_count},
};

// Provided by whoever runs the bodies (the fuzzer's main or the regression
// test): starts the library once in this process, with a real window and
// OpenGL context and the default font found under HOME.
void start_library();
// Provided likewise: a broken property. The fuzzer aborts (a crash input is
// saved); the regression test records a failure.
void report_failure(const char* target, const char* what);

}  // namespace sketra_fuzz
