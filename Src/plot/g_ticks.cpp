// g_ticks: tick positions and tick labels, pure functions without GL state.
//
// Keeps no state. Offers g_ticks (round tick values for a data range),
// g_tick_format and g_tick_label (one shared label format per axis), the
// tick count an axis of a given length asks for (axis_tick_count), and
// calendar ticks of UTC times with their labels (g_time_ticks,
// time_labels). The
// axes layer (g_axes) and the layouts (g_layout) call these; so may any
// program, without a window.
//
// Under the hood: g_ticks is the extended Wilkinson algorithm (Talbot, Lin
// and Hanrahan, 2010). It scores every labelling "k ticks, every j-th
// multiple of q times a power of ten, starting at any such multiple" by
// simplicity (earlier nice numbers, fewer skipped multiples, zero among the
// ticks),
// coverage (ticks close to the data's ends), density (close to the asked
// count) and legibility (taken as constant), and keeps the best. The search
// runs from the simplest candidates outward and stops each loop as soon as
// the best score the rest of it could reach falls below the best found, so
// it ends after a few hundred candidates. A tick value is formed from its
// integer multiple and power of ten as a decimal number, so that 0.3 comes
// out as the double nearest 0.3.
#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sketra_internal.h"

namespace {

// The nice numbers, simplest first, each as an integer times 10^shift.
constexpr int NICE_COUNT = 6;
constexpr double NICE[NICE_COUNT] = {1.0, 5.0, 2.0, 2.5, 4.0, 3.0};
constexpr int NICE_DIGITS[NICE_COUNT] = {1, 5, 2, 25, 4, 3};
constexpr int NICE_SHIFT[NICE_COUNT] = {0, 0, 0, -1, 0, 0};

constexpr double WEIGHT_SIMPLICITY = 0.25;
constexpr double WEIGHT_COVERAGE = 0.2;
constexpr double WEIGHT_DENSITY = 0.5;
constexpr double WEIGHT_LEGIBILITY = 0.05;
constexpr double LEGIBILITY = 1.0;

// Bounds that keep every search finite whatever it is asked.
constexpr int MAX_COUNT = 200;
constexpr int MAX_SKIP = 100;
constexpr int MAX_TICKS_PER_LABELLING = 1000;
constexpr double MAX_STARTS = 1e6;
// Ranges narrower than this fraction of their magnitude are one value.
constexpr double RELATIVE_EQUAL = 1e-12;

// Labels show mantissas with a common power of ten from these sizes on.
constexpr double LARGE_LABEL = 1e5;
constexpr double SMALL_STEP = 1e-4;
constexpr int MAX_DECIMALS = 15;
// The powers of ten of the doubles: a label's exponent lies between them.
constexpr int MIN_EXPONENT = -324;
constexpr int MAX_EXPONENT = 308;
// Beyond this power a factor 10^e is no longer a finite double.
constexpr int LARGEST_SAFE_POWER = 300;

constexpr const char* MSG_NOT_FINITE = "g_ticks: the range is not finite";
constexpr const char* MSG_NO_ROOM = "g_ticks: no room for ticks";
constexpr const char* MSG_BAD_FORMAT =
    "g_tick_label: a format has 0 to 15 decimals and an exponent from -324 to 308; the nearest "
    "is used";

struct Labelling {
    double start;  // first tick = start * q * 10^z
    int nice;      // index into NICE
    int skip;      // j: every j-th multiple of q * 10^z
    int count;     // k
    int z;
    double score;
};

double simplicity(int nice, int skip, bool has_zero) {
    return 1.0 - static_cast<double>(nice) / (NICE_COUNT - 1) - skip + (has_zero ? 1.0 : 0.0);
}

double coverage(double lo, double hi, double first, double last) {
    const double range = hi - lo;
    return 1.0 - 0.5 * ((hi - last) * (hi - last) + (lo - first) * (lo - first)) /
                     ((0.1 * range) * (0.1 * range));
}

double coverage_max(double lo, double hi, double span) {
    const double range = hi - lo;
    if (span <= range) return 1.0;
    const double half = (span - range) / 2.0;
    return 1.0 - 0.5 * (2.0 * half * half) / ((0.1 * range) * (0.1 * range));
}

double density(int k, int m, double lo, double hi, double first, double last) {
    const double r = (k - 1) / (last - first);
    const double rt = (m - 1) / (std::fmax(last, hi) - std::fmin(lo, first));
    return 2.0 - std::fmax(r / rt, rt / r);
}

double density_max(int k, int m) {
    return k >= m ? 2.0 - static_cast<double>(k - 1) / (m - 1) : 1.0;
}

double score(double s, double c, double d) {
    return WEIGHT_SIMPLICITY * s + WEIGHT_COVERAGE * c + WEIGHT_DENSITY * d +
           WEIGHT_LEGIBILITY * LEGIBILITY;
}

// The double nearest `digits` x 10^exponent, read back from its decimal
// form so that no binary residue of a product shows.
double decimal_value(double digits, int exponent) {
    if (std::fabs(digits) < 9e15) {
        char text[48];
        std::snprintf(text, sizeof text, "%" PRId64 "e%d", static_cast<int64_t>(digits), exponent);
        return std::strtod(text, nullptr);
    }
    return digits * std::pow(10.0, exponent);
}

// The best labelling of [lo, hi] (lo < hi) with at most `most` ticks.
bool search(double lo, double hi, int m, int most, Labelling& best) {
    best.score = -2.0;
    bool found = false;
    for (int j = 1; j <= MAX_SKIP; ++j) {
        for (int n = 0; n < NICE_COUNT; ++n) {
            const double q = NICE[n];
            const double sm = simplicity(n, j, true);
            if (score(sm, 1.0, 1.0) < best.score) return found;
            for (int k = 2; k <= most; ++k) {
                const double dm = density_max(k, m);
                if (score(sm, 1.0, dm) < best.score) break;
                const double delta = (hi - lo) / (k + 1) / j / q;
                for (int z = static_cast<int>(std::ceil(std::log10(delta)));; ++z) {
                    const double step = j * q * std::pow(10.0, z);
                    if (!(step > 0.0) || !std::isfinite(step)) break;
                    const double cm = coverage_max(lo, hi, step * (k - 1));
                    if (score(sm, cm, dm) < best.score) break;
                    const double min_start = std::floor(hi / step) * j - (k - 1) * j;
                    const double max_start = std::ceil(lo / step) * j;
                    if (min_start > max_start) continue;
                    // Starts that doubles cannot count one by one.
                    if (max_start - min_start > MAX_STARTS) break;
                    // Any multiple of q x 10^z starts a labelling (with
                    // j > 1 the ticks need not be multiples of the step);
                    // zero is among the ticks only when the multiples that
                    // the ticks take include 0.
                    for (double start = min_start; start <= max_start; start += 1.0) {
                        const double first = start * (step / j);
                        const double last = first + step * (k - 1);
                        const bool has_zero = start <= 0.0 && start + (k - 1) * j >= 0.0 &&
                                              std::fmod(start, j) == 0.0;
                        const double s = simplicity(n, j, has_zero);
                        const double c = coverage(lo, hi, first, last);
                        const double d = density(k, m, lo, hi, first, last);
                        const double total = score(s, c, d);
                        if (total > best.score) {
                            best = {start, n, j, k, z, total};
                            found = true;
                        }
                    }
                }
            }
        }
    }
    return found;
}

// value x 10^e, in two factors where one would overflow (the mantissas
// of the smallest doubles need 10^324).
double times_power_of_ten(double value, int e) {
    if (e >= -LARGEST_SAFE_POWER && e <= LARGEST_SAFE_POWER) return value * std::pow(10.0, e);
    const int half = e / 2;
    return value * std::pow(10.0, half) * std::pow(10.0, e - half);
}

}  // namespace

