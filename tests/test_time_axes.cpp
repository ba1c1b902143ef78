// Calendar ticks of UTC times checked against the C library's own calendar
// (gmtime_r): each tick on a boundary of its unit, a uniform step, inside
// the range, for spans from milliseconds to millennia; their labels as
// literals (instants from Python's calendar.timegm, run once); time axes and
// chosen ticks in the axes' layout; bad input.
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// UTC seconds as time_t counts them have no leap seconds, so a day is always 86400 s and a whole
// number of days added to a midnight is again a midnight.
constexpr double DAY = 86400;
// calendar.timegm of these UTC instants.
constexpr double T_2024_03_10_1400 = 1710079200;
// Half an hour (1800 s) after the instant above, so spans that start here begin on a whole minute
// but not on a whole hour.
constexpr double T_2024_03_10_1430 = 1710081000;
constexpr double T_2024_01_01 = 1704067200;
// Midnight of the same day: 14 * 3600 = 50400 s before the 14:00 instant.
constexpr double T_2024_03_10 = 1710028800;

// Runs g_time_ticks with room for 200 ticks and cuts the vector to the count returned. The count
// is clamped at 0 first, because a negative int cast to size_t would ask for an enormous vector.
std::vector<double> time_ticks(double t0, double t1, int count) {
    std::vector<double> ticks(200);
    const int n = g_time_ticks(t0, t1, count, ticks.data(), static_cast<int>(ticks.size()));
    ticks.resize(static_cast<size_t>(std::max(n, 0)));
    return ticks;
}

// Month and day count from 1. The seconds carry the fraction that struct tm cannot hold, which the
// millisecond checks depend on.
struct Civil {
    long long year;
    int month, day, hour, minute;
    double second;
};

Civil civil(double t) {
    // Floor, not the truncation of a plain cast, keeps the fraction in [0, 1) before 1970 too:
    // -9.5 splits into -10 and 0.5, where a cast would give -9 and -0.5.
    const double whole = std::floor(t);
    const time_t s = static_cast<time_t>(whole);
    struct tm tm = {};
    gmtime_r(&s, &tm);
    // struct tm counts years from 1900 and months from 0, hence the two offsets.
    return {tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday,
            tm.tm_hour,          tm.tm_min,     tm.tm_sec + (t - whole)};
}

// The tick's step in the unit its spacing shows, counted by the C library's
// calendar: months for steps of four weeks or more, else seconds.
double months_of(const Civil& c) { return static_cast<double>(c.year) * 12 + (c.month - 1); }

