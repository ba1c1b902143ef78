// The Morfen Simulator's command line: the parser's table of good, bad and
// edge values, and the program run as a child for its exit statuses, its
// messages, and the pictures and movie it leaves.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "morfen_options.h"
#include "simulator_test.h"

namespace {

using morfen_test::read_file;

// The tests compare this text verbatim: a refusal must end with it on standard error, and --help
// must begin with it on standard output. It carries no newline, so each use adds its own. A
// changed option has to be changed here too, and in the list that HelpListsEveryOption searches
// for.
constexpr const char* USAGE_LINE =
    "usage: morfen_simulator [--size N] [--params a,b,c,d] [--diffusion Du,Dv] [--dt DT] "
    "[--seed S] [--steps-per-frame K] [--frames F] [--png PATTERN] [--movie FILE] [--headless] "
    "[--view triangles|image] [--contour LEVEL] [--math] [--help]";

// ------------------------------------------------------------ the parser

struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // The options alone, without a program name. The pointers refer to string literals, so they
    // stay valid however often the case is copied.
    std::vector<const char*> args;
    MorfenParse expected;
    // Compared for good lines as well: "" demands that a run or help result leaves the message
    // empty.
    const char* error;  // the reason for a bad line, or ""
};

// GoogleTest prints the parameter of a failed case through this operator; without it the report
// would show the raw bytes of the struct. It has to stay in the namespace of ParseCase to be
// found.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

class SimulatorOptionsParse : public ::testing::TestWithParam<ParseCase> {};

// Only the verdict and the message are checked here; that accepted values land in the right fields
// is the work of ReachTheOptions below.
TEST_P(SimulatorOptionsParse, AcceptsOrRefusesWithTheReason) {
    const ParseCase& c = GetParam();
    // Fresh for each case, so whatever the line leaves out keeps its default. The stability cases
    // depend on this: "--dt 0.03" alone is refused because the default Dv of 10 gives 0.03 * 10 *
    // 4 = 1.2.
    MorfenOptions options;
    std::string error;
    EXPECT_EQ(morfen_test::parse_command_line(c.args, &options, &error), c.expected);
    EXPECT_EQ(error, c.error);
}