int g_ticks(double lo, double hi, int count, double* ticks, int max_ticks) {
    if (ticks == nullptr || max_ticks < 1) {
        g_message(MSG_NO_ROOM);
        return 0;
    }
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        g_message(MSG_NOT_FINITE);
        return 0;
    }
    if (lo > hi) {
        const double t = lo;
        lo = hi;
        hi = t;
    }
    const double lowest = lo;
    // Bounds farther apart than a double holds are labelled a tenth of their
    // size, one power of ten up: the same round numbers, with every length
    // of the search finite.
    int shift = 0;
    if (!std::isfinite(hi - lo)) {
        lo /= 10.0;
        hi /= 10.0;
        shift = 1;
    }
    const double magnitude = std::fmax(std::fabs(lo), std::fabs(hi));
    if (hi - lo <= RELATIVE_EQUAL * magnitude || hi - lo < DBL_MIN / DBL_EPSILON) {
        ticks[0] = lowest;
        return 1;
    }
    int m = count < 2 ? 2 : (count > MAX_COUNT ? MAX_COUNT : count);
    int most = max_ticks < 2
                   ? 2
                   : (max_ticks > MAX_TICKS_PER_LABELLING ? MAX_TICKS_PER_LABELLING : max_ticks);
    if (m > most) m = most;
    Labelling best;
    if (!search(lo, hi, m, most, best)) {
        ticks[0] = lowest;
        return 1;
    }
    const int most_written = best.count < max_ticks ? best.count : max_ticks;
    const int exponent = best.z + NICE_SHIFT[best.nice] + shift;
    int written = 0;
    for (int i = 0; i < most_written; ++i) {
        const double multiple = best.start + static_cast<double>(i) * best.skip;
        // Round numbers just beyond bounds at the end of the double range
        // are none.
        const double tick = decimal_value(multiple * NICE_DIGITS[best.nice], exponent);
        if (std::isfinite(tick)) ticks[written++] = tick;
    }
    return written;
}