// The expected ticks are not listed. Each span is checked against rules that any good choice of
// ticks meets, so a different but valid step would still pass.
TEST(TimeTicks, TicksLieOnCalendarBoundariesWithAUniformStep) {
    struct Span {
        const char* name;
        double t0, t1;
        int count;
    };
    const std::vector<Span> spans = {
        {"50 ms", T_2024_03_10_1430, T_2024_03_10_1430 + 0.05, 6},
        {"2 s", T_2024_03_10_1430 + 0.3, T_2024_03_10_1430 + 2.3, 5},
        {"30 s", T_2024_03_10_1430 - 7, T_2024_03_10_1430 + 23, 5},
        {"10 min", T_2024_03_10_1430 + 11, T_2024_03_10_1430 + 611, 6},
        {"3 h", T_2024_03_10_1400 - 100, T_2024_03_10_1400 + 3 * 3600 + 5, 4},
        {"across midnight", T_2024_03_10 - 6 * 3600, T_2024_03_10 + 6 * 3600, 5},
        {"2 days", T_2024_03_10_1400, T_2024_03_10_1400 + 2 * DAY, 4},
        {"3 weeks", T_2024_03_10_1400, T_2024_03_10_1400 + 21 * DAY, 4},
        {"5 months", T_2024_01_01 + 17 * DAY, T_2024_01_01 + 170 * DAY, 5},
        {"3 years", T_2024_01_01 - 400 * DAY, T_2024_01_01 + 700 * DAY, 5},
        {"40 years", T_2024_01_01 - 40 * 365 * DAY, T_2024_01_01, 5},
        {"200 years", T_2024_01_01 - 200 * 365.25 * DAY, T_2024_01_01 + 3 * DAY, 6},
        {"before 1970", -1e9, -0.9e9, 5},
        {"3000 years", -3000 * 365.25 * DAY, 100 * DAY, 4},
    };
    for (const Span& s : spans) {
        SCOPED_TRACE(s.name);
        const std::vector<double> ticks = time_ticks(s.t0, s.t1, s.count);
        // The step below is read from the first two ticks, so a span with fewer ends the test
        // here.
        ASSERT_GE(ticks.size(), 2u);
        // The count is a wish, not a promise: a wish of 5 accepts 2 to 8 ticks (5 / 2 + 1 = 3
        // either way), and a wish of 6 accepts 2 to 10.
        EXPECT_LE(std::abs(static_cast<int>(ticks.size()) - s.count), s.count / 2 + 1)
            << ticks.size() << " ticks";
        const double step = ticks[1] - ticks[0];
        // 28 days is the shortest month, so a step of one calendar month reaches this limit even
        // when the first gap is a February.
        const bool by_months = step >= 28 * DAY;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const double t = ticks[i];
            EXPECT_GE(t, s.t0);
            EXPECT_LE(t, s.t1);
            const Civil c = civil(t);
            if (step >= DAY) {
                EXPECT_EQ(c.hour * 3600 + c.minute * 60 + c.second, 0) << "midnight, tick " << i;
            } else if (step >= 1) {
                // Counted from midnight, so a 3 hour step must land on 00:00, 03:00 and so on:
                // 21:00 is 75600 s, and 75600 mod 10800 is 0.
                EXPECT_EQ(std::fmod(c.hour * 3600 + c.minute * 60 + c.second, step), 0)
                    << "tick " << i << " on a multiple of the step within its day";
            } else {
                const double ms = std::round(c.second * 1000);
                // Doubles near 1.7e9 lie about 2.4e-7 s apart, so a tick such as 14:30:00.01
                // cannot be held exactly. The rounding error, about 1.2e-4 ms, stays under this
                // tolerance.
                EXPECT_NEAR(c.second * 1000, ms, 1e-3) << "on a millisecond";
                // Both sides are rounded to whole milliseconds so that fmod works on exact
                // integers. A step that rounded to 0 ms would make fmod return NaN, which fails
                // the check.
                EXPECT_EQ(std::fmod(ms, std::round(step * 1000)), 0) << "on a multiple of the step";
            }
            if (by_months) {
                EXPECT_EQ(c.day, 1) << "first of the month, tick " << i;
            }
            // The gap between ticks 0 and 1 defines the step, so the first gap to compare with it
            // ends at tick 2.
            if (i < 2) continue;
            if (by_months) {
                // Months are counted, not seconds, because equal calendar steps differ in length:
                // in 2024 January to February is 31 days and February to March 29.
                EXPECT_EQ(months_of(civil(ticks[i])) - months_of(civil(ticks[i - 1])),
                          months_of(civil(ticks[1])) - months_of(civil(ticks[0])))
                    << "uniform step in months, tick " << i;
            } else {
                EXPECT_NEAR(ticks[i] - ticks[i - 1], step, 1e-6) << "uniform step, tick " << i;
            }
        }
        if (by_months) {
            const double months = months_of(civil(ticks[1])) - months_of(civil(ticks[0]));
            // Steps of 1, 2, 5, 10, 20, 50, 100, 200, 500 and 1000 years, written in months.
            const double year_steps[] = {12, 24, 60, 120, 240, 600, 1200, 2400, 6000, 12000};
            const bool allowed_month =
                months == 1 || months == 2 || months == 3 || months == 4 || months == 6;
            bool allowed_year = false;
            for (double y : year_steps) allowed_year = allowed_year || months == y;
            EXPECT_TRUE(allowed_month || allowed_year) << months << " months";
            if (allowed_year) {
                // The first tick is enough here: the loop above has shown a uniform step, and
                // whole years added to a January stay in January.
                EXPECT_EQ(civil(ticks[0]).month, 1);
                // The longest span starts before year 0. For a negative year fmod returns -0 on a
                // multiple, which still compares equal to 0.
                EXPECT_EQ(std::fmod(static_cast<double>(civil(ticks[0]).year), months / 12), 0)
                    << "years on multiples of the step";
            }
        }
    }
}