// Ranges are probed on both sides of a limit: 8 passes and 7 fails, 4096 passes and 4097 fails,
// 4294967295 (the largest 32-bit unsigned value) passes and one more fails. A value may follow its
// option as the next word or after '='. DiffusionPastTheLimit reaches 1.2 by the other factor: 300
// * 0.001 * 4, with the default time step. The lambda at the end turns each case's name into the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, SimulatorOptionsParse,
    ::testing::Values(
        ParseCase{"Nothing", {}, MorfenParse::run, ""},
        ParseCase{"Help", {"--help"}, MorfenParse::help, ""},
        ParseCase{"SmallestSize", {"--size", "8"}, MorfenParse::run, ""},
        ParseCase{"LargestSize", {"--size=4096"}, MorfenParse::run, ""},
        ParseCase{"SizeTooSmall",
                  {"--size", "7"},
                  MorfenParse::bad,
                  "--size takes a whole number from 8 to 4096, not '7'"},
        ParseCase{"SizeTooLarge",
                  {"--size", "4097"},
                  MorfenParse::bad,
                  "--size takes a whole number from 8 to 4096, not '4097'"},
        ParseCase{"SizeNotANumber",
                  {"--size", "12x"},
                  MorfenParse::bad,
                  "--size takes a whole number from 8 to 4096, not '12x'"},
        ParseCase{"SizeMissing", {"--size"}, MorfenParse::bad, "--size needs a value"},
        ParseCase{"Params", {"--params", "2.5,0.75,-0.125,1e-1"}, MorfenParse::run, ""},
        ParseCase{"ThreeParams",
                  {"--params", "1,2,3"},
                  MorfenParse::bad,
                  "--params takes four numbers a,b,c,d, not '1,2,3'"},
        ParseCase{"ParamNotFinite",
                  {"--params", "1,2,inf,4"},
                  MorfenParse::bad,
                  "--params takes four numbers a,b,c,d, not '1,2,inf,4'"},
        ParseCase{"EmptyParam",
                  {"--params", "1,,3,4"},
                  MorfenParse::bad,
                  "--params takes four numbers a,b,c,d, not '1,,3,4'"},
        ParseCase{"Diffusion", {"--diffusion", "0,25"}, MorfenParse::run, ""},
        ParseCase{"NegativeDiffusion",
                  {"--diffusion", "-1,10"},
                  MorfenParse::bad,
                  "--diffusion takes two numbers Du,Dv >= 0, not '-1,10'"},
        // dt * max(Du, Dv) * 4 is exactly 1 here: the limit itself is stable.
        ParseCase{"TimeStepAtTheLimit", {"--dt", "0.025"}, MorfenParse::run, ""},
        ParseCase{"TimeStepPastTheLimit",
                  {"--dt", "0.03"},
                  MorfenParse::bad,
                  "unstable: dt * max(Du, Dv) * 4 = 1.2 exceeds 1, the limit of the explicit "
                  "step on a grid of spacing 1; choose a smaller --dt or --diffusion"},
        ParseCase{"DiffusionPastTheLimit",
                  {"--diffusion", "300,1"},
                  MorfenParse::bad,
                  "unstable: dt * max(Du, Dv) * 4 = 1.2 exceeds 1, the limit of the explicit "
                  "step on a grid of spacing 1; choose a smaller --dt or --diffusion"},
        ParseCase{
            "ZeroTimeStep", {"--dt", "0"}, MorfenParse::bad, "--dt takes a number > 0, not '0'"},
        ParseCase{"SeedZero", {"--seed", "0"}, MorfenParse::run, ""},
        ParseCase{"LargestSeed", {"--seed", "4294967295"}, MorfenParse::run, ""},
        ParseCase{"SeedTooLarge",
                  {"--seed", "4294967296"},
                  MorfenParse::bad,
                  "--seed takes a whole number from 0 to 4294967295, not '4294967296'"},
        ParseCase{"NegativeSeed",
                  {"--seed", "-1"},
                  MorfenParse::bad,
                  "--seed takes a whole number from 0 to 4294967295, not '-1'"},
        ParseCase{"OneStepPerFrame", {"--steps-per-frame", "1"}, MorfenParse::run, ""},
        ParseCase{"NoStepsPerFrame",
                  {"--steps-per-frame", "0"},
                  MorfenParse::bad,
                  "--steps-per-frame takes a whole number from 1 to 1048576, not '0'"},
        ParseCase{"NoFrames",
                  {"--frames", "0"},
                  MorfenParse::bad,
                  "--frames takes a whole number from 1 to 1000000000, not '0'"},
        ParseCase{"PngPattern", {"--png", "out/frame_%05d.png"}, MorfenParse::run, ""},
        ParseCase{"PngWithoutNumber", {"--png", "100%%.png"}, MorfenParse::run, ""},
        ParseCase{"PngTwoNumbers",
                  {"--png", "%d_%d.png"},
                  MorfenParse::bad,
                  "--png takes a file name pattern with at most one %d or %0Nd (N = 1..9) and "
                  "%% for a percent sign, not '%d_%d.png'"},
        ParseCase{"PngStrayPercent",
                  {"--png", "50%.png"},
                  MorfenParse::bad,
                  "--png takes a file name pattern with at most one %d or %0Nd (N = 1..9) and "
                  "%% for a percent sign, not '50%.png'"},
        ParseCase{"EmptyMovie", {"--movie", ""}, MorfenParse::bad, "--movie takes a file name"},
        ParseCase{"Headless", {"--headless"}, MorfenParse::run, ""},
        ParseCase{
            "HeadlessWithValue", {"--headless=1"}, MorfenParse::bad, "--headless takes no value"},
        ParseCase{"Math", {"--math"}, MorfenParse::run, ""},
        ParseCase{"MathWithValue", {"--math=yes"}, MorfenParse::bad, "--math takes no value"},
        ParseCase{"ViewTriangles", {"--view", "triangles"}, MorfenParse::run, ""},
        ParseCase{"ViewImage", {"--view", "image"}, MorfenParse::run, ""},
        ParseCase{"ViewUnknown",
                  {"--view", "dots"},
                  MorfenParse::bad,
                  "--view takes triangles or image, not 'dots'"},
        ParseCase{"UnknownOption", {"--colour"}, MorfenParse::bad, "unknown option --colour"},
        ParseCase{"Argument", {"run"}, MorfenParse::bad, "unknown option run"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The model values, the seed and the steps per frame all differ from the defaults checked in the
// next test, so an option that was parsed but not stored would show. The line must also pass the
// stability check: 0.005 * 8 * 4 = 0.16, well below 1.
TEST(SimulatorOptionsValues, ReachTheOptions) {
    // Laid out as main receives it, with the program name first, but without the closing null
    // pointer. The parser therefore has to stop at the count it is given.
    const char* argv[] = {"morfen_simulator",
                          "--size",
                          "257",
                          "--params",
                          "2.5,0.75,-0.125,4",
                          "--diffusion",
                          "2,8",
                          "--dt",
                          "0.005",
                          "--seed",
                          "7",
                          "--steps-per-frame",
                          "16",
                          "--frames",
                          "3",
                          "--png",
                          "a%d.png",
                          "--movie",
                          "m.mp4",
                          "--headless",
                          "--math"};
    MorfenOptions o;
    std::string error;
    // Fatal on failure, because after a refusal the fields below would say nothing about the
    // values; the parser's own reason is printed instead.
    ASSERT_EQ(morfen_parse_options(sizeof argv / sizeof argv[0], argv, &o, &error),
              MorfenParse::run)
        << error;
    EXPECT_EQ(o.size, 257);
    // Exact comparison is fair here: 2.5, 0.75, -0.125 and 4 have exact binary forms.
    EXPECT_EQ(o.a, 2.5);
    EXPECT_EQ(o.b, 0.75);
    EXPECT_EQ(o.c, -0.125);
    EXPECT_EQ(o.d, 4.0);
    EXPECT_EQ(o.u_diffusion, 2.0);
    EXPECT_EQ(o.v_diffusion, 8.0);
    // 0.005 has no exact binary form, so this holds only if the parser yields the same nearest
    // double as the compiler does for the literal.
    EXPECT_EQ(o.time_step, 0.005);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.steps_per_frame, 16);
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.png_pattern, "a%d.png");
    EXPECT_EQ(o.movie, "m.mp4");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.math);
    // Du dt and Dv dt: 0.01 and 0.04 as products of the given doubles.
    const morfen::Coefficients k = morfen_coefficients(o);
    // The comparison is exact, so the product must be formed and kept in double; rounding to float
    // on the way would give a different value and fail.
    EXPECT_EQ(k.u_diffusion, 2.0 * 0.005);
    EXPECT_EQ(k.v_diffusion, 8.0 * 0.005);
    EXPECT_EQ(k.time_step, 0.005);
    EXPECT_TRUE(morfen_options_differ_from_default(o));
}