G_TICK_FORMAT g_tick_format(const double* ticks, int count) {
    G_TICK_FORMAT format = {0, 0};
    if (ticks == nullptr || count < 1) return format;
    double largest = 0.0;
    double gap = 0.0;  // the smallest gap between neighbours
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(ticks[i])) continue;
        largest = std::fmax(largest, std::fabs(ticks[i]));
        if (i > 0 && std::isfinite(ticks[i - 1])) {
            const double d = std::fabs(ticks[i] - ticks[i - 1]);
            if (d > 0.0 && (gap == 0.0 || d < gap)) gap = d;
        }
    }
    if (largest >= LARGE_LABEL || (gap > 0.0 && gap < SMALL_STEP) ||
        (gap == 0.0 && largest > 0.0 && largest < SMALL_STEP))
        format.exponent = static_cast<int>(std::floor(std::log10(largest)));
    // A mantissa is shown exactly at d decimals when rounding it there moves
    // it by far less than the gap between ticks.
    const double tolerance =
        gap > 0.0 ? times_power_of_ten(gap, -format.exponent) * 1e-6
                  : std::fmax(times_power_of_ten(largest, -format.exponent), 1.0) * 1e-9;
    for (int d = 0; d <= MAX_DECIMALS; ++d) {
        format.decimals = d;
        const double unit = std::pow(10.0, d);
        bool exact = true;
        for (int i = 0; i < count && exact; ++i) {
            if (!std::isfinite(ticks[i])) continue;
            const double mantissa = times_power_of_ten(ticks[i], -format.exponent);
            exact = std::fabs(std::round(mantissa * unit) / unit - mantissa) <= tolerance;
        }
        if (exact) break;
    }
    return format;
}

void g_tick_label(double value, G_TICK_FORMAT format, char* label, int size) {
    if (label == nullptr || size < 1) return;
    // Formats beyond what a double can show would ask printf for billions
    // of digits, or negate the smallest int.
    if (format.decimals < 0 || format.decimals > MAX_DECIMALS || format.exponent < MIN_EXPONENT ||
        format.exponent > MAX_EXPONENT) {
        g_message(MSG_BAD_FORMAT);
        format.decimals = std::clamp(format.decimals, 0, MAX_DECIMALS);
        format.exponent = std::clamp(format.exponent, MIN_EXPONENT, MAX_EXPONENT);
    }
    std::snprintf(label, static_cast<size_t>(size), "%.*f", format.decimals,
                  times_power_of_ten(value, -format.exponent));
    // A value that rounds to zero is "0", never "-0".
    if (label[0] == '-' && std::strspn(label + 1, "0.") == std::strlen(label + 1))
        std::memmove(label, label + 1, std::strlen(label));
    sketra::use_minus_sign(label, static_cast<size_t>(size));
}

