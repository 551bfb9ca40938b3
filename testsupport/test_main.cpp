// Shared main of the test executables: a private environment, then GoogleTest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

extern char** environ;

namespace qmk_test {
void InitTestEnvironment();
void CleanTestEnvironment();
}  // namespace qmk_test

namespace {

// A case that changes the working folder (and perhaps removes it) leaves the next case of the
// same process without one: every case starts in the folder the executable was started in.
class WorkingFolderReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        const char* start = testing::UnitTest::GetInstance()->original_working_dir();
        if (start && *start && chdir(start) != 0)
            ADD_FAILURE() << "cannot go back to " << start << ": " << std::strerror(errno);
    }
};

std::map<std::string, std::string> Environment() {
    std::map<std::string, std::string> vars;
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals) vars[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
    }
    return vars;
}

// A case that sets a variable (a stand-in program first on PATH) would leave it for the later
// cases: every case ends with the environment the cases started with.
class EnvironmentReset : public testing::EmptyTestEventListener {
    void OnEnvironmentsSetUpEnd(const testing::UnitTest&) override { start_ = Environment(); }
    void OnTestEnd(const testing::TestInfo&) override {
        for (const auto& [name, value] : Environment())
            if (!start_.count(name)) unsetenv(name.c_str());
        for (const auto& [name, value] : start_) {
            const char* now = std::getenv(name.c_str());
            if (!now || value != now) setenv(name.c_str(), value.c_str(), 1);
        }
    }
    std::map<std::string, std::string> start_;
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    qmk_test::InitTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new WorkingFolderReset);
    testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentReset);
    int rc = RUN_ALL_TESTS();
    qmk_test::CleanTestEnvironment();
    return rc;
}
