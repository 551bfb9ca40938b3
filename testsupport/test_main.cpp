// Shared main of the test executables: a private environment, then GoogleTest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    qmk_test::InitTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new WorkingFolderReset);
    int rc = RUN_ALL_TESTS();
    qmk_test::CleanTestEnvironment();
    return rc;
}
