// A fixture for the list readers' tests (header lists, trust, bank, GEMS, ONESOURCE): a temporary
// portfolio folder, files written into it, and one table row per fixture file compared field by
// field with what the reader gave.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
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

namespace import_list_test {

using Texts = std::vector<std::string>;
using Settings = std::vector<std::pair<const char*, const char*>>;

// What one import should give, built by its setters (each returns a changed copy). Dates as
// yyyy-mm-dd ("" for none); file is the portfolio path's file name; lots are "number
// identifier shares".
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

struct Row {
    const char* what;
    int code;
    std::string file_name;  // of the import file
    std::string text;
    const char* estate;  // null: the file's title
    Settings import;     // "Import" settings of the row
    Want want;
};

// A text padded with blanks (or cut) to the width: the fields of fixed-column records.
inline std::string Pad(const std::string& text, std::size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

class ImportListTest : public engine_test::EstateEngineTest {
protected:
    void SetUp() override {
        EstateEngineTest::SetUp();
        folder_ = qmk_test::MakeTempDir("import");
        portfolios_ = folder_ + "/portfolios";
        ASSERT_EQ(Setting_SetString("File", "Path", portfolios_.c_str()), 1);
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
};

}  // namespace import_list_test
