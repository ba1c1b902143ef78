/*
 * Measures figures against their floors, carries the results between processes and prints them as
 * a table. A suite normally reaches the table through run_suite, which forks; in the child the
 * suite builds its rows and calls measure, which takes medians over the rounds. The child's
 * results then cross a pipe as text, written by serialise and rebuilt by deserialise, so those two
 * must agree on the order and number of fields. The parent gets plain Result values that
 * format_table can join with those of other suites.
 */
#include "harness.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace bench {

// The counts accumulate over the life of the process and include its other threads, so time_units
// works with the difference of two readings.
uint64_t page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_minflt) + static_cast<uint64_t>(usage.ru_majflt);
}

// The second number in statm is the resident size in pages, hence the multiplication by the page
// size. A file that can't be opened or parsed gives 0.
uint64_t resident_bytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    if (read != 2) return 0;
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Takes a copy, so sorting leaves the caller's series in round order. {3, 1, 10, 2} gives 0.5 * (2
// + 3) = 2.5.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

Sample time_units(double units, double scale, const std::function<void()>& work) {
    // The fault counts are read outside the two clock readings, so their system calls add nothing
    // to the time. 0.002 s for 1000 units at scale 1e9 comes out as 2000 ns per unit; `units` must
    // not be zero.
    const uint64_t faults_before = page_faults();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto stop = std::chrono::steady_clock::now();
    const uint64_t faults_after = page_faults();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    return {seconds * scale / units, static_cast<double>(faults_after - faults_before) / units};
}

std::vector<Result> measure(const std::vector<Row>& rows, int rounds) {
    struct Series {
        std::vector<double> figure, floor, ratio, figure_faults, floor_faults;
    };
    std::vector<Series> series(rows.size());
    // Round 0 warms caches, allocators and the driver and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        for (size_t r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            Sample figure, floor;
            // With 7 counted rounds the floor goes first in rounds 1, 3, 5 and 7 and the figure in
            // 2, 4 and 6.
            if (round % 2 == 0) {
                figure = row.figure();
                floor = row.floor();
            } else {
                floor = row.floor();
                figure = row.figure();
            }
            if (round == 0) continue;
            Series& s = series[r];
            s.figure.push_back(figure.value);
            s.floor.push_back(floor.value);
            // A floor of 0 stores a ratio of 0 instead of dividing by it.
            s.ratio.push_back(floor.value > 0 ? figure.value / floor.value : 0.0);
            s.figure_faults.push_back(figure.faults);
            s.floor_faults.push_back(floor.faults);
        }
        std::fprintf(stderr, "  round %d/%d done\n", round, rounds);
    }
    std::vector<Result> results;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const Series& s = series[r];
        Result result;
        result.name = row.name;
        result.unit = row.unit;
        result.figure = median(s.figure);
        result.floor = median(s.floor);
        // Not the quotient of the two medians: figures 10, 20, 12 over floors 5, 10, 4 give ratios
        // 2, 2, 3 and so 2, where the medians would give 12 / 5 = 2.4.
        result.ratio = median(s.ratio);
        result.target = row.target;
        result.floor_name = row.floor_name;
        result.show_faults = row.show_faults;
        result.figure_faults = median(s.figure_faults);
        result.floor_faults = median(s.floor_faults);
        result.rounds = rounds;
        results.push_back(result);
    }
    return results;
}

