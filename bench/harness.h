// The benchmark harness: rows that pair a figure with its floor, measured in
// interleaved rounds inside one process, and the table they are printed in.
//
// This machine's speed drifts by a fifth and more within minutes, so a
// figure means something only next to a floor measured at the same moment:
// every round measures each row's figure and floor back to back (their order
// alternating from round to round) and the table shows the medians of both
// and the median of the per-round ratios.
//
// Suites that need the library started in a particular way run in a child
// process of their own (run_suite forks), so one bench run can start the
// library several times; the child sends its rows back through a pipe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One measurement: the figure per unit (nanoseconds per primitive,
// milliseconds per frame, ...) and the page faults per unit it caused.
struct Sample {
    double value = 0.0;
    double faults = 0.0;
};

// Runs `units` units of work through `work` and returns the time per unit
// in `scale` (1e9 for nanoseconds, 1e3 for milliseconds, ...) with the
// page faults per unit.
Sample time_units(double units, double scale, const std::function<void()>& work);

struct Row {
    std::string name;
    std::string unit;
    std::function<Sample()> figure;
    std::function<Sample()> floor;
    double target = 0.0;  // the ratio figure / floor must not exceed it; 0: none
    std::string floor_name;
    bool show_faults = false;  // print the page faults per unit of both
};

struct Result {
    std::string name;
    std::string unit;
    double figure = 0.0;
    double floor = 0.0;
    double ratio = 0.0;
    double target = 0.0;
    std::string floor_name;
    bool show_faults = false;
    double figure_faults = 0.0;
    double floor_faults = 0.0;
    int rounds = 0;
};

// Measures every row `rounds` times (after one warm-up round that is not
// counted) and returns the medians.
std::vector<Result> measure(const std::vector<Row>& rows, int rounds);

// Runs `suite` in a child process and returns the rows it measured; an
// empty list, with a line on standard error, when the child failed.
std::vector<Result> run_suite(const std::string& name,
                              const std::function<std::vector<Result>()>& suite);

// The table, in Markdown, one line per row.
std::string format_table(const std::vector<Result>& results);

// Page faults (minor and major) of this process so far.
uint64_t page_faults();
// Resident memory of this process in bytes.
uint64_t resident_bytes();

double median(std::vector<double> values);

// Keeps the compiler from dropping a computation whose result is unused.
template <typename T>
inline void keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace bench
