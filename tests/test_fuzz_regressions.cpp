// The saved fuzz inputs: every file in tests/fuzz/regressions/<target>/ is
// fed through the same body as the fuzzer's (tests/fuzz/fuzz_<target>.cpp),
// here built with the ordinary compiler. These are the inputs that once
// found a fault, and a few that reach each body's branches; each must run
// without a crash, a sanitizer report or a broken property.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "sketra_test.h"

namespace sketra_fuzz {

void start_library() { sketra_test::start_library(); }

void report_failure(const char* target, const char* what) {
    ADD_FAILURE() << "fuzz target " << target << ": " << what;
}

}  // namespace sketra_fuzz

namespace {

struct SavedInput {
    const sketra_fuzz::Target* target;
    std::string file;  // name inside regressions/<target>/
};

void PrintTo(const SavedInput& input, std::ostream* os) {
    *os << input.target->name << "/" << input.file;
}

std::string input_path(const SavedInput& input) {
    return std::string(SKETRA_FUZZ_REGRESSIONS) + "/" + input.target->name + "/" + input.file;
}

std::vector<SavedInput> saved_inputs() {
    std::vector<SavedInput> inputs;
    for (const sketra_fuzz::Target& target : sketra_fuzz::TARGETS) {
        const std::string folder = std::string(SKETRA_FUZZ_REGRESSIONS) + "/" + target.name;
        std::vector<std::string> files;
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                if (entry->d_name[0] != '.') files.push_back(entry->d_name);
            }
            closedir(dir);
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) inputs.push_back({&target, file});
    }
    return inputs;
}

std::string test_name(const ::testing::TestParamInfo<SavedInput>& info) {
    std::string name = std::string(info.param.target->name) + "_" + info.param.file;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

class FuzzRegression : public ::testing::TestWithParam<SavedInput> {};

TEST_P(FuzzRegression, RunsThroughItsTargetCleanly) {
    std::ifstream file(input_path(GetParam()), std::ios::binary);
    ASSERT_TRUE(file.good()) << "cannot read " << input_path(GetParam());
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    GetParam().target->body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzRegression, ::testing::ValuesIn(saved_inputs()), test_name);

}  // namespace
