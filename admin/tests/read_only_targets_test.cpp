// Every writer of the suite against a read-only target: the portfolio save, the export, the
// settings and registry files, the administrator's file, the file-type registration, the
// document's replacing writer, the billing record's CSV, the printed PDF and the PDF merge.
// Each is refused with "Permission denied" and leaves the file as it was (bytes, mode, and no
// temporary file beside it), for root (a rename needs only the folder's permission) and for an
// ordinary user on the user's own file. This executable links every one of those writers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "admin/core/admin_app.h"
#include "admin/core/entr_files.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/bill_file.h"
#include "foundation/bill_record.h"
#include "foundation/framework_settings.h"
#include "foundation/pref.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "framework/bill_viewer.h"
#include "framework/doc.h"
#include "platform/core/atomic_file.h"
#include "platform/core/file_types.h"
#include "platform/pdf/pdf_merge.h"
#include "platform/ui/print.h"
#include "reports/export_file.h"
#include "testsupport/fresh_process.h"
#include "testsupport/test_env.h"

namespace {

// The portfolio file type as the programs register it.
plat::FileTypeSpec PortfolioType() {
    return {"application/x-qmk-portfolio",
            "qmk",
            "QMK Portfolio",
            "qmk-picker.desktop",
            "QMK Portfolio Launcher",
            "/opt/qmk/lib/qmk/picker"};
}

// Readable as a settings file too: the administrator loads it before saving.
constexpr char kOriginal[] = "[Enterprise]\r\nCompany = The user's own version\r\n";
constexpr mode_t kReadOnly = 0444;
constexpr int kXlsxExport = 4;

// What a writer reports: whether it wrote, and the error it returned.
struct Outcome {
    bool written = false;
    std::string error;
};

Outcome FromErrno(bool ok) {
    return {ok, ok ? std::string() : std::string(std::strerror(errno))};
}

Outcome FromStatus(StatusCode status) {
    return {status == kStatusOk, status == kStatusOk ? std::string() : Status_GetText(status)};
}

// The folder's names, without the side locks of writers that lock a file while they change it.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".lock")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A one-page PDF written by the print job, for the merge's inputs.
void PrintPdf(const std::string& path, const char* text) {
    plat::PrinterDevice device;
    device.name = plat::kPdfPrinterName;
    device.virtual_pdf = true;
    device.output_file = path;
    plat::PrintJob job;
    ASSERT_TRUE(job.Start(device, text)) << job.Error();
    job.Painter()->drawText(100, 100, text);
    ASSERT_TRUE(job.End()) << job.Error();
}

struct Writer {
    const char* name;
    // Makes what the writer needs and gives the path it writes.
    std::function<std::string(const std::string& folder)> target;
    std::function<Outcome(const std::string& path)> write;
};

std::vector<Writer> Writers() {
    const auto in = [](const char* name) {
        return [name](const std::string& folder) { return folder + "/" + name; };
    };
    return {
        {"portfolio save", in("archived.qmk"),
         [](const std::string& path) {
             PortfolioPtr portfolio;
             Portfolio* raw = nullptr;
             if (Port_Create(&raw) != kStatusOk) return Outcome{true, "no portfolio"};
             portfolio.reset(raw);
             Str_Copy(raw->path, path.c_str(), sizeof raw->path);
             return FromStatus(Port_Save(raw));
         }},
        {"export", in("holdings.xlsx"),
         [](const std::string& path) {
             Portfolio* raw = nullptr;
             if (Port_Create(&raw) != kStatusOk) return Outcome{true, "no portfolio"};
             PortfolioPtr portfolio(raw);
             return FromStatus(Export_WriteFile(path.c_str(), raw, kXlsxExport, kReportDeath,
                                                nullptr, "manual/portfolio", nullptr, 0));
         }},
        {"settings file", in("tolvanes.ini"),
         [](const std::string& path) {
             PrefStore* store = nullptr;
             if (!Pref_Create(&store)) return Outcome{true, "no store"};
             (void)Pref_SetString(store, "Input", "Portfolio Kind", "training", 1);
             const bool ok = Pref_Write(store, path.c_str()) != 0;
             const Outcome outcome = FromErrno(ok);
             Pref_Free(&store);
             return outcome;
         }},
        {"registry",
         [](const std::string&) {
             const std::string path = Reg_GetFilePath();
             std::filesystem::create_directories(std::filesystem::path(path).parent_path());
             return path;
         },
         [](const std::string&) {
             return FromErrno(Reg_WriteProfileString("Settings", "Last", "changed") != 0);
         }},
        {"administrator's file",
         [](const std::string& folder) {
             Appl_SetProgramFolder(folder.c_str());
             EXPECT_EQ(Admin_SetApplication(0), kStatusOk);
             return folder + "/qmk_entr.ini";
         },
         [](const std::string&) {
             const StatusCode loaded = Admin_LoadEnterpriseFile();
             if (loaded != kStatusOk)
                 return Outcome{false, "not loaded: " + FromStatus(loaded).error};
             (void)Setting_SetString("Enterprise", "Company", "Changed");
             const Outcome outcome = FromStatus(Entr_SaveFile());
             Admin_EndEdit();
             return outcome;
         }},
        {"file-type registration",
         [](const std::string&) {
             const std::string path = plat::FileType_MimePackagePath(PortfolioType());
             std::filesystem::create_directories(std::filesystem::path(path).parent_path());
             return path;
         },
         [](const std::string&) { return FromErrno(plat::FileType_Register(PortfolioType())); }},
        {"document writer", in("notes.txt"),
         [](const std::string& path) {
             return FromStatus(CDoc::WriteReplacing(
                 path.c_str(), [](plat::AtomicFile& file) { return file.Write("new"); }));
         }},
        {"billing CSV",
         [](const std::string& folder) {
             // The administrator's end of edit freed the layers the billing path lives in.
             (void)Setting_FreeAll();
             EXPECT_EQ(Setting_Create(), 1);
             EXPECT_EQ(Setting_SetBillingPath(folder.c_str()), 1);
             BillRecord* raw = nullptr;
             EXPECT_EQ(Bill_CreateRecord(&raw, "Tolvane Billing Record", nullptr, "Smith", "A1B2",
                                         "jdoe", "", "Date of Death Report", nullptr, nullptr,
                                         "smith.qmk", "Portfolio", "Account", nullptr),
                       kStatusOk);
             BillRecordPtr record(raw);
             BillItem item{};
             item.code = 16;
             item.user_price = 9.5;
             item.maker_price = 4.0;
             Str_Copy(item.line, "1) line", sizeof item.line);
             Str_Copy(item.identifier, "ID", sizeof item.identifier);
             EXPECT_EQ(Bill_AppendItem(raw, &item), kStatusOk);
             EXPECT_EQ(Bill_SaveRecord(raw, nullptr), kStatusOk);
             return folder + "/month.csv";
         },
         [](const std::string& path) {
             std::tm now{};
             const std::time_t t = std::time(nullptr);
             localtime_r(&t, &now);
             return FromStatus(BillViewer_ExportCsv(now.tm_year + 1900, now.tm_mon + 1, path));
         }},
        {"printed PDF", in("report.pdf"),
         [](const std::string& path) {
             plat::PrinterDevice device;
             device.name = plat::kPdfPrinterName;
             device.virtual_pdf = true;
             device.output_file = path;
             plat::PrintJob job;
             if (!job.Start(device, "Report")) return Outcome{false, job.Error()};
             job.Painter()->drawText(100, 100, "Report");
             return Outcome{job.End(), job.Error()};
         }},
        {"PDF merge",
         [](const std::string& folder) {
             const std::string inputs = folder + "/inputs";
             std::filesystem::create_directory(inputs);
             PrintPdf(inputs + "/cover.pdf", "Cover");
             PrintPdf(inputs + "/report.pdf", "Report");
             return folder + "/merged.pdf";
         },
         [](const std::string& path) {
             const std::string inputs =
                 std::filesystem::path(path).parent_path().string() + "/inputs";
             std::string message;
             const int status = plat::Pdf_MergeCover(inputs + "/cover.pdf", inputs + "/report.pdf",
                                                     path, &message);
             return Outcome{status == 0, message + ": " + std::strerror(errno)};
         }},
    };
}

class ReadOnlyTargets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Setting_Create(), 1);
        const std::string program = qmk_test::MakeTempDir("program");
        Appl_SetProgramFolder(program.c_str());
        ASSERT_EQ(Admin_SetApplication(0), kStatusOk);
    }
    void TearDown() override {
        Admin_EndEdit();
        Appl_SetProgramFolder(nullptr);
        Setting_FreeAll();
    }

    // Each writer against its 0444 target: refused with EACCES's text, the file as it was.
    static void EveryWriterRefuses() {
        for (const Writer& writer : Writers()) {
            SCOPED_TRACE(writer.name);
            const std::string folder = qmk_test::MakeTempDir("readonly");
            const std::string path = writer.target(folder);
            ASSERT_FALSE(path.empty());
            qmk_test::WriteFile(path, kOriginal);
            ASSERT_EQ(chmod(path.c_str(), kReadOnly), 0);
            const std::vector<std::string> before =
                Entries(std::filesystem::path(path).parent_path().string());
            const Outcome outcome = writer.write(path);
            EXPECT_FALSE(outcome.written);
            EXPECT_NE(outcome.error.find(std::strerror(EACCES)), std::string::npos)
                << outcome.error;
            EXPECT_EQ(qmk_test::ReadFile(path), kOriginal);
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, kReadOnly);
            EXPECT_EQ(Entries(std::filesystem::path(path).parent_path().string()), before)
                << "no temporary file is left beside the target";
            (void)chmod(path.c_str(), 0644);
            (void)unlink(path.c_str());
        }
    }
};

}  // namespace

TEST_F(ReadOnlyTargets, EveryWriterRefusesAsWhoeverRunsIt) {
    EveryWriterRefuses();
}

TEST_F(ReadOnlyTargets, EveryWriterRefusesTheOrdinaryUsersOwnFile) {
    if (!qmk_test::AsOrdinaryUser()) return;
    EveryWriterRefuses();
}