TEST(TimeTicks, LabelsAreConciseWithWhatTheyShareOnce) {
    struct Case {
        const char* name;
        double t0, t1;
        int count;
        std::vector<std::string> labels;
        std::string offset;
    };
    // A few rows depend on where the range ends or what it crosses. 90 days after 1 January 2024
    // is 31 March, so April gets no tick. The range across midnight names the new day among its
    // labels, which leaves only the year to share. The one across the epoch has ticks in both 1969
    // and 1970, so no date is shared and the offset is empty.
    const std::vector<Case> cases = {
        {"hours",
         T_2024_03_10_1400,
         T_2024_03_10_1400 + 3 * 3600,
         4,
         {"14:00", "15:00", "16:00", "17:00"},
         "2024-03-10"},
        {"seconds",
         T_2024_03_10_1430,
         T_2024_03_10_1430 + 30,
         4,
         {"14:30:00", "14:30:10", "14:30:20", "14:30:30"},
         "2024-03-10"},
        {"milliseconds",
         T_2024_03_10_1430,
         T_2024_03_10_1430 + 0.05,
         6,
         {"14:30:00.00", "14:30:00.01", "14:30:00.02", "14:30:00.03", "14:30:00.04", "14:30:00.05"},
         "2024-03-10"},
        {"midnight shows the day",
         T_2024_03_10 - 6 * 3600,
         T_2024_03_10 + 6 * 3600,
         5,
         {"18:00", "21:00", "Mar 10", "03:00", "06:00"},
         "2024"},
        {"months", T_2024_01_01, T_2024_01_01 + 90 * DAY, 4, {"Jan", "Feb", "Mar"}, "2024"},
        {"days",
         T_2024_03_10,
         T_2024_03_10 + 3 * DAY,
         4,
         {"Mar 10", "Mar 11", "Mar 12", "Mar 13"},
         "2024"},
        {"years",
         T_2024_01_01,
         T_2024_01_01 + 73000 * DAY,
         5,
         {"2050", "2100", "2150", "2200"},
         ""},
        {"the epoch from before", -10, 20, 4, {"23:59:50", "00:00:00", "00:00:10", "00:00:20"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> ticks = time_ticks(c.t0, c.t1, c.count);
        std::vector<std::string> labels;
        std::string offset;
        // The labels are made from the ticks alone; neither the range nor the wished count is
        // passed on.
        sketra::time_labels(ticks.data(), static_cast<int>(ticks.size()), labels, offset);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(offset, c.offset);
    }
}

// The inner EXPECT_EQ checks the returned count while stdout_of captures what the same call
// prints, so one call proves both.
TEST(TimeTicks, BadInputGivesNoTicksAndOneLine) {
    double ticks[4];
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(g_time_ticks(NAN, 1, 4, ticks, 4), 0); }),
              "g_time_ticks: the range is not finite\n");
    // 1e300 is a finite double, yet a time this far out is refused with the same line as NAN.
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(g_time_ticks(0, 1e300, 4, ticks, 4), 0); }),
              "g_time_ticks: the range is not finite\n");
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(g_time_ticks(0, 100, 4, nullptr, 4), 0); }),
              "g_time_ticks: no room for ticks\n");
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(g_time_ticks(0, 100, 4, ticks, 0), 0); }),
              "g_time_ticks: no room for ticks\n");
    // Reversed bounds are the same range; max_ticks cuts the list.
    EXPECT_EQ(g_time_ticks(100, 0, 4, ticks, 2), 2);
    // The lower bound comes first although it was passed second, so the ticks ascend and the cut
    // drops later ones.
    EXPECT_EQ(ticks[0], 0);
}