namespace {

// One result per line, fields separated by tabs (no field holds a tab).
std::string serialise(const std::vector<Result>& results) {
    std::ostringstream out;
    // 17 significant digits bring a double back unchanged from its decimal text.
    out.precision(17);
    for (const Result& r : results) {
        out << r.name << '\t' << r.unit << '\t' << r.figure << '\t' << r.floor << '\t' << r.ratio
            << '\t' << r.target << '\t' << r.floor_name << '\t' << (r.show_faults ? 1 : 0) << '\t'
            << r.figure_faults << '\t' << r.floor_faults << '\t' << r.rounds << '\n';
    }
    return out.str();
}

std::vector<Result> deserialise(const std::string& text) {
    std::vector<Result> results;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream fields_in(line);
        std::string field;
        while (std::getline(fields_in, field, '\t')) fields.push_back(field);
        // An empty name between two tabs still counts as a field; a line with any other count is
        // dropped.
        if (fields.size() != 11) continue;
        Result r;
        r.name = fields[0];
        r.unit = fields[1];
        r.figure = std::atof(fields[2].c_str());
        r.floor = std::atof(fields[3].c_str());
        r.ratio = std::atof(fields[4].c_str());
        r.target = std::atof(fields[5].c_str());
        r.floor_name = fields[6];
        r.show_faults = fields[7] == "1";
        r.figure_faults = std::atof(fields[8].c_str());
        r.floor_faults = std::atof(fields[9].c_str());
        r.rounds = std::atoi(fields[10].c_str());
        results.push_back(r);
    }
    return results;
}

// Keeps about three significant digits: 123.4 prints as 123, 12.34 as 12.3, 1.234 as 1.23.
std::string number(double value) {
    char text[32];
    if (value >= 100)
        std::snprintf(text, sizeof text, "%.0f", value);
    else if (value >= 10)
        std::snprintf(text, sizeof text, "%.1f", value);
    else if (value >= 1)
        std::snprintf(text, sizeof text, "%.2f", value);
    else
        std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

std::vector<Result> run_suite(const std::string& name,
                              const std::function<std::vector<Result>()>& suite) {
    // Text still buffered at the fork would be copied into the child and printed a second time by
    // its own flush.
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        return {};
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return {};
    }
    if (child == 0) {
        close(fds[0]);
        const std::string text = serialise(suite());
        size_t written = 0;
        // write may accept fewer bytes than offered, so the loop continues from where it stopped.
        while (written < text.size()) {
            const ssize_t n = write(fds[1], text.data() + written, text.size() - written);
            if (n <= 0) _exit(2);
            written += static_cast<size_t>(n);
        }
        close(fds[1]);
        // _exit does not flush stdio, so anything the suite printed has to be flushed here.
        std::fflush(stdout);
        // The library's exit handlers (SDL, the GL driver) are not needed.
        _exit(0);
    }
    // While the parent holds this end open, the read loop below would never see end of file.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waitpid: a child blocked on a full pipe could not exit, and both
    // would wait forever.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal or leaving with a nonzero status loses its rows, even those
    // already received.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "suite %s failed (status %d)\n", name.c_str(), status);
        return {};
    }
    return deserialise(text);
}

std::string format_table(const std::vector<Result>& results) {
    std::ostringstream out;
    out << "| Row | Unit | Figure | Floor | Ratio | Target | Met | Floor is |\n";
    out << "|---|---|---:|---:|---:|---:|:---:|---|\n";
    for (const Result& r : results) {
        // The verdict uses unrounded values: a ratio of 1.004 against a target of 1 prints as 1.00
        // but reads NO.
        std::string met = "-";
        std::string target = "-";
        if (r.target > 0) {
            target = "≤ " + number(r.target);
            // A floor that could not be measured (0: matplotlib missing, say)
            // gives no ratio, and no verdict.
            met = !(r.floor > 0) ? "not measured" : r.ratio <= r.target ? "yes" : "NO";
        }
        std::string figure = number(r.figure);
        std::string floor = number(r.floor);
        if (r.show_faults) {
            figure += " (" + number(r.figure_faults) + " faults)";
            floor += " (" + number(r.floor_faults) + " faults)";
        }
        out << "| " << r.name << " | " << r.unit << " | " << figure << " | " << floor << " | "
            << number(r.ratio) << " | " << target << " | " << met << " | " << r.floor_name
            << " |\n";
    }
    return out.str();
}

}  // namespace bench
