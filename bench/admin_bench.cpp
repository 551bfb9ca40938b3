// qmk_admin_bench: the administrator's enterprise file at the size of a large installation
// (Google Benchmark). Built with the project, run by hand like qmk_bench:
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target qmk_admin_bench
//     build-bench/bench/qmk_admin_bench
//
// The file holds 5,000 users in 200 groups, every password already hashed:
//   LoadListSave  the enterprise run the user dialog makes: load, the group list, the user rows
//                 with their groups, and the save (temporary file, rename)
//   UserList      the User dialog's list: one row per user with its name and group, from the
//                 loaded file (goal: under half a second)
//   HashClear     one old clear password replaced by its hash (PBKDF2, 210,000 rounds): the cost
//                 each such password adds to the first save
// Everything goes to a temporary folder that stands in for HOME and the XDG folders.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "admin/core/admin_app.h"
#include "admin/core/entr_files.h"
#include "admin/core/entr_records.h"
#include "bench/bench_home.h"
#include "foundation/appl.h"
#include "foundation/password.h"
#include "foundation/status.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;

constexpr int kUsers = 5000;
constexpr int kGroups = 200;

bool WriteInstallation() {
    const fs::path prog = g_folder / "prog";
    fs::create_directories(prog);
    std::ofstream out(prog / "qmk_entr.ini", std::ios::binary);
    // One hashed form for every user: the file's size and parsing are what count here.
    const std::string hashed = Password_Hash("Secret1", 1);
    out << "[Enterprise.Install]\r\nName = Main Office\r\n";
    for (int g = 0; g < kGroups; ++g)
        out << "\r\n[Enterprise.Group.G" << g << "]\r\nName = Group " << g << "\r\nSave = TRUE\r\n";
    for (int u = 0; u < kUsers; ++u) {
        out << "\r\n[Enterprise.User.user" << u << "]\r\nName = User Number " << u
            << "\r\nPass = " << hashed << "\r\nGroup = g" << (u % kGroups) << "\r\nSave = TRUE\r\n";
    }
    Appl_SetProgramFolder(prog.c_str());
    return out.good() && Admin_SetApplication(0) == kStatusOk;
}

void BM_LoadListSave(benchmark::State& state) {
    for (auto _ : state) {
        if (Admin_LoadEnterpriseFile() != kStatusOk) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(Entr_ListGroups(true));
        benchmark::DoNotOptimize(Entr_ListUserRows());
        if (Entr_SaveFile() != kStatusOk) state.SkipWithError("save failed");
        Admin_EndEdit();
    }
}
BENCHMARK(BM_LoadListSave)->Unit(benchmark::kMillisecond);

void BM_UserList(benchmark::State& state) {
    if (Admin_LoadEnterpriseFile() != kStatusOk) state.SkipWithError("load failed");
    for (auto _ : state) {
        std::vector<std::string> logins;
        benchmark::DoNotOptimize(Admin_UserListRows(&logins));
    }
    Admin_EndEdit();
}
BENCHMARK(BM_UserList)->Unit(benchmark::kMillisecond);

void BM_HashClear(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Password_Hash("Secret1"));
}
BENCHMARK(BM_HashClear)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "qmk_admin_bench: no temporary folder\n");
        return 1;
    }
    const int status =
        Bench_Run(argc, argv, "qmk_admin_bench", "the installation", WriteInstallation, g_folder);
    return status;
}