// The default command line gives exactly the simulator's coefficients.
TEST(SimulatorOptionsValues, DefaultsAreTheSimulatorsModel) {
    // Nothing is parsed: the values are those of a default-constructed MorfenOptions, which a
    // command line then overrides option by option.
    const MorfenOptions o;
    const morfen::Coefficients k = morfen_coefficients(o);
    // The coefficients already contain the time step: Du = 1 and Dv = 10 times dt = 0.001 give
    // 0.001 and 0.01.
    EXPECT_EQ(k.u_diffusion, 0.001);
    EXPECT_EQ(k.v_diffusion, 0.01);
    EXPECT_EQ(k.time_step, 0.001);
    EXPECT_EQ(k.a, 3.0);
    EXPECT_EQ(k.b, 2.0);
    EXPECT_EQ(k.c, 0.0);
    EXPECT_EQ(k.d, 1.0);
    EXPECT_EQ(o.size, 100);
    EXPECT_EQ(o.seed, 19830413u);
    EXPECT_EQ(o.steps_per_frame, 200);
    EXPECT_FALSE(morfen_options_differ_from_default(o));
}

// ---------------------------------------------------- the program itself

struct Outcome {
    // Stays -1 when the program could not be started, a value that neither an exit status (0 to
    // 255) nor 128 plus a signal number can take.
    int status = -1;
    std::string out, err;
};

// A fresh directory for one run's files.
std::string scratch_directory() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in
    // them, not a literal.
    std::string pattern = sketra_test::private_home() + "/runXXXXXX";
    // On success the string now holds the real directory name; a failure is reported as an empty
    // string.
    return mkdtemp(&pattern[0]) ? pattern : "";
}