void sketra::use_minus_sign(char* text, size_t size) {
    static constexpr char MINUS_SIGN[] = "\xE2\x88\x92";  // U+2212 in UTF-8
    std::string signed_text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '-' && signed_text.size() + std::strlen(p) + 2 < size)
            signed_text += MINUS_SIGN;
        else
            signed_text += *p;
    }
    std::memcpy(text, signed_text.c_str(), signed_text.size() + 1);
}

int sketra::axis_tick_count(float length, bool vertical) {
    const float spacing = vertical ? AXIS_Y_TICK_SPACING : AXIS_X_TICK_SPACING;
    const int count = static_cast<int>(std::lround(length / spacing));
    return std::min(std::max(count, AXIS_MIN_TICKS), AXIS_MAX_TARGET_TICKS);
}

// ================================================================ time ticks
//
// Calendar arithmetic on the proleptic Gregorian calendar in UTC: a day is
// 86400 seconds (no leap seconds, as Unix time counts them), and days are
// counted from 1970-01-01 through whole 400-year cycles of 146097 days, so
// that any date of the doubles' range maps exactly.

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t DAYS_PER_CYCLE = 146097;     // 400 Gregorian years
constexpr int64_t DAYS_0000_TO_1970 = 719468;  // from 0000-03-01 to 1970-01-01
// Years far beyond any calendar that means something, inside int64 seconds.
constexpr double MAX_TIME_SECONDS = 1e15;
constexpr int MAX_TIME_TICKS = 1000;

