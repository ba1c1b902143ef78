// The Morfen Simulator's image view (--view image) run as a child: its
// pictures against the triangle view of the same seed and against the
// colours of the initial field, and a large grid drawn the same way.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "capture_files.h"
#include "morfen_model.h"

using namespace sketra_test;

namespace {

constexpr const char* SIMULATOR = MORFEN_SIMULATOR_PATH;
constexpr unsigned DEFAULT_SEED = 19830413;
// The simulator's window and plot rectangle in window units; the plot shows
// -50..50 both ways, y up.
constexpr double WINDOW_WIDTH = 800.0;
constexpr double PLOT_LEFT = 20.0, PLOT_TOP = 20.0, PLOT_SIZE = 560.0;
// The smallest grid the simulator takes: cells 70 window units wide.
constexpr int SMALL = 8;
// A pixel lies up to half a pixel off the point it stands for; across a
// cell of 70 pixels a step of the whole ramp five times over moves the
// smoothed colour by about 9 levels there.
constexpr int TOLERANCE = 12;

CommandResult run_simulator(std::vector<std::string> args) {
    args.insert(args.begin(), SIMULATOR);
    return run_command(args);
}

// The pixel of a picture under the plot point (x, y).
Rgba plot_pixel(const Picture& p, double x, double y) {
    const double s = p.width / WINDOW_WIDTH;
    const double wx = PLOT_LEFT + (x + 50.0) / 100.0 * PLOT_SIZE;
    const double wy = PLOT_TOP + (50.0 - y) / 100.0 * PLOT_SIZE;
    return p.at(static_cast<int>(std::floor(wx * s)), static_cast<int>(std::floor(wy * s)));
}

std::string text(const Rgba& c) {
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return out.str();
}

bool close(const Rgba& x, const Rgba& y) {
    return std::abs(x.r - y.r) <= TOLERANCE && std::abs(x.g - y.g) <= TOLERANCE &&
           std::abs(x.b - y.b) <= TOLERANCE;
}

// The blue-to-red ramp over -0.2..0.2, worked out here in 8-bit levels:
// -0.2 and below (0, 0, 255), 0 (128, 0, 128), 0.2 and above (255, 0, 0).
Rgba ramp(double u) {
    double t = (u + 0.2) / 0.4;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const int red = static_cast<int>(std::lround(255 * t));
    return {red, 0, 255 - red, 255};
}

struct Views {
    Picture triangles, image;
};

// Both views of the first frame of a grid of SMALL cells.
Views small_views(const ScratchFolder& folder) {
    Views views;
    for (const char* view : {"triangles", "image"}) {
        const std::string pattern = folder.file(std::string(view) + "_%d.png");
        const CommandResult r = run_simulator({"--view", view, "--headless", "--frames", "2",
                                               "--size", std::to_string(SMALL), "--png", pattern});
        EXPECT_EQ(r.status, 0) << "--view " << view;
        char first[512];
        std::snprintf(first, sizeof first, pattern.c_str(), 0);
        EXPECT_TRUE(file_exists(folder.file(std::string(view) + "_1.png"))) << view;
        (view[0] == 't' ? views.triangles : views.image) = read_png(first);
    }
    return views;
}

}  // namespace

// Where two cells meet, the triangle view shows the mean of the two (both
// triangles over the edge take it) and the smoothed image the value halfway
// between their centres: the same colour.
TEST(SimulatorImageView, MatchesTheTrianglesAtTheEdgesBetweenCells) {
    ScratchFolder folder;
    const Views v = small_views(folder);
    ASSERT_EQ(v.triangles.error, "");
    ASSERT_EQ(v.image.error, "");
    const double pitch = 100.0 / SMALL;
    const double first = -50.0 + pitch / 2;
    int compared = 0;
    for (int i = 0; i < SMALL; ++i) {
        for (int j = 0; j < SMALL; ++j) {
            const double x = first + i * pitch, y = first + j * pitch;
            const double points[2][2] = {{x + pitch / 2, y}, {x, y + pitch / 2}};
            for (const auto& p : points) {
                if (p[0] > 50 - pitch / 4 || p[1] > 50 - pitch / 4) continue;  // the plot's edge
                const Rgba t = plot_pixel(v.triangles, p[0], p[1]);
                const Rgba m = plot_pixel(v.image, p[0], p[1]);
                EXPECT_TRUE(close(t, m)) << "at (" << p[0] << ", " << p[1] << "): triangles "
                                         << text(t) << ", image " << text(m);
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 2 * SMALL * (SMALL - 1));
}

// At a cell's centre the smoothed image is the cell's own colour: the
// initial field of the seed, ghost cells included, on the ramp.
TEST(SimulatorImageView, ShowsEachCellsColourAtItsCentre) {
    ScratchFolder folder;
    const Views v = small_views(folder);
    ASSERT_EQ(v.image.error, "");
    const int grid = SMALL + 2;
    std::vector<double> u(morfen::field_cells(SMALL)), w(u.size());
    morfen::initialise(SMALL, DEFAULT_SEED, u.data(), w.data());
    const double pitch = 100.0 / SMALL;
    const double first = -50.0 + pitch / 2;
    for (int i = 0; i < SMALL; ++i) {
        for (int j = 0; j < SMALL; ++j) {
            const double x = first + i * pitch, y = first + j * pitch;
            const Rgba want = ramp(u[i * grid + j]);
            const Rgba got = plot_pixel(v.image, x, y);
            EXPECT_TRUE(close(want, got))
                << "cell (" << i << ", " << j << ") u = " << u[i * grid + j] << ": want "
                << text(want) << ", image " << text(got);
        }
    }
}

// A million-cell grid runs in the image view and fills the plot with ramp
// colours (green 0, red and blue adding up to 255).
TEST(SimulatorImageView, DrawsALargeGrid) {
    ScratchFolder folder;
    const std::string pattern = folder.file("large_%d.png");
    const CommandResult r =
        run_simulator({"--view", "image", "--headless", "--size", "1000", "--steps-per-frame", "1",
                       "--frames", "2", "--png", pattern});
    ASSERT_EQ(r.status, 0);
    const Picture p = read_png(folder.file("large_1.png"));
    ASSERT_EQ(p.error, "");
    int reds = 0, blues = 0;
    for (int k = 1; k < 20; ++k) {
        for (int l = 1; l < 20; ++l) {
            const Rgba c = plot_pixel(p, -50 + 5 * k + 0.013, -50 + 5 * l + 0.017);
            EXPECT_LE(c.g, 2) << text(c);
            EXPECT_NEAR(c.r + c.b, 255, 3) << text(c);
            reds += c.r > 128;
            blues += c.b > 128;
        }
    }
    EXPECT_GT(reds, 0) << "a random field shows both ends of the ramp";
    EXPECT_GT(blues, 0) << "a random field shows both ends of the ramp";
}