// Runs the simulator with these arguments and waits; its standard output
// and error go to files in `directory`.
Outcome run_simulator(const std::vector<std::string>& args, const std::string& directory) {
    Outcome outcome;
    const std::string out_path = directory + "/stdout.txt", err_path = directory + "/stderr.txt";
    const pid_t pid = morfen_test::start_simulator(args, out_path, err_path);
    if (pid < 0) return outcome;
    int status = 0;
    // Blocks until the child has ended. The two output files must not be read earlier, or they
    // could still be incomplete.
    waitpid(pid, &status, 0);
    // A child killed by a signal is reported as a shell would do it, for example 128 + 11 = 139
    // for a segmentation fault, so a crash cannot pass for one of the expected statuses 0, 1 and
    // 2.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
    return outcome;
}

// A file counts only if it has content, so an empty file left by a failed write is treated like a
// missing one.
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    // The reason alone; the test adds the program's prefix, the newlines and the usage line around
    // it.
    std::string message;
};

class SimulatorCommandLine : public ::testing::TestWithParam<RefusalCase> {};

// A bad line: the reason and the usage line on standard error, status 2,
// nothing on standard output and no window (a picture would be written).
TEST_P(SimulatorCommandLine, RefusesBeforeAnythingStarts) {
    const RefusalCase& c = GetParam();
    const std::string dir = scratch_directory();
    std::vector<std::string> args = c.args;
    // The added options are valid, so a refusal can only come from the case's own. If the bad line
    // were accepted by mistake, they make the run end after one frame and leave a picture that the
    // last check finds. They go at the end so that an option and its value in the case stay
    // together.
    args.insert(args.end(), {"--headless", "--frames", "1", "--png", dir + "/never.png"});
    const Outcome o = run_simulator(args, dir);
    EXPECT_EQ(o.status, 2);
    // Equality, not a search: any extra line on standard error, such as a library warning, fails
    // the test.
    EXPECT_EQ(o.err, "morfen_simulator: " + c.message + "\n" + USAGE_LINE + "\n");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(exists(dir + "/never.png"));
}

