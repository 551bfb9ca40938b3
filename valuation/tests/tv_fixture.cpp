/*
 * Sets up a valuation document on fresh settings and a temporary folder, with a form that records
 * what it is asked. SetUp gives the program its identity first, then creates settings and
 * defaults, then the document, and attaches the form last; TearDown takes the document down before
 * the log and the settings. OpenPortfolio fills the document's own portfolio, saves it, and then
 * drops the calls and log lines this caused, so a test sees just what its own steps do. QueryLines
 * reads on in the log file named by SetUp, and BillFiles lists the billing folder set there.
 */
#include "valuation/tests/tv_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/lots.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/report_write.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "platform/ui/text.h"
#include "testsupport/test_env.h"

namespace tv_test {

InputFields TestForm::FormFields() {
    auto* doc = static_cast<CTvDoc*>(GetDocument());
    return InputCheck_FromPortfolio(doc ? doc->GetPortfolio() : nullptr);
}

void TestForm::SetLookupActive(bool active) {
    calls.push_back(active ? "resume" : "pause");
    // Counts open pauses, so pause, pause, resume leaves 1. TearDown expects 0, which makes a
    // forgotten resume fail the test that caused it.
    pauses += active ? -1 : 1;
}

void TestForm::PreviewReport(List* pages, int preview_mode, int weight, const char* title,
                             PreviewExportFn fn, int data) {
    calls.push_back(std::string("preview ") + (title ? title : ""));
    std::string text;
    if (pages) (void)Report_WriteText(pages, &text, 0);
    // A null page list still adds an entry, an empty string, so reports[i] keeps matching the i-th
    // preview call. The text is taken before the pages are handed on to the real view.
    reports.push_back(text);
    if (preview_view) preview_view->PreviewReport(pages, preview_mode, weight, title, fn, data);
}

void TestForm::PrintBill(BillRecord* record) {
    calls.push_back("print bill");
    bill_charges.push_back(Bill_CountItems(record));
}

void TestForm::PreviewBill(BillRecord* record) {
    calls.push_back("preview bill");
    bill_charges.push_back(Bill_CountItems(record));
}

int TestForm::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void TvTest::SetUp() {
    Setting_FreeAll();
    Appl_RegisterFolderAliases();
    if (program) {
        ASSERT_EQ(Appl_SetIdentity(program->kind, program->product_name, program->product_name,
                                   program->version, program->version, "(c) test", nullptr, "qmk",
                                   "QMK Portfolio", program->defaults, nullptr, nullptr,
                                   "https://example.invalid", nullptr, nullptr, nullptr),
                  kStatusOk);
    } else {
        ASSERT_EQ(
            Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "(c) test",
                             nullptr, "qmk", "QMK Portfolio", Defaults_InstallRunning, nullptr,
                             nullptr, "https://example.invalid", nullptr, nullptr, nullptr),
            kStatusOk);
    }
    ASSERT_EQ(Setting_Create(), 1);
    // The identity above was given the installer of the defaults, so it has to be set before this
    // call, and the settings have to exist.
    ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
    Program_RegisterResources();
    dir = qmk_test::MakeTempDir("tvdoc");
    // The billing folder of this case alone.
    ASSERT_EQ(Setting_SetBillingPath((dir + "/bills").c_str()), 1);
    Log_SetFile((dir + "/debug.txt").c_str());
    Log_SetLevel(3);
    doc = std::make_unique<CTvDoc>();
    ASSERT_EQ(doc->CreateContents(), kStatusOk);
    doc->AddView(&form);
    // Drops whatever creating the contents and attaching the view recorded; tests count calls from
    // zero.
    form.calls.clear();
    form.bill_charges.clear();
    form.reports.clear();
    form.preview_view = nullptr;
}

void TvTest::TearDown() {
    EXPECT_EQ(form.pauses, 0) << "every pause of the look-up is resumed";
    // The document is null when an assertion in SetUp failed before creating it. The form belongs
    // to the fixture, so it is detached before the document goes.
    if (doc) {
        doc->RemoveView(&form);
        doc->DestroyContents();
        doc.reset();
    }
    Log_SetLevel(0);
    Log_SetFile(nullptr);
    Setting_FreeAll();
}

