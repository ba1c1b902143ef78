// Edges smoothed by coverage (g_smooth_edges), each figure beside the same
// figure with whole pixels or beside matplotlib:
//  - a 1,000,000-point line with axes, smoothed against not (target 1.15);
//  - a 100,000-point dashed line of width 3, smoothed against not (1.5);
//  - a scatter of 1,000,000 discs 3 window units wide with axes, smoothed,
//    against matplotlib drawing the same figure (800 x 600 pixels, discs
//    3 pixels wide without edges, Agg, Figure.canvas.draw timed inside
//    /usr/bin/python3; its start and imports are not counted), target 0.5,
//    and against the same scatter with whole pixels.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "sketra_internal.h"
#include "suites.h"

namespace bench {
namespace {

// Scale slot shared by the line, the dashed line and the scatter: define_plot redefines it for
// each data set, and the frame functions select it.
constexpr int PLOT = 0;
constexpr int LINE_POINTS = 1000000;
constexpr int DASHED_POINTS = 100000;
constexpr int SCATTER_POINTS = 1000000;
constexpr float SCATTER_SIZE = 3.0f;
constexpr float DASHED_WIDTH = 3.0f;
constexpr int FRAMES = 3;  // frames per sample

struct Data {
    std::vector<double> x, y;
};

// The fixed seed gives the same walk on every run, so the smoothed and unsmoothed sides draw
// identical data. x runs evenly from 0 to 10: with n = 1,000,000 the last one is 10.0 * 999,999 /
// 999,999 = 10. n must be at least 2, or the division is 0 / 0.
Data random_walk(int n) {
    std::mt19937 random(1234);
    std::normal_distribution<double> step(0.0, 1.0);
    Data d;
    d.x.resize(n);
    d.y.resize(n);
    double walk = 0.0;
    for (int i = 0; i < n; ++i) {
        walk += step(random);
        d.x[i] = 10.0 * i / (n - 1);
        d.y[i] = walk;
    }
    return d;
}

// Uniform points in the unit square, as matplotlib's script makes them.
Data uniform_cloud(int n) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Data d;
    d.x.resize(n);
    d.y.resize(n);
    for (int i = 0; i < n; ++i) {
        d.x[i] = u(random);
        d.y[i] = u(random);
    }
    return d;
}

// Fits the scale to the data, which must hold at least one point. The last x tells the two kinds
// apart: a walk ends at 10 and gets the range 0 to 10, while a cloud stays below 1 and gets 0 to
// 1.
void define_plot(const Data& d) {
    double lo = d.y[0], hi = d.y[0];
    for (double v : d.y) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    g_def_scale_2D(PLOT, 0, d.x.back() > 1.0 ? 10 : 1, lo, hi, 80, 40, 680, 500);
}

// Draws the axes in black at width 1, whatever the data was drawn with. glFinish blocks until the
// GL has done the work, so the time taken includes the drawing and not just the queueing of
// commands.
void end_frame() {
    g_line_color(0, 0, 0, 1);
    g_line_width(1);
    g_axes_2D("x", "y");
    g_finish();
    glFinish();
}

// Smoothing, colour and width are set anew for every frame, because end_frame leaves black behind
// and the other side of the comparison leaves the opposite smoothing.
void line_frame(const Data& d, bool smooth) {
    g_smooth_edges(smooth ? 1 : 0);
    g_cls();
    g_sel_scale(PLOT);
    g_line_color(0.1f, 0.3f, 0.8f, 1);
    g_line_width(1);
    g_lines_2D(nullptr, d.x.data(), d.y.data(), static_cast<int>(d.x.size()));
    end_frame();
}

// The first frame is drawn outside the timing, so what the change of smoothing or a first use
// costs stays out of the sample. Dividing by FRAMES and scaling by 1e3 gives milliseconds per
// frame.
Sample line_frames(const Data& d, bool smooth) {
    line_frame(d, smooth);
    return time_units(FRAMES, 1e3, [&d, smooth] {
        for (int i = 0; i < FRAMES; ++i) line_frame(d, smooth);
    });
}

// Counts segments, not points: 100,000 points make 99,999 segments. There is no clearing and no
// axes here, so the figure is the cost of the line alone, in nanoseconds per segment.
Sample dashed_line(const Data& d, bool smooth) {
    return time_units(static_cast<double>(d.x.size() - 1), 1e9, [&d, smooth] {
        g_smooth_edges(smooth ? 1 : 0);
        g_sel_scale(PLOT);
        g_line_color(0.1f, 0.3f, 0.8f, 1);
        g_line_width(DASHED_WIDTH);
        g_line_type(2);
        g_lines_2D(nullptr, d.x.data(), d.y.data(), static_cast<int>(d.x.size()));
        // Sends the vertices still held in the library's buffer to the GL. This path never calls
        // g_finish, so without the flush part of the line could fall outside the timed section.
        g_vertex_buffer_flush();
        glFinish();
        // Back to the solid type, since line_frame and end_frame do not set a line type and would
        // inherit this one.
        g_line_type(0);
    });
}

void scatter_frame(const Data& d, bool smooth) {
    g_smooth_edges(smooth ? 1 : 0);
    g_cls();
    g_sel_scale(PLOT);
    g_marker_type(G_MARKER_DISC);
    g_marker_size(SCATTER_SIZE);
    g_marker_color(0.8f, 0.2f, 0.1f, 1);
    g_scatter_2D(nullptr, d.x.data(), d.y.data(), static_cast<int>(d.x.size()));
    end_frame();
}

Sample scatter_frames(const Data& d, bool smooth) {
    scatter_frame(d, smooth);
    return time_units(FRAMES, 1e3, [&d, smooth] {
        for (int i = 0; i < FRAMES; ++i) scatter_frame(d, smooth);
    });
}

// matplotlib's milliseconds per draw of the scatter figure, the median of
// three draws after one; 0 when python or matplotlib fails.
double matplotlib_scatter_ms(int n) {
    // The script's marker size s is an area in square points: 3 pixels at 100 dpi are 3 * 72 / 100
    // = 2.16 points, so s is about 4.67.
    const char* script =
        "import sys, time\n"
        "import numpy as np\n"
        "import matplotlib\n"
        "matplotlib.use('Agg')\n"
        "import matplotlib.pyplot as plt\n"
        "n = int(sys.argv[1])\n"
        "rng = np.random.default_rng(1234)\n"
        "x = rng.random(n); y = rng.random(n)\n"
        "fig = plt.figure(figsize=(8, 6), dpi=100)\n"
        "ax = fig.add_axes([0.1, 0.1, 0.85, 0.83])\n"
        "ax.scatter(x, y, s=(3 * 72 / 100) ** 2, linewidths=0)\n"
        "ax.set_xlabel('x'); ax.set_ylabel('y')\n"
        "fig.canvas.draw()\n"
        "t = []\n"
        "for i in range(3):\n"
        "    s = time.perf_counter(); fig.canvas.draw(); t.append(time.perf_counter() - s)\n"
        "print(sorted(t)[1] * 1e3)\n";
    // A writable array, because mkstemp replaces the six X characters in place with the name it
    // created.
    char path[] = "/tmp/sketra_bench_mpl_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0.0;
    FILE* file = fdopen(fd, "w");
    std::fputs(script, file);
    std::fclose(file);
    const std::string command = "/usr/bin/python3 " + std::string(path) + " " + std::to_string(n);
    FILE* pipe = popen(command.c_str(), "r");
    double ms = 0.0;
    if (pipe != nullptr) {
        // A script that stops early prints no number, so the read fails and the result stays 0.
        if (std::fscanf(pipe, "%lf", &ms) != 1) ms = 0.0;
        pclose(pipe);
    }
    // The script can go only now: pclose has waited for python to end.
    std::remove(path);
    return ms;
}

}  // namespace