// One case for each kind of refusal: an unknown name, a value out of range, and values that are
// valid alone but unstable together (0.1 * 10 * 4 = 4 with the default Dv). The parser's table
// above covers the rest; these show that the reason reaches the user.
INSTANTIATE_TEST_SUITE_P(
    Table, SimulatorCommandLine,
    ::testing::Values(
        RefusalCase{"UnknownOption", {"--fast"}, "unknown option --fast"},
        RefusalCase{
            "SizeTooSmall", {"--size", "7"}, "--size takes a whole number from 8 to 4096, not '7'"},
        RefusalCase{"Unstable",
                    {"--dt", "0.1"},
                    "unstable: dt * max(Du, Dv) * 4 = 4 exceeds 1, the limit of the explicit "
                    "step on a grid of spacing 1; choose a smaller --dt or --diffusion"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Help that was asked for is a success: status 0 with the text on standard output, whereas a
// refusal prints its usage line on standard error with status 2.
TEST(SimulatorProgram, HelpListsEveryOption) {
    const Outcome o = run_simulator({"--help"}, scratch_directory());
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // rfind with start position 0 can match only at the very beginning, so this tests that the
    // output starts with the usage line.
    EXPECT_EQ(o.out.rfind(std::string(USAGE_LINE) + "\n", 0), 0u) << o.out;
    // Each entry is searched for with two spaces before it. In the usage line the options follow a
    // bracket, so only the descriptive list below it can match. The last three entries are keys;
    // the spaces after "C" keep a word that merely begins with C from matching.
    for (const char* option :
         {"--size N", "--params a,b,c,d", "--diffusion Du,Dv", "--dt DT", "--seed S",
          "--steps-per-frame K", "--frames F", "--png PATTERN", "--movie FILE", "--headless",
          "--view triangles|image", "--contour LEVEL", "--math", "Space", "Escape", "C  "})
        EXPECT_NE(o.out.find(std::string("  ") + option), std::string::npos)
            << option << " missing from:\n"
            << o.out;
}

// Frames are numbered from 0, so three frames fill %03d with 000, 001 and 002. The check for
// frame_003.png catches a run that draws one frame too many.
TEST(SimulatorProgram, HeadlessFramesLeaveOnePicturePerFrame) {
    const std::string dir = scratch_directory();
    const Outcome o =
        run_simulator({"--headless", "--frames", "3", "--png", dir + "/frame_%03d.png"}, dir);
    EXPECT_EQ(o.status, 0) << o.err;
    for (const char* name : {"frame_000.png", "frame_001.png", "frame_002.png"})
        EXPECT_TRUE(exists(dir + "/" + name)) << name;
    EXPECT_FALSE(exists(dir + "/frame_003.png"));
}

TEST(SimulatorProgram, MovieOfALargerGrid) {
    // The shell's "command -v" fails when ffmpeg is not on PATH; the test is then skipped, since a
    // missing tool says nothing about the simulator.
    if (system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    const std::string dir = scratch_directory();
    // A size of 300 is three times the default of 100 on each side, while 50 steps per frame are a
    // quarter of the default 200.
    const Outcome o = run_simulator({"--headless", "--size", "300", "--frames", "4",
                                     "--steps-per-frame", "50", "--movie", dir + "/run.mp4"},
                                    dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(exists(dir + "/run.mp4"));
}

// A time step at the stability limit with strong reaction still blows up:
// the run stops with a message instead of drawing garbage.
TEST(SimulatorProgram, NonFiniteFieldStopsWithStatusOne) {
    const std::string dir = scratch_directory();
    // The parser lets this line through, because 0.025 * 10 * 4 is exactly 1 and its check looks
    // only at diffusion and time step, not at --params. The failure must therefore be noticed
    // while the steps run, which is why the status is 1 and not the 2 of a refused line.
    const Outcome o = run_simulator(
        {"--headless", "--dt", "0.025", "--diffusion", "10,10", "--params", "3,2,0,1000",
         "--steps-per-frame", "10", "--frames", "100", "--png", dir + "/f%d.png"},
        dir);
    EXPECT_EQ(o.status, 1);
    // The text is matched only up to the step number, so the test does not depend on the exact
    // step at which the field overflows.
    EXPECT_NE(o.err.find("morfen_simulator: the field is no longer finite at step "),
              std::string::npos)
        << o.err;
    EXPECT_TRUE(exists(dir + "/f0.png")) << "the first, finite frame is shown";
}

// An output folder that is missing or is not a folder: refused like a bad
// option, before the window opens or a step is taken. The folder of --png
// is that of frame 0's file. (Run as root, permissions would not stop the
// writes, so the cases use paths that cannot exist.)
struct FolderCase {
    const char* name;
    // Used twice: passed to the program, and expected at the start of the refusal.
    const char* option;
    const char* file;    // under the run's directory, which holds a regular file "plain"
    const char* folder;  // the folder named in the refusal, under the run's directory
    const char* reason;
};

class SimulatorOutputFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SimulatorOutputFolder, IsRefusedBeforeAnythingStarts) {
    const FolderCase& c = GetParam();
    const std::string dir = scratch_directory();
    // The temporary stream creates an empty file and closes it at the end of this statement,
    // before the child starts. The check is fatal because the cases below "plain" would otherwise
    // meet a missing path and get a different reason.
    ASSERT_TRUE(std::ofstream(dir + "/plain").good());
    const Outcome o =
        run_simulator({"--headless", "--frames", "1", c.option, dir + "/" + c.file}, dir);
    EXPECT_EQ(o.status, 2);
    // For "--png" with "missing/a%d.png" this expects "--png cannot write into the folder
    // '<dir>/missing': No such file or directory", then the usage line.
    EXPECT_EQ(o.err, std::string("morfen_simulator: ") + c.option +
                         " cannot write into the folder '" + dir + "/" + c.folder +
                         "': " + c.reason + "\n" + USAGE_LINE + "\n");
    EXPECT_EQ(o.out, "");
}

// The folder is taken from the expanded name, not from the pattern: "run%03d/a.png" becomes
// run000/a.png for frame 0, and "100%%/a%d.png" becomes 100%/a0.png. "plain/sub" does not exist
// either, but the path runs through a regular file, so the system's reason is "Not a directory".
INSTANTIATE_TEST_SUITE_P(
    Table, SimulatorOutputFolder,
    ::testing::Values(FolderCase{"PngFolderMissing", "--png", "missing/a%d.png", "missing",
                                 "No such file or directory"},
                      FolderCase{"PngFolderIsAFile", "--png", "plain/a%d.png", "plain",
                                 "Not a directory"},
                      FolderCase{"PngPathThroughAFile", "--png", "plain/sub/a%d.png", "plain/sub",
                                 "Not a directory"},
                      FolderCase{"PngFolderOfFrameZero", "--png", "run%03d/a.png", "run000",
                                 "No such file or directory"},
                      FolderCase{"PngFolderWithAPercentSign", "--png", "100%%/a%d.png", "100%",
                                 "No such file or directory"},
                      FolderCase{"MovieFolderMissing", "--movie", "missing/run.mp4", "missing",
                                 "No such file or directory"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// The pattern has no slash, so there is no folder part to check; the picture must be accepted and
// land in the child's working directory.
TEST(SimulatorProgram, PicturesInTheCurrentFolderNeedNoFolderInThePattern) {
    const std::string dir = scratch_directory();
    char previous[4096];
    // Saved first, since the working directory belongs to the whole test process and not to this
    // test.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The child inherits this directory, and "here%d.png" is resolved against it.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const Outcome o = run_simulator({"--headless", "--frames", "1", "--png", "here%d.png"}, dir);
    // Restored before the results are checked, so that a failed expectation cannot leave later
    // tests running in the scratch directory.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(exists(dir + "/here0.png"));
}

// The check may be called with options the parser did not make: a pattern
// it would refuse (a '%' at the end) is looked at as written, and nothing
// past the pattern's end is read.
TEST(SimulatorOutputFolders, PatternTheParserRefusesIsLookedAtAsWritten) {
    const std::string dir = scratch_directory();
    MorfenOptions o;
    // Set directly, without the parser, and the check is called in this process, without starting
    // the simulator. The folder part, "missing", was never created.
    o.png_pattern = dir + "/missing/frame%";
    std::string error;
    EXPECT_FALSE(morfen_output_folders_writable(o, &error));
    EXPECT_EQ(error, "--png cannot write into the folder '" + dir +
                         "/missing': No such file or directory");
    // The same odd pattern in a folder that exists is accepted: the function judges the folder,
    // not whether the pattern is well formed.
    o.png_pattern = dir + "/frame%";
    // Emptied so that a message printed by the next check can only come from the second call.
    error.clear();
    EXPECT_TRUE(morfen_output_folders_writable(o, &error)) << error;
}

// Sets an environment variable while it lives; the previous value returns.
class ScopedVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive the object, as a string
    // literal does.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Remembers whether the variable existed at all, since one set to an empty string must
        // come back empty and not unset.
        had_ = old != nullptr;
        // The text is copied before setenv runs, because the pointer from getenv may no longer be
        // valid once the variable is changed.
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    // Not copyable: a copy would restore the old value a second time, possibly after the variable
    // had been set anew.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// A movie that cannot be recorded (no ffmpeg on PATH) is a lost output:
// the library's line, then the stop with status 1 before any frame.
TEST(SimulatorProgram, MovieThatCannotStartStopsWithStatusOne) {
    const std::string dir = scratch_directory();
    // Declared outside the block so that the result outlives the changed PATH.
    Outcome o;
    {
        // The directory is never created, so a search along PATH finds no program. The child
        // inherits the setting, and the end of the block puts the old PATH back before the checks
        // and the tests that follow.
        ScopedVariable path("PATH", (dir + "/no-programs-here").c_str());
        o = run_simulator(
            {"--headless", "--frames", "3", "--png", dir + "/f%d.png", "--movie", dir + "/run.mp4"},
            dir);
    }
    EXPECT_EQ(o.status, 1);
    // The library reports the cause on standard output, while the program's own message goes to
    // standard error; both are compared in full.
    EXPECT_EQ(o.out,
              "g_start_movie: ffmpeg is not installed (not found on PATH); no movie is recorded\n");
    EXPECT_EQ(o.err, "morfen_simulator: the output could not be saved at step 0; stopping\n");
    // The --png pattern is valid and would have worked, so the absence of frame 0 shows that the
    // lost movie ended the run before the first picture.
    EXPECT_FALSE(exists(dir + "/f0.png"));
}

}  // namespace