void TvTest::OpenPortfolio(const std::string& name, const char* date, int kind,
                           const std::vector<std::string>& identifiers) {
    Portfolio* p = P();
    ASSERT_EQ(Port_Clear(p), kStatusOk);
    Str_Copy(p->name, name.c_str(), sizeof p->name);
    p->date = date && *date ? Date_Parse(date, kDateYyyyMmDdAny) : 0;
    p->kind = kind;
    int number = 0;
    for (const std::string& identifier : identifiers) {
        PortLot* lot = nullptr;
        ASSERT_EQ(Lot_Create(&lot), kStatusOk);
        // Numbers start at 1 in list order: {"IBM", "MSFT"} become lots 1 and 2, shown on grid
        // rows 0 and 1.
        lot->number = ++number;
        Str_Copy(lot->identifier, identifier.c_str(), sizeof lot->identifier);
        Str_Copy(lot->death.shares, "100", sizeof lot->death.shares);
        ASSERT_EQ(Port_AddLot(p, lot), kStatusOk);
    }
    const std::string path = dir + "/" + name + ".qmk";
    ASSERT_EQ(doc->SaveFile(path.c_str()), kStatusOk) << Status_GetText(kStatusAppError);
    doc->SetPathName(path, false);
    form.calls.clear();
    // Called for its side effect: it moves the read position past the lines logged so far.
    QueryLines();
}

std::vector<std::string> TvTest::QueryLines() {
    // Static because gtest makes a new fixture object for each test. The position belongs to one
    // file name; when SetUp names another log, reading starts again at 0.
    static size_t read_to = 0;
    static std::string file;
    const std::string now = Log_GetFileName();
    if (now != file) {
        file = now;
        read_to = 0;
    }
    const std::string bytes = FileBytes(file);
    std::vector<std::string> lines;
    std::istringstream in(bytes.size() > read_to ? bytes.substr(read_to) : std::string());
    read_to = bytes.size();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "hh:mm:ss message"
        const std::string message = line.size() > 9 ? line.substr(9) : line;
        // QUERY may stand anywhere in the message, ERROR must begin it. "10:15:00 ERROR: x" loses
        // its nine leading characters and is returned as "ERROR: x".
        if (message.find("QUERY: ") != std::string::npos || message.rfind("ERROR: ", 0) == 0)
            lines.push_back(message);
    }
    return lines;
}

void SaveDemo(QWidget* window, const std::string& name) {
    if (!window) return;
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("../ui-demo");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QString::fromStdString(name + ".png"))))
        << name;
}

void ExpectBox(const std::string& contains, int button, const std::string& png,
               std::function<void(plat::test::ModalCtx&)> act) {
    // Captures by value, because the lambda runs when the box opens, after ExpectBox has returned
    // and its parameters are gone.
    plat::test::ExpectModal([=](plat::test::ModalCtx& ctx) {
        auto flat = [](std::string text) {
            text.erase(std::remove_if(text.begin(), text.end(),
                                      [](char c) { return c == '\r' || c == '\n'; }),
                       text.end());
            return text;
        };
        std::string shown;
        for (QLabel* label : ctx.window->findChildren<QLabel*>())
            shown += plat::Ansi(label->text());
        std::string plain;  // the box doubles '&'
        for (size_t i = 0; i < shown.size(); ++i) {
            plain += shown[i];
            // Skips the second of a pair, so "A && B" is compared as "A & B".
            if (shown[i] == '&' && i + 1 < shown.size() && shown[i + 1] == '&') ++i;
        }
        EXPECT_NE(flat(plain).find(flat(contains)), std::string::npos)
            << "box shows: " << plain << "\nexpected: " << contains;
        SaveDemo(ctx.window, png);
        if (act) act(ctx);
        // The click comes last since it closes the box; the picture and act need it open.
        ctx.item(button).click();
    });
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> BillFiles() {
    std::vector<std::string> files;
    const char* folder = Setting_GetBillingPath(1);
    std::error_code error;
    if (!folder) return files;
    // With the error_code overload a folder that is missing gives an empty list instead of an
    // exception. The order of the names is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files.push_back(entry.path().filename().string());
    return files;
}

}  // namespace tv_test
