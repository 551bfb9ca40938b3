// Shared set-up of the import reader tests: the import file written into a temporary folder,
// the portfolio folder beside it, the Import settings at their defaults, and one import's
// outcome as texts to compare with a table of expected results.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/portfolio.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/list.h"
#include "foundation/paths.h"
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

// One row of a reader's table of expected results.
struct Expected {
    const char* what;
    int code;
    const char* estate;  // null: the file's title
    Settings settings;   // section Import
    std::string text;
    StatusCode status;
    Texts lots;
    const char* date;
    const char* appraisal;
    const char* name;
    const char* account;
    const char* file_title;
};

class ImportReaderTest : public engine_test::EstateEngineTest {
protected:
    void SetUp() override {
        engine_test::EstateEngineTest::SetUp();
        folder_ = qmk_test::MakeTempDir("import_reader");
        ASSERT_EQ(Setting_SetString("File", "Path", (folder_ + "/portfolios").c_str()), 1);
        Set(Defaults());
    }
    // The Import settings' defaults of the option page.
    static Settings Defaults() {
        return {
            {"Name", "Custom"},
            {"Header", "None"},
            {"Fixed Cusip Column", "1"},
            {"Fixed Cusip Length", "8"},
            {"Fixed Shares Column", "11"},
            {"Fixed Shares Length", "16"},
            {"Fixed Shares Decimal", "0"},
            {"Field Cusip", "1"},
            {"Field Shares", "2"},
            {"Field Delimiter", "Comma"},
        };
    }
    static void Set(const Settings& settings) {
        for (const auto& [key, value] : settings)
            ASSERT_EQ(Setting_SetString("Import", key, value), 1) << key;
    }

    // Imports the text as holdings.txt with the code into a new portfolio (kept in port_).
    Outcome Import(const std::string& text, int code, const char* estate = nullptr) {
        const std::string path = folder_ + "/holdings.txt";
        std::ofstream(path, std::ios::binary) << text;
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
        EXPECT_STREQ(Path_GetFolder(portfolio->path), (folder_ + "/portfolios").c_str());
        return out;
    }

    // Runs every row and compares field by field, naming the row.
    void Check(const std::vector<Expected>& rows) {
        for (const Expected& row : rows) {
            SCOPED_TRACE(row.what);
            Set(Defaults());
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
        Set(Defaults());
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

    std::string folder_;
    std::unique_ptr<engine_test::Port> port_;
};

}  // namespace import_test