constexpr const char* MSG_TIME_NOT_FINITE = "g_time_ticks: the range is not finite";
constexpr const char* MSG_TIME_NO_ROOM = "g_time_ticks: no room for ticks";
constexpr const char* MONTH_NAMES[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a date (month 1..12, day 1..31). Years are
// counted from March so that the leap day ends a year.
int64_t days_from_date(int64_t year, int month, int day) {
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t cycle = floor_div(y, 400);
    const int64_t year_of_cycle = y - cycle * 400;                   // 0..399
    const int month_from_march = month > 2 ? month - 3 : month + 9;  // 0..11
    const int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
    const int64_t day_of_cycle =
        year_of_cycle * 365 + year_of_cycle / 4 - year_of_cycle / 100 + day_of_year;
    return cycle * DAYS_PER_CYCLE + day_of_cycle - DAYS_0000_TO_1970;
}

struct G_DATE {
    int64_t year;
    int month, day;  // 1..12, 1..31
};

G_DATE date_from_days(int64_t days) {
    const int64_t z = days + DAYS_0000_TO_1970;
    const int64_t cycle = floor_div(z, DAYS_PER_CYCLE);
    const int64_t day_of_cycle = z - cycle * DAYS_PER_CYCLE;  // 0..146096
    const int64_t year_of_cycle =
        (day_of_cycle - day_of_cycle / 1460 + day_of_cycle / 36524 - day_of_cycle / 146096) / 365;
    const int64_t day_of_year =
        day_of_cycle - (365 * year_of_cycle + year_of_cycle / 4 - year_of_cycle / 100);
    const int64_t month_from_march = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    const int month =
        static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    const int64_t year = year_of_cycle + cycle * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// A step of the calendar: `count` units of one kind.
enum class G_TIME_UNIT { SUBSECOND, SECOND, DAY, MONTH, YEAR };

struct G_TIME_STEP {
    G_TIME_UNIT unit;
    double count;  // seconds for SUBSECOND and SECOND (minutes and hours are seconds)
    double approximate_seconds;
};

// Every step the axes use, from the shortest.
std::vector<G_TIME_STEP> time_steps() {
    std::vector<G_TIME_STEP> steps;
    for (int e = -3; e < 0; ++e)
        for (double m : {1.0, 2.0, 5.0}) {
            const double s = m * std::pow(10.0, e);
            steps.push_back({G_TIME_UNIT::SUBSECOND, s, s});
        }
    for (double s : {1, 2, 5, 10, 15, 30}) steps.push_back({G_TIME_UNIT::SECOND, s, s});
    for (double m : {1, 2, 5, 10, 15, 30}) steps.push_back({G_TIME_UNIT::SECOND, 60 * m, 60 * m});
    for (double h : {1, 2, 3, 6, 12}) steps.push_back({G_TIME_UNIT::SECOND, 3600 * h, 3600 * h});
    for (double d : {1, 2, 7, 14})
        steps.push_back({G_TIME_UNIT::DAY, d, d * static_cast<double>(SECONDS_PER_DAY)});
    for (double m : {1, 2, 3, 4, 6}) steps.push_back({G_TIME_UNIT::MONTH, m, m * 2629746.0});
    for (double y = 1; y <= 1e7; y *= 10)
        for (double m : {1.0, 2.0, 5.0})
            steps.push_back({G_TIME_UNIT::YEAR, m * y, m * y * 31556952.0});
    return steps;
}

// The ticks of one step inside [t0, t1], at most `most` (false when there
// would be more).
bool ticks_of_step(const G_TIME_STEP& s, double t0, double t1, int most, std::vector<double>& out) {
    out.clear();
    if ((t1 - t0) / s.approximate_seconds > most + 2) return false;
    switch (s.unit) {
        case G_TIME_UNIT::SUBSECOND:
        case G_TIME_UNIT::SECOND: {
            // Multiples of the step from the epoch: the epoch is a midnight,
            // and every step divides a day (or is a decimal part of a second).
            const double first = std::ceil(t0 / s.count);
            for (double k = first; k * s.count <= t1; k += 1.0) {
                double t = k * s.count;
                if (s.unit == G_TIME_UNIT::SUBSECOND)
                    t = decimal_value(k * std::round(s.count * 1000), -3);
                if (t < t0 || t > t1) continue;
                out.push_back(t);
                if (static_cast<int>(out.size()) > most) return false;
            }
            return true;
        }
        case G_TIME_UNIT::DAY: {
            const int64_t step = static_cast<int64_t>(s.count);
            // Weeks start on Mondays (1970-01-05 was one); other steps count
            // from the epoch.
            const int64_t origin = step == 7 || step == 14 ? 4 : 0;
            int64_t day =
                floor_div(static_cast<int64_t>(std::ceil(t0 / SECONDS_PER_DAY)) - origin + step - 1,
                          step) *
                    step +
                origin;
            for (;; day += step) {
                const double t = static_cast<double>(day * SECONDS_PER_DAY);
                if (t > t1) break;
                if (t < t0) continue;
                out.push_back(t);
                if (static_cast<int>(out.size()) > most) return false;
            }
            return true;
        }
        case G_TIME_UNIT::MONTH:
        case G_TIME_UNIT::YEAR: {
            const int64_t step =
                static_cast<int64_t>(s.count) * (s.unit == G_TIME_UNIT::YEAR ? 12 : 1);
            const G_DATE d =
                date_from_days(floor_div(static_cast<int64_t>(std::floor(t0)), SECONDS_PER_DAY));
            int64_t month =
                floor_div(d.year * 12 + (d.month - 1), step) * step;  // months since year 0
            for (;; month += step) {
                const int64_t year = floor_div(month, 12);
                const int m = static_cast<int>(month - year * 12) + 1;
                const double t = static_cast<double>(days_from_date(year, m, 1) * SECONDS_PER_DAY);
                if (t > t1) break;
                if (t < t0) continue;
                out.push_back(t);
                if (static_cast<int>(out.size()) > most) return false;
            }
            return true;
        }
    }
    return true;
}

}  // namespace

int g_time_ticks(double t0, double t1, int count, double* ticks, int max_ticks) {
    if (ticks == nullptr || max_ticks < 1) {
        g_message(MSG_TIME_NO_ROOM);
        return 0;
    }
    if (!std::isfinite(t0) || !std::isfinite(t1) || std::fabs(t0) > MAX_TIME_SECONDS ||
        std::fabs(t1) > MAX_TIME_SECONDS) {
        g_message(MSG_TIME_NOT_FINITE);
        return 0;
    }
    if (t0 > t1) std::swap(t0, t1);
    const int wanted = std::min(std::max(count, 2), MAX_COUNT);
    // The step whose number of ticks comes closest to the count asked for
    // (the longer one of two as close), among those with two ticks or more
    // when any has them.
    std::vector<double> best, candidate;
    int best_distance = INT32_MAX;
    bool best_has_two = false;
    for (const G_TIME_STEP& s : time_steps()) {
        if (!ticks_of_step(s, t0, t1, MAX_TIME_TICKS, candidate)) continue;
        if (candidate.empty()) continue;
        const bool has_two = candidate.size() >= 2;
        const int distance = std::abs(static_cast<int>(candidate.size()) - wanted);
        if ((has_two && !best_has_two) || (has_two == best_has_two && distance <= best_distance)) {
            best = candidate;
            best_distance = distance;
            best_has_two = has_two;
        }
    }
    const int written = std::min(static_cast<int>(best.size()), max_ticks);
    for (int i = 0; i < written; ++i) ticks[i] = best[i];
    return written;
}

namespace sketra {

void time_labels(const double* ticks, int n, std::vector<std::string>& labels,
                 std::string& offset) {
    labels.clear();
    offset.clear();
    if (ticks == nullptr || n < 1) return;
    // The unit shown follows the step between ticks.
    const double step = n >= 2 ? std::fabs(ticks[1] - ticks[0]) : 0.0;
    auto date_of = [](double t) {
        return date_from_days(floor_div(static_cast<int64_t>(std::floor(t)), SECONDS_PER_DAY));
    };
    auto second_of_day = [](double t) {
        return t -
               static_cast<double>(floor_div(static_cast<int64_t>(std::floor(t)), SECONDS_PER_DAY) *
                                   SECONDS_PER_DAY);
    };
    const G_DATE first = date_of(ticks[0]);
    bool same_year = true, same_day = true;
    for (int i = 1; i < n; ++i) {
        const G_DATE d = date_of(ticks[i]);
        same_year = same_year && d.year == first.year;
        same_day = same_day && d.year == first.year && d.month == first.month && d.day == first.day;
    }
    char text[64];
    const bool years = step >= 365.0 * SECONDS_PER_DAY;
    const bool months = !years && step >= 28.0 * SECONDS_PER_DAY;
    const bool days = !years && !months && step >= static_cast<double>(SECONDS_PER_DAY);
    int decimals = 0;
    // A step of 10^-d seconds shows d decimals (the difference of two large
    // times may fall a little short of the step).
    if (step > 0.0 && step < 1.0)
        decimals = std::min(3, std::max(1, static_cast<int>(std::ceil(-std::log10(step) - 1e-3))));
    for (int i = 0; i < n; ++i) {
        const G_DATE d = date_of(ticks[i]);
        if (years) {
            std::snprintf(text, sizeof text, "%" PRId64, d.year);
        } else if (months) {
            // January carries its year where the years change.
            if (d.month == 1 && !same_year)
                std::snprintf(text, sizeof text, "%" PRId64, d.year);
            else
                std::snprintf(text, sizeof text, "%s", MONTH_NAMES[d.month - 1]);
        } else if (days) {
            std::snprintf(text, sizeof text, "%s %d", MONTH_NAMES[d.month - 1], d.day);
        } else {
            const double s = second_of_day(ticks[i]);
            const int hours = static_cast<int>(s / 3600), minutes = static_cast<int>(s / 60) % 60;
            const double seconds = s - hours * 3600 - minutes * 60;
            if (s == 0.0 && !same_day && step >= 60.0) {
                // Midnight where the days change shows the day.
                std::snprintf(text, sizeof text, "%s %d", MONTH_NAMES[d.month - 1], d.day);
            } else if (step >= 60.0 && std::fmod(step, 60.0) == 0.0) {
                std::snprintf(text, sizeof text, "%02d:%02d", hours, minutes);
            } else if (decimals == 0) {
                std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes,
                              static_cast<int>(std::lround(seconds)));
            } else {
                std::snprintf(text, sizeof text, "%02d:%02d:%0*.*f", hours, minutes, decimals + 3,
                              decimals, seconds);
            }
        }
        labels.push_back(text);
    }
    // What every tick shares, once at the axis' end.
    if (years) return;
    if (months || days) {
        if (same_year) {
            std::snprintf(text, sizeof text, "%" PRId64, first.year);
            offset = text;
        }
        return;
    }
    if (same_day) {
        std::snprintf(text, sizeof text, "%" PRId64 "-%02d-%02d", first.year, first.month,
                      first.day);
    } else if (same_year) {
        std::snprintf(text, sizeof text, "%" PRId64, first.year);
    } else {
        return;
    }
    offset = text;
}

}  // namespace sketra
