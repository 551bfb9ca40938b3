// Shared set-up of the import reader tests: the import file written into a temporary folder, the
// portfolio folder beside it, the estate program's installed defaults (the Import settings among
// them), and two ways of comparing one import with a table row: a short outcome (Expected, for
// the readers the Import settings lay out) or the whole portfolio (Row and Want, for the list
// readers: header lists, trust, bank, GEMS, ONESOURCE).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/pref.h"
#include "foundation/settings.h"
#include "reports/import_file.h"
#include "testsupport/test_env.h"

namespace import_test {

using Texts = std::vector<std::string>;
using Settings = std::vector<std::pair<const char*, const char*>>;

// The texts placed at character positions counted from 1 (as the formats' layouts count them),
// blanks between them.
inline std::string Place(const std::vector<std::pair<int, std::string>>& parts) {
    std::string line;
    for (const auto& [position, text] : parts) {
        const std::size_t at = static_cast<std::size_t>(position - 1);
        if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
        line.replace(at, text.size(), text);
    }
    return line;
}

// A text padded with blanks (or cut) to the width: the fields of fixed-column records.
inline std::string Pad(const std::string& text, std::size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

// One import's outcome, as texts.
struct Outcome {
    StatusCode status = kStatusOk;
    Texts lots;  // "identifier shares"
    std::string date;
    std::string appraisal;
    std::string name;
    std::string account;
    std::string file_title;
};

// One row of a reader's table of expected outcomes, imported as holdings.txt.
struct Expected {
    const char* what;
    int code;
    const char* estate;  // null: the file's title
    Settings settings;   // section Import, over the defaults
    std::string text;
    StatusCode status;
    Texts lots;
    const char* date;
    const char* appraisal;
    const char* name;
    const char* account;
    const char* file_title;
};

// What one import should give of the whole portfolio, built by its setters (each returns a
// changed copy). Dates as yyyy-mm-dd ("" for none); file is the portfolio path's file name; lots
// are "number identifier shares".
struct Want {
    StatusCode status = kStatusOk;
    Texts lots;
    std::string name;
    std::string account;
    std::string date;
    std::string distribution;
    std::string appraisal;
    std::array<std::string, 3> titles{"Estate Valuation", "", ""};
    std::string note;
    std::string file;

    template <class T, class V>
    Want With(T Want::*field, V value) const {
        Want changed = *this;
        changed.*field = std::move(value);
        return changed;
    }
    Want Status(StatusCode v) const { return With(&Want::status, v); }
    Want Lots(Texts v) const { return With(&Want::lots, std::move(v)); }
    Want Name(std::string v) const { return With(&Want::name, std::move(v)); }
    Want Account(std::string v) const { return With(&Want::account, std::move(v)); }
    Want Date(std::string v) const { return With(&Want::date, std::move(v)); }
    Want Distribution(std::string v) const { return With(&Want::distribution, std::move(v)); }
    Want Appraisal(std::string v) const { return With(&Want::appraisal, std::move(v)); }
    Want Titles(std::array<std::string, 3> v) const { return With(&Want::titles, std::move(v)); }
    Want Note(std::string v) const { return With(&Want::note, std::move(v)); }
    Want File(std::string v) const { return With(&Want::file, std::move(v)); }
};

// One list reader's file and what it should give.
struct Row {
    const char* what;
    int code;
    std::string file_name;  // of the import file
    std::string text;
    const char* estate;  // null: the file's title
    Settings import;     // "Import" settings of the row
    Want want;
};

class ImportTest : public engine_test::EstateEngineTest {
protected:
    void SetUp() override {
        EstateEngineTest::SetUp();
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "Tolvane", "9.2.0"), kStatusOk);
        folder_ = qmk_test::MakeTempDir("import");
        portfolios_ = folder_ + "/portfolios";
        ASSERT_EQ(Setting_SetString("File", "Path", portfolios_.c_str()), 1);
    }

