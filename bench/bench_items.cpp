// Plot items over arrays: a long line drawn with g_lines_2D in a frame with
// axes (1,000,000 and 10,000,000 points), the same frame through the pen
// (one g_plot_2D per point), a dashed line (drawn whole) and scatter
// against their per-point calls.
//
// The 1,000,000-point line is measured against matplotlib drawing the same
// figure (800 x 600 pixels, one line of width 1 with axes, Agg,
// Figure.canvas.draw timed inside /usr/bin/python3, which each round starts
// afresh; its start and imports are not counted), target a tenth of it.
// The long lines' other floor is the raw-GL floor drawing every point: the
// same frame (clear, axes, swap) with every segment written as 48-byte
// vertices into a raw batch and drawn with the library's line program. The
// 10,000,000-point row names matplotlib's time, measured once per run.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "gl_floor.h"
#include "suites.h"

namespace bench {
namespace {

constexpr int PLOT = 0;
constexpr int MILLION = 1000000;
constexpr int TEN_MILLION = 10000000;
constexpr int SCATTER_POINTS = 1000000;
constexpr float SCATTER_SIZE = 3.0f;
constexpr int DASHED_POINTS = 100000;
constexpr int ITEM_FRAMES = 5;  // frames per sample of a decimated line

struct Data {
    std::vector<double> x, y;
};

// A random walk over x in [0, 10].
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

// Scale y over the walk's extent.
void define_plot(const Data& d) {
    double lo = d.y[0], hi = d.y[0];
    for (double v : d.y) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    g_def_scale_2D(PLOT, 0, 10, lo, hi, 80, 40, 680, 500);
}

void begin_frame() {
    g_cls();
    g_sel_scale(PLOT);
    g_line_color(0.1f, 0.3f, 0.8f, 1);
    g_line_width(1);
}

void end_frame() {
    g_line_color(0, 0, 0, 1);
    g_axes_2D("x", "y");
    g_finish();
    glFinish();
}

void one_item_frame(const Data& d) {
    begin_frame();
    g_lines_2D(nullptr, d.x.data(), d.y.data(), static_cast<int>(d.x.size()));
    end_frame();
}

// Frames after one untimed frame, as an application draws them one after
// another (and as matplotlib's draws are timed after one untimed draw).
Sample item_frame(const Data& d) {
    one_item_frame(d);
    return time_units(ITEM_FRAMES, 1e3, [&d] {
        for (int i = 0; i < ITEM_FRAMES; ++i) one_item_frame(d);
    });
}

Sample pen_frame(const Data& d) {
    return time_units(1, 1e3, [&d] {
        begin_frame();
        g_move_2D(d.x[0], d.y[0]);
        for (size_t i = 1; i < d.x.size(); ++i) g_plot_2D(d.x[i], d.y[i]);
        end_frame();
    });
}

// Every segment written into a raw batch and drawn with the line program.
Sample floor_frame(const Data& d, RawBatch& batch) {
    return time_units(1, 1e3, [&d, &batch] {
        begin_frame();
        g_vertex_buffer_flush();
        batch.begin(g_line_program, g_line_stipple_location, g_current_line_stipple);
        G_VERTEX v = {};
        v.position.z = 1.0f;
        v.size = g_current_line_size;
        v.color = g_current_line_color;
        for (size_t i = 0; i + 1 < d.x.size(); ++i) {
            G_VERTEX* out = batch.reserve(2);
            out[0] = out[1] = v;
            out[0].position.x = static_cast<float>(d.x[i]);
            out[0].position.y = static_cast<float>(d.y[i]);
            out[1].position.x = static_cast<float>(d.x[i + 1]);
            out[1].position.y = static_cast<float>(d.y[i + 1]);
        }
        batch.draw();
        end_frame();
    });
}

// A dashed line is never decimated: the array call against one g_plot_2D
// per point, both drawing every segment.
Sample dashed_line(const Data& d, bool whole) {
    return time_units(static_cast<double>(d.x.size() - 1), 1e9, [&d, whole] {
        g_sel_scale(PLOT);
        g_line_color(0.1f, 0.3f, 0.8f, 1);
        g_line_width(1);
        g_line_type(2);
        if (whole) {
            g_lines_2D(nullptr, d.x.data(), d.y.data(), static_cast<int>(d.x.size()));
        } else {
            g_move_2D(d.x[0], d.y[0]);
            for (size_t i = 1; i < d.x.size(); ++i) g_plot_2D(d.x[i], d.y[i]);
        }
        g_vertex_buffer_flush();
        glFinish();
        g_line_type(0);
    });
}

Sample scatter_frame(const Data& d, bool whole) {
    return time_units(static_cast<double>(d.x.size()), 1e9, [&d, whole] {
        g_sel_scale(PLOT);
        g_marker_size(SCATTER_SIZE);
        g_marker_color(0.8f, 0.2f, 0.1f, 1);
        if (whole) {
            g_scatter_2D(nullptr, d.x.data(), d.y.data(), static_cast<int>(d.x.size()));
        } else {
            for (size_t i = 0; i < d.x.size(); ++i) g_marker_2D(d.x[i], d.y[i]);
        }
        g_vertex_buffer_flush();
        glFinish();
    });
}

// matplotlib's milliseconds per draw of the same figure with `n` points,
// the median of three draws after one; 0 when python or matplotlib fails.
double matplotlib_ms(int n) {
    const char* script =
        "import sys, time\n"
        "import numpy as np\n"
        "import matplotlib\n"
        "matplotlib.use('Agg')\n"
        "import matplotlib.pyplot as plt\n"
        "n = int(sys.argv[1])\n"
        "rng = np.random.default_rng(1234)\n"
        "x = np.linspace(0, 10, n)\n"
        "y = np.cumsum(rng.standard_normal(n))\n"
        "fig = plt.figure(figsize=(8, 6), dpi=100)\n"
        "ax = fig.add_axes([0.1, 0.1, 0.85, 0.83])\n"
        "ax.plot(x, y, lw=1)\n"
        "ax.set_xlabel('x'); ax.set_ylabel('y')\n"
        "fig.canvas.draw()\n"
        "t = []\n"
        "for i in range(3):\n"
        "    s = time.perf_counter(); fig.canvas.draw(); t.append(time.perf_counter() - s)\n"
        "print(sorted(t)[1] * 1e3)\n";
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
        if (std::fscanf(pipe, "%lf", &ms) != 1) ms = 0.0;
        pclose(pipe);
    }
    std::remove(path);
    return ms;
}

Sample matplotlib_frame(int n) {
    Sample s;
    s.value = matplotlib_ms(n);
    return s;
}

std::string ms_text(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

}  // namespace

std::vector<Result> items_suite(int rounds) {
    const double mpl_10m = matplotlib_ms(TEN_MILLION);
    g_init("items bench", 800, 600);
    g_text_color(0, 0, 0, 1);
    g_text_size(14);
    static RawBatch lines(G_LINES_CAPACITY, GL_LINES);
    const Data million = random_walk(MILLION);
    const Data ten_million = random_walk(TEN_MILLION);
    const Data scatter = random_walk(SCATTER_POINTS);
    const std::string floor_name = "raw GL drawing every segment, same frame";
    std::vector<Result> results;
    // Each row set runs with its own scale range.
    auto run = [&results, rounds](const Data& d, std::vector<Row> rows) {
        define_plot(d);
        std::vector<Result> r = measure(rows, rounds);
        results.insert(results.end(), r.begin(), r.end());
    };
    run(million,
        {{"line, 1,000,000 points, with axes: g_lines_2D against matplotlib", "ms/frame",
          [&million] { return item_frame(million); }, [] { return matplotlib_frame(MILLION); }, 0.1,
          "matplotlib (Agg) drawing the same figure"},
         {"line, 1,000,000 points, with axes: g_lines_2D", "ms/frame",
          [&million] { return item_frame(million); },
          [&million] { return floor_frame(million, lines); }, 0.0, floor_name},
         {"line, 1,000,000 points, with axes: g_move_2D/g_plot_2D per point", "ms/frame",
          [&million] { return pen_frame(million); },
          [&million] { return floor_frame(million, lines); }, 0.0, floor_name}});
    run(ten_million,
        {{"line, 10,000,000 points, with axes: g_lines_2D (matplotlib Agg " + ms_text(mpl_10m) +
              " ms; target <= 100 ms)",
          "ms/frame", [&ten_million] { return item_frame(ten_million); },
          [&ten_million] { return floor_frame(ten_million, lines); }, 0.0, floor_name}});
    const Data dashed = random_walk(DASHED_POINTS);
    run(dashed,
        {{"dashed line drawn whole, 100,000 points: g_lines_2D", "ns/segment",
          [&dashed] { return dashed_line(dashed, true); },
          [&dashed] { return dashed_line(dashed, false); }, 1.0, "g_move_2D/g_plot_2D per point"}});
    run(scatter,
        {{"scatter, 1,000,000 square markers: g_scatter_2D", "ns/marker",
          [&scatter] { return scatter_frame(scatter, true); },
          [&scatter] { return scatter_frame(scatter, false); }, 0.5, "g_marker_2D per point"}});
    return results;
}

}  // namespace bench
