// Shared main of the test executables: a private environment, then GoogleTest.
#include <gtest/gtest.h>

#include <clocale>

namespace qmk_test {
void InitTestEnvironment();
void CleanTestEnvironment();
}  // namespace qmk_test

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    qmk_test::InitTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    qmk_test::CleanTestEnvironment();
    return rc;
}