    static void Set(const Settings& settings) {
        for (const auto& [key, value] : settings)
            ASSERT_EQ(Setting_SetString("Import", key, value), 1) << key;
    }
    // Drops every Import setting a row made: the installed defaults hold again.
    static void ResetImport() {
        const auto lock = Setting_Lock();
        (void)Pref_DeleteSection(Setting_GetLayer(SettingLayer::kUser), "Import");
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static Texts Lots(Portfolio* portfolio) {
        Texts lots;
        for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots))
            lots.push_back(std::to_string(lot->number) + " " + lot->identifier + " " +
                           lot->death.shares);
        return lots;
    }

    // ---- Tables of Expected

    // Imports the text as holdings.txt with the code into a new portfolio (kept in port_).
    Outcome Import(const std::string& text, int code, const char* estate = nullptr) {
        const std::string path = Write("holdings.txt", text);
        port_ = std::make_unique<engine_test::Port>();
        Portfolio* portfolio = port_->get();
        Outcome out;
        out.status = Import_ReadFile(path.c_str(), estate, code, nullptr, portfolio, nullptr);
        for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots))
            out.lots.push_back(std::string(lot->identifier) + " " + lot->death.shares);
        out.date = engine_test::DayText(portfolio->date);
        out.appraisal = engine_test::DayText(portfolio->appraisal_date);
        out.name = portfolio->name;
        out.account = portfolio->account;
        out.file_title = Path_GetTitle(portfolio->path);
        EXPECT_STREQ(Path_GetFolder(portfolio->path), portfolios_.c_str());
        return out;
    }

    // Runs every row over the default Import settings and compares field by field, naming the
    // row.
    void Check(const std::vector<Expected>& rows) {
        for (const Expected& row : rows) {
            SCOPED_TRACE(row.what);
            ResetImport();
            Set(row.settings);
            const Outcome got = Import(row.text, row.code, row.estate);
            EXPECT_EQ(got.status, row.status);
            EXPECT_EQ(got.lots, row.lots);
            EXPECT_EQ(got.date, row.date);
            EXPECT_EQ(got.appraisal, row.appraisal);
            EXPECT_EQ(got.name, row.name);
            EXPECT_EQ(got.account, row.account);
            EXPECT_EQ(got.file_title, row.file_title);
        }
    }

    // With "Input"/"Portfolio Maximum" one below the lots of the row: -2 with the message and
    // every lot but the last.
    void CheckMaximum(const Expected& row) {
        SCOPED_TRACE(row.what);
        ASSERT_GE(row.lots.size(), 2u);
        ResetImport();
        Set(row.settings);
        ASSERT_EQ(
            Setting_SetInt("Input", "Portfolio Maximum", static_cast<int>(row.lots.size()) - 1), 1);
        const Outcome got = Import(row.text, row.code, row.estate);
        EXPECT_EQ(got.status, kStatusAppError);
        EXPECT_STREQ(Status_GetText(kStatusAppError),
                     "Too many identifiers to import into the grid");
        EXPECT_EQ(got.lots, Texts(row.lots.begin(), row.lots.end() - 1));
        ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 1000), 1);
    }

    // ---- Tables of Row

    // Imports the row's file into the portfolio and compares every field of the row.
    void Check(const Row& row, Portfolio* p, ReportType* type = nullptr) {
        for (const auto& [key, value] : row.import)
            ASSERT_EQ(Setting_SetString("Import", key, value), 1) << row.what;
        const std::string path = Write(row.file_name, row.text);
        const StatusCode status =
            Import_ReadFile(path.c_str(), row.estate, row.code, nullptr, p, type);
        const Want& w = row.want;
        EXPECT_EQ(status, w.status) << row.what << ": " << Status_GetText(status);
        EXPECT_EQ(Lots(p), w.lots) << row.what;
        EXPECT_EQ(p->name, w.name) << row.what;
        EXPECT_EQ(p->account, w.account) << row.what;
        EXPECT_EQ(engine_test::DayText(p->date), w.date) << row.what;
        EXPECT_EQ(engine_test::DayText(p->distribution_date), w.distribution) << row.what;
        EXPECT_EQ(engine_test::DayText(p->appraisal_date), w.appraisal) << row.what;
        for (int n = 0; n < kPortTitleLines; ++n)
            EXPECT_EQ(p->titles[n], w.titles[static_cast<std::size_t>(n)]) << row.what << n;
        EXPECT_EQ(p->note, w.note) << row.what;
        EXPECT_STREQ(Path_GetFolder(p->path), portfolios_.c_str()) << row.what;
        EXPECT_STREQ(Path_GetFileName(p->path), w.file.c_str()) << row.what;
    }
    void CheckAll(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            engine_test::Port port;
            Check(row, port.get());
        }
    }

    std::string folder_;
    std::string portfolios_;
    std::unique_ptr<engine_test::Port> port_;
};

}  // namespace import_test