// ---------------------------------------------------------------- in the axes

constexpr int SCALE = 43;

class TimeAxesTest : public SketraTest {
protected:
    // The scale's settings live in the library, not in the fixture, so each test hands the scale
    // back with time axes, chosen ticks and log axes off.
    void TearDown() override {
        g_time_axes(SCALE, 0, 0);
        g_axis_ticks(SCALE, 0, nullptr, nullptr, 0);
        g_axis_ticks(SCALE, 1, nullptr, nullptr, 0);
        g_log_axes(SCALE, 0, 0);
        g_def_scale_2D(SCALE, 0, 1, 0, 1, 0, 0, 800, 600);
    }
    // Lays out the currently selected scale, so a test must call g_sel_scale first. The text size
    // is fixed at 14 for the call and then put back. EXPECT_TRUE is used because ASSERT_TRUE
    // cannot return from a function with a result, and because the size must be restored after a
    // failure too.
    static sketra::G_AXES_LAYOUT layout() {
        const float size = g_current_text_size;
        g_text_size(14);
        sketra::G_AXES_LAYOUT out;
        EXPECT_TRUE(sketra::axes_2D_layout("", "", out));
        g_text_size(size);
        return out;
    }
};

TEST_F(TimeAxesTest, ChosenTicksCarryTheirLabels) {
    g_def_scale_2D(SCALE, 0, 4, 0, 7, 100, 100, 600, 400);
    const double x[] = {1, 2, 3}, y[] = {0, 3.14159265358979, 6.28318530717959, 100};
    const char* const names[] = {"apples", "pears", "plums"};
    const char* const pis[] = {"0", "π", nullptr, "far"};
    g_axis_ticks(SCALE, 0, x, names, 3);
    g_axis_ticks(SCALE, 1, y, pis, 4);
    g_sel_scale(SCALE);
    const sketra::G_AXES_LAYOUT l = layout();
    EXPECT_EQ(l.x_values, (std::vector<double>{1, 2, 3}));
    // The value out of range is left out; a null label shows the value.
    EXPECT_EQ(l.y_values, (std::vector<double>{0, 3.14159265358979, 6.28318530717959}));
    // 2π at the fewest decimals within a millionth of the ticks' gap (π).
    EXPECT_EQ(l.texts,
              (std::vector<std::string>{"apples", "pears", "plums", "0", "π", "6.283185"}));
    // Tick positions: x 1 of 0..4 over 600 units from 100.
    ASSERT_EQ(l.x_ticks.size(), 3u);
    // 100 + 600 * 1 / 4 = 250, and x = 3 gives 100 + 600 * 3 / 4 = 550.
    EXPECT_NEAR(l.x_ticks[0], 250, 0.01);
    EXPECT_NEAR(l.x_ticks[2], 550, 0.01);
    // n = 0: automatic again.
    g_axis_ticks(SCALE, 0, nullptr, nullptr, 0);
    // The scale is still selected, so this new layout shows the change at once.
    EXPECT_EQ(layout().x_values, (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(TimeAxesTest, ChosenTicksOnALogAxisAreValues) {
    g_def_scale_2D(SCALE, 1, 1000, 0, 1, 100, 100, 600, 400);
    g_log_axes(SCALE, 1, 0);
    const double x[] = {2, 20, 200};
    g_axis_ticks(SCALE, 0, x, nullptr, 3);
    g_sel_scale(SCALE);
    const sketra::G_AXES_LAYOUT l = layout();
    ASSERT_EQ(l.x_ticks.size(), 3u);
    // The axis spans three decades, so 20 lies at log10(20) / 3 = 0.434 of the width, near 360.2.
    // The ticks are given as 2, 20 and 200, not as their logarithms.
    EXPECT_NEAR(l.x_ticks[1], 100 + 600 * std::log10(20.0) / 3, 0.01);
    EXPECT_EQ(l.texts[0], "2");
    EXPECT_EQ(l.texts[2], "200");
}

TEST_F(TimeAxesTest, ATimeAxisTicksTheCalendar) {
    // Days since 1970 as a linear scale of small numbers: 2024-03-10 .. 13.
    g_def_scale_2D(SCALE, T_2024_03_10, T_2024_03_10 + 3 * DAY, 0, 1, 100, 100, 600, 400);
    g_time_axes(SCALE, 1, 0);
    g_sel_scale(SCALE);
    const sketra::G_AXES_LAYOUT l = layout();
    ASSERT_GE(l.x_values.size(), 2u);
    EXPECT_EQ(l.x_values.front(), T_2024_03_10);
    // The label is searched for anywhere in the list, so the test does not depend on how many
    // ticks the layout picks.
    EXPECT_NE(std::find(l.texts.begin(), l.texts.end(), "Mar 11"), l.texts.end());
    EXPECT_NE(std::find(l.texts.begin(), l.texts.end(), "2024"), l.texts.end()) << "the year once";
    // y stays automatic.
    EXPECT_EQ(l.y_values.front(), 0);
}

// Three hours of 2024-03-10 in UTC seconds: the times of day, the date once.
TEST_F(TimeAxesTest, ATimeAxisAtTodaysTimesLabelsTheHours) {
    // Ten minutes of margin on both sides make the range 10800 + 1200 = 12000 s and keep the first
    // and last hour off the edges.
    g_def_scale_2D(SCALE, T_2024_03_10_1400 - 600, T_2024_03_10_1400 + 3 * 3600 + 600, 0, 1, 100,
                   100, 400, 300);
    g_time_axes(SCALE, 1, 0);
    g_sel_scale(SCALE);
    const sketra::G_AXES_LAYOUT l = layout();
    EXPECT_EQ(l.x_values,
              (std::vector<double>{T_2024_03_10_1400, T_2024_03_10_1400 + 3600,
                                   T_2024_03_10_1400 + 7200, T_2024_03_10_1400 + 10800}));
    const std::vector<std::string> texts(l.texts.begin(), l.texts.begin() + 5);
    EXPECT_EQ(texts, (std::vector<std::string>{"14:00", "15:00", "16:00", "17:00", "2024-03-10"}));
    // Each tick where its time lies: 600 s of the 12000 s range from the left.
    EXPECT_NEAR(l.x_ticks[0], 100 + 400 * 600.0 / 12000, 1e-3);
}

TEST_F(TimeAxesTest, BadInputChangesNothing) {
    // Calls with n = 1 read only the valid first value, so the axis or the scale id is their only
    // error; n = 2 brings in the NAN.
    const double v[] = {1, NAN};
    EXPECT_EQ(stdout_of([&] { g_axis_ticks(SCALE, 2, v, nullptr, 1); }),
              "g_axis_ticks: the axis is neither 0 (x) nor 1 (y)\n");
    EXPECT_EQ(stdout_of([&] { g_axis_ticks(SCALE, 0, v, nullptr, -1); }),
              "g_axis_ticks: n is negative\n");
    // Null values are an error only with a count above 0; with n = 0 they are the way back to
    // automatic ticks.
    EXPECT_EQ(stdout_of([&] { g_axis_ticks(SCALE, 0, nullptr, nullptr, 2); }),
              "g_axis_ticks: the values are null\n");
    EXPECT_EQ(stdout_of([&] { g_axis_ticks(SCALE, 0, v, nullptr, 2); }),
              "g_axis_ticks: a value is not finite\n");
    EXPECT_EQ(stdout_of([&] { g_axis_ticks(200, 0, v, nullptr, 1); }),
              "g_axis_ticks: no 2D scale has this id\n");
    EXPECT_EQ(stdout_of([&] { g_time_axes(-1, 1, 1); }), "g_time_axes: no 2D scale has this id\n");
    g_def_scale_2D(SCALE, 0, 4, 0, 7, 100, 100, 600, 400);
    g_sel_scale(SCALE);
    // Automatic ticks on x show that none of the refused calls left chosen values behind.
    EXPECT_EQ(layout().x_values, (std::vector<double>{0, 1, 2, 3, 4}));
}

}  // namespace