std::vector<Result> smooth_suite(int rounds) {
    g_init("smooth bench", 800, 600);
    g_text_color(0, 0, 0, 1);
    g_text_size(14);
    std::vector<Result> results;
    // Defines the plot and measures at once, one data set at a time. All sets share one scale, so
    // collecting the rows and measuring them together at the end would draw the earlier sets with
    // the last set's range.
    auto run = [&results, rounds](const Data& d, std::vector<Row> rows) {
        define_plot(d);
        std::vector<Result> r = measure(rows, rounds);
        results.insert(results.end(), r.begin(), r.end());
    };
    const Data line = random_walk(LINE_POINTS);
    run(line, {{"line, 1,000,000 points, with axes: smoothed", "ms/frame",
                [&line] { return line_frames(line, true); },
                [&line] { return line_frames(line, false); }, 1.15, "the same, whole pixels"}});
    const Data dashed = random_walk(DASHED_POINTS);
    run(dashed,
        {{"dashed line, width 3, 100,000 points: smoothed", "ns/segment",
          [&dashed] { return dashed_line(dashed, true); },
          [&dashed] { return dashed_line(dashed, false); }, 1.5, "the same, whole pixels"}});
    const Data cloud = uniform_cloud(SCATTER_POINTS);
    // Both rows time the same smoothed scatter but differ in what stands beside it. A target of
    // 0.0 in the second row means that it is shown without a limit.
    run(cloud,
        {{"scatter, 1,000,000 discs of 3 units, with axes: smoothed", "ms/frame",
          [&cloud] { return scatter_frames(cloud, true); },
          [] {
              Sample s;
              // The script already reports milliseconds per draw, the unit of this row, so the
              // value is stored directly instead of going through time_units.
              s.value = matplotlib_scatter_ms(SCATTER_POINTS);
              return s;
          },
          0.5, "matplotlib (Agg) drawing the same figure"},
         {"scatter, 1,000,000 discs of 3 units, with axes: smoothed", "ms/frame",
          [&cloud] { return scatter_frames(cloud, true); },
          [&cloud] { return scatter_frames(cloud, false); }, 0.0, "the same, whole pixels"}});
    g_smooth_edges(0);
    return results;
}

}  // namespace bench
