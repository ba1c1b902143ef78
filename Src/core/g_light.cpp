// g_light: the three directional lights of the lighting program.
//
// Owns `lights` (unit direction in eye space and power of each light) and
// `is_lights_enabled`. Defining or disabling a light rebuilds the "Lights"
// uniform block image, with the enabled lights packed to the front in id
// order, and uploads it through g_shader_program (g_use_program,
// g_update_uniform). Lights belong to no scale: scale selection never
// touches them. Start-up (g_init) switches light 0 on as a headlight.
#include "sketra_internal.h"

#include <cmath>
#include <cstdio>

namespace sketra {
G_LIGHT lights[G_LIGHT_COUNT];
bool is_lights_enabled[G_LIGHT_COUNT];
}  // namespace sketra

using namespace sketra;

namespace {

constexpr float DEFAULT_LIGHT_POWER = 1.0f;

// Ids outside 0..2 are ignored without a word; read as unsigned, negative
// ids fall out of range too.
bool is_light_id(int id) {
    return static_cast<unsigned>(id) < static_cast<unsigned>(G_LIGHT_COUNT);
}

void report_invalid_direction() {
    g_message(
        "g_init_light: the light direction must be a finite, non-zero vector; "
        "the light is left unchanged");
}

}  // namespace

void g_init_light_core(int id, float x, float y, float z, float power) {
    if (!is_light_id(id)) return;
    // A zero or non-finite direction cannot be normalised and would send
    // NaNs to every lit pixel, so it leaves the light as it was.
    const float s = 1.0f / std::sqrt(x * x + y * y + z * z);
    if (!std::isfinite(s) || s == 0.0f || !std::isfinite(x * s) || !std::isfinite(y * s) ||
        !std::isfinite(z * s)) {
        report_invalid_direction();
        return;
    }
    is_lights_enabled[id] = true;
    lights[id].direction = {x * s, y * s, z * s};
    lights[id].power = power;
    update_lights();
}

void g_init_light(int id, float x, float y, float z) {
    g_init_light_core(id, x, y, z, DEFAULT_LIGHT_POWER);
}

// The light's direction and power stay stored; only redefining it brings it
// back.
void g_disable_light(int id) {
    if (!is_light_id(id)) return;
    is_lights_enabled[id] = false;
    update_lights();
}

// The lighting program always evaluates slot 0, so the slots without a
// light are sent as zeros: with every light off, lit surfaces are black.
G_LIGHTS_BLOCK sketra::enabled_lights() {
    G_LIGHTS_BLOCK image{};
    image.num_lights = 0;
    for (int i = 0; i < G_LIGHT_COUNT; ++i) {
        if (is_lights_enabled[i]) image.lights[image.num_lights++] = lights[i];
    }
    return image;
}

void sketra::update_lights() {
    const G_LIGHTS_BLOCK image = enabled_lights();
    g_use_program(g_lighting_program);
    g_update_uniform(G_LIGHTS_BINDING, sizeof(G_LIGHTS_BLOCK), &image);
    if (frame_stream_listened) stream_lights(image);
}
