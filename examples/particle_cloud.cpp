// A particle cloud in 3D drawn with sphere markers: two Gaussian clusters
// and a ring of particles, each marker a shaded ball whose radius is given
// in data units (g_marker_radius), so nearer particles look larger and
// overlapping balls meet at their true depth. The camera circles slowly.
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include "sketra.h"

namespace {

constexpr int CLOUD = 0;  // scale id
constexpr double PI = 3.14159265358979323846;
constexpr double BOX = 3;  // the data box is [-BOX, BOX]³
constexpr int SPHERE = 2;  // marker type
constexpr float PARTICLE_RADIUS = 0.06f;
constexpr double DEGREES_PER_FRAME = 0.4;
constexpr double EYE_DISTANCE = 16;

struct Particle {
    G_VECTOR position;
    G_COLOR color;
};

std::vector<Particle> make_cloud() {
    std::mt19937 generator(7);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, static_cast<float>(2 * PI));
    std::vector<Particle> cloud;
    for (int i = 0; i < 700; ++i)
        cloud.push_back({{-1.2f + 0.5f * gauss(generator), -0.8f + 0.5f * gauss(generator),
                          0.6f + 0.4f * gauss(generator)},
                         {0.9f, 0.3f, 0.2f, 1}});
    for (int i = 0; i < 500; ++i)
        cloud.push_back({{1.3f + 0.35f * gauss(generator), 1.0f + 0.6f * gauss(generator),
                          -0.8f + 0.35f * gauss(generator)},
                         {0.2f, 0.45f, 0.9f, 1}});
    for (int i = 0; i < 400; ++i) {
        float a = angle(generator), r = 2.3f + 0.08f * gauss(generator);
        cloud.push_back({{r * std::cos(a), r * std::sin(a), 0.08f * gauss(generator)},
                         {0.95f, 0.75f, 0.2f, 1}});
    }
    return cloud;
}

void draw_box() {
    const double corners[4][2] = {{-BOX, -BOX}, {BOX, -BOX}, {BOX, BOX}, {-BOX, BOX}};
    for (double z : {-BOX, BOX}) {
        g_move_3D(corners[3][0], corners[3][1], z);
        for (const auto& c : corners) g_plot_3D(c[0], c[1], z);
    }
    for (const auto& c : corners) {
        g_move_3D(c[0], c[1], -BOX);
        g_plot_3D(c[0], c[1], BOX);
    }
}

}  // namespace

int main() {
    g_init("Particle cloud", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    // The data box is its own frame box: one unit is one unit on every axis.
    g_def_scale_3D_fix(CLOUD, -BOX, BOX, -BOX, BOX, -BOX, BOX, 0, 0, 800, 600);
    const std::vector<Particle> cloud = make_cloud();

    for (long frame = 0;; ++frame) {
        double a = (-60 + DEGREES_PER_FRAME * frame) * PI / 180, e = 25 * PI / 180;
        g_vision(CLOUD, EYE_DISTANCE * std::cos(e) * std::cos(a),
                 EYE_DISTANCE * std::cos(e) * std::sin(a), EYE_DISTANCE * std::sin(e), 0, 0, 1, 1);
        g_cls();
        g_sel_scale(CLOUD);
        g_line_color(0.5f, 0.5f, 0.5f, 1);
        g_line_width(1);
        draw_box();

        g_marker_type(SPHERE);
        g_marker_radius(PARTICLE_RADIUS);
        for (const Particle& p : cloud) {
            g_marker_color_s(p.color);
            g_marker_s(p.position);
        }

        g_text_size(18);
        g_text_standard(20, 30, "%zu particles, sphere markers of radius %.2f", cloud.size(),
                        PARTICLE_RADIUS);
        g_finish();
    }
}
