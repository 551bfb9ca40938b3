#include "engine/port_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tests/engine_fixture.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "platform/core/files.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::Day;
using engine_test::EngineTest;
using engine_test::Port;

const std::string kFixtures = std::string(QMK_ENGINE_TEST_DATA) + "/../fixtures/portfolio/";

// Reading a portfolio locks it: each test process reads its own copy, so that the shards of
// this test running side by side never find a fixture locked by another.
std::string Fixture(const char* name) {
    static const std::string dir = qmk_test::MakeTempDir("portfixtures");
    const std::string copy = dir + "/" + name;
    qmk_test::WriteFile(copy, qmk_test::ReadFile(kFixtures + name));
    return copy;
}

class PortFileTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = qmk_test::MakeTempDir("portfile");
    }
    std::string Temp(const char* name) const { return dir_ + "/" + name; }
    std::string dir_;
};

PortLot* LotAt(Portfolio* p, int index) {
    PortLot* lot = nullptr;
    EXPECT_EQ(List_GetAt(p->lots, index, &lot), 1) << "lot " << index;
    return lot;
}

const Qsip* Record(Portfolio* p, const char* identifier, DateSerial date) {
    void** items = List_ToArray(p->securities);
    const Qsip* found = nullptr;
    for (void** item = items; item && *item; ++item) {
        const auto* r = static_cast<const Qsip*>(*item);
        if (std::strcmp(r->identifier, identifier) == 0 && r->date == date) found = r;
    }
    std::free(static_cast<void*>(items));
    return found;
}

StatusCode ReadEither(const std::string& path, Portfolio* p) {
    StatusCode status = Port_ReadXml(path.c_str(), nullptr, p);
    if (status == kStatusBadArgument) status = Port_ReadLegacy(p, path.c_str());
    return status;
}

TEST_F(PortFileTest, FullFileWritesBackByteForByte) {
    Setting_SetBool("Input", "Extract Save", 1);
    Port p;
    PortFileInfo info;
    ASSERT_EQ(Port_ReadXml(Fixture("full-1.18.qmk").c_str(), &info, p.get()), kStatusOk);
    EXPECT_EQ(info.creator, "Tolvane/9.2.0");
    EXPECT_EQ(info.mail, "help@qmksystems.example");
    ASSERT_EQ(Port_WriteXml(Temp("a.qmk").c_str(), info, p.get()), kStatusOk);

    // The fixture itself, but for what the file does not carry back: the old action name is
    // written by its present name and the undated record's split date is not read.
    std::string expected = qmk_test::ReadFile(Fixture("full-1.18.qmk"));
    expected.replace(expected.find("Held, via Merger"), 16, "Held (via Merger)");
    expected.erase(expected.find(" split=\"20050610\""), 17);
    const std::string a = qmk_test::ReadFile(Temp("a.qmk"));
    EXPECT_EQ(a, expected);

    Port again;
    PortFileInfo info_again;
    ASSERT_EQ(Port_ReadXml(Temp("a.qmk").c_str(), &info_again, again.get()), kStatusOk);
    ASSERT_EQ(Port_WriteXml(Temp("b.qmk").c_str(), info_again, again.get()), kStatusOk);
    EXPECT_EQ(qmk_test::ReadFile(Temp("b.qmk")), a);
}

// Above 2^24 the number text once lost a cent (50000000.01 was saved as 50000000); from nine
// integer digits on, the cut to the file's eleven characters lost the cents, then integer digits
// (12345678901.23 was saved as 12345678901, 123456789012.5 as a tenth of itself).
TEST_F(PortFileTest, LargeAmountsSurviveSaveAndReload) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {99999999.99, "99999999.99"},
        {50000000.01, "50000000.01"},
        {16777216.03, "16777216.03"},
        {123456789.1, "123456789.1"},
        {-9999999.99, "-9999999.99"},
        {12345678.125, "12345678.125"},
        {123456789.12, "123456789.12"},
        {-123456789.12, "-123456789.12"},
        {12345678901.23, "12345678901.23"},
        {123456789012.5, "123456789012.5"},
        {-2500000000000.75, "-2500000000000.75"},
    };
    Port p;
    int number = 0;
    for (const auto& row : rows) {
        PortLot* lot = p.AddLot(++number, "IBM", "100");
        lot->death.override.manual = 1;
        lot->death.override.value = row.value;
        lot->cost = row.value;
    }
    ASSERT_EQ(Port_WriteXml(Temp("large.qmk").c_str(), PortFileInfo{}, p.get()), kStatusOk);
    const std::string bytes = qmk_test::ReadFile(Temp("large.qmk"));
    Port back;
    ASSERT_EQ(Port_ReadXml(Temp("large.qmk").c_str(), nullptr, back.get()), kStatusOk);
    for (int i = 0; i < number; ++i) {
        const auto& row = rows[i];
        EXPECT_NE(bytes.find(std::string("acquirecost=\"") + row.text + "\""), std::string::npos)
            << row.text;
        EXPECT_NE(bytes.find(std::string(" value=\"") + row.text + "\""), std::string::npos)
            << row.text;
        PortLot* lot = LotAt(back.get(), i);
        ASSERT_NE(lot, nullptr);
        const double expected = std::strtod(row.text, nullptr);
        EXPECT_EQ(lot->death.override.value, expected) << row.text;
        EXPECT_EQ(lot->cost, expected) << row.text;
    }
    ASSERT_EQ(Port_WriteXml(Temp("large2.qmk").c_str(), PortFileInfo{}, back.get()), kStatusOk);
    EXPECT_EQ(qmk_test::ReadFile(Temp("large2.qmk")), bytes);
}

TEST_F(PortFileTest, FirstLinesOfANewPortfolio) {
    Port p;
    std::strcpy(p->titles[0], "A & B <C> \"D\"");
    std::strcpy(p->note, "one\ntwo\nthree");
    PortLot* lot = p.AddLot(1, "IBM", "100");
    lot->cost = 1234.56789012345;
    PortFileInfo info;
    info.creator = "Brismel/3.0";
    ASSERT_EQ(Port_WriteXml(Temp("new.qmk").c_str(), info, p.get()), kStatusOk);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?><!-- :1:99 -->\r\n"
        "<kdr version=\"1.18\" application=\"Brismel/3.0\">\r\n"
        " <portfolio>\r\n"
        "  <title>A &amp; B &lt;C> &quot;D&quot;</title>\r\n"
        "  <note><![CDATA[one\r\ntwo\r\nthree]]></note>\r\n"
        "  <lot number=\"1\" symbol=\"IBM\" acquirecost=\"1234.56789012345\">\r\n"
        "   <inventory shares=\"100\" />\r\n"
        "  </lot>\r\n"
        " </portfolio>\r\n"
        "</kdr>\r\n";
    EXPECT_EQ(qmk_test::ReadFile(Temp("new.qmk")), expected);
}

// A large portfolio is formatted in parts side by side: every security still comes once, whole
// and in key order, and the file reads back and writes again to the same bytes.
TEST_F(PortFileTest, LargePortfolioWritesEverySecurityOnceWholeAndInOrder) {
    constexpr int kSecurities = 1500;
    const DateParts jan2{1, 2, 2024};
    const DateSerial day = Date_FromParts(&jan2);
    const auto id = [](int s) { return "S" + std::to_string(10000 + s); };
    Port p;
    // Added backwards so that the save's sort has work; every seventh has no undated record.
    for (int s = kSecurities - 1; s >= 0; --s) {
        if (s % 7 != 0) p.AddSecurity(id(s).c_str(), "Example Corp", "", kSecTypeStock);
        for (int d = 0; d < 2; ++d) {
            Qsip* record = nullptr;
            ASSERT_EQ(Qsip_New(&record), kStatusOk);
            Str_Copy(record->identifier, id(s).c_str(), sizeof record->identifier);
            record->date = day + d;
            record->price.currency = kCurrencyUsd;
            record->price.last = {day + d, 10.5, 10.0 + s % 5, 0, 0, 1.0};
            ASSERT_EQ(List_Append(p->securities, record), 1);
        }
    }
    for (int n = 1; n <= 4 * kSecurities; ++n) p.AddLot(n, id(n % kSecurities).c_str());
    ASSERT_EQ(Port_WriteXml(Temp("large-a.qmk").c_str(), PortFileInfo{}, p.get()), kStatusOk);
    const std::string bytes = qmk_test::ReadFile(Temp("large-a.qmk"));

    // Every security in key order, and no more security elements than securities: each once.
    std::size_t at = 0;
    for (int s = 0; s < kSecurities; ++s) {
        at = bytes.find("<security symbol=\"" + id(s) + "\"", at);
        ASSERT_NE(at, std::string::npos) << id(s) << " missing or out of order";
    }
    int elements = 0;
    for (at = bytes.find("<security "); at != std::string::npos;
         at = bytes.find("<security ", at + 1)) {
        ++elements;
    }
    EXPECT_EQ(elements, kSecurities);
    Port back;
    ASSERT_EQ(Port_ReadXml(Temp("large-a.qmk").c_str(), nullptr, back.get()), kStatusOk);
    EXPECT_EQ(List_Count(back->lots), 4 * kSecurities);
    // Each security comes back with its undated record, also where only dated ones were saved.
    EXPECT_EQ(List_Count(back->securities), 3 * kSecurities);
    ASSERT_EQ(Port_WriteXml(Temp("large-b.qmk").c_str(), PortFileInfo{}, back.get()), kStatusOk);
    EXPECT_EQ(qmk_test::ReadFile(Temp("large-b.qmk")), bytes);
}

TEST_F(PortFileTest, CdataEndMarkerInANoteReadsBackUnchanged) {
    Port p;
    std::strcpy(p->note, "a]]>b\nc");
    ASSERT_EQ(Port_WriteXml(Temp("cdata.qmk").c_str(), PortFileInfo{}, p.get()), kStatusOk);
    Port back;
    ASSERT_EQ(Port_ReadXml(Temp("cdata.qmk").c_str(), nullptr, back.get()), kStatusOk);
    EXPECT_STREQ(back->note, "a]]>b\nc");
}

// Inputs whose first write once differed from the write after reading it back: a repeated
// nameless inventory (half merged into the first), a gift block without its basis, and values
// too small for the file's places (written as 0, then left out).
// Every number the file holds is written as the shortest text that reads back as the very
// value: a pool factor as the server sends it ("%.10g", 11 significant digits), an exchange
// rate, a price below 0.1, a coupon rate, a split factor, amounts. A cut to the field's places
// would change what a later evaluation of the saved portfolio computes.
TEST_F(PortFileTest, EveryNumberReadsBackAsItsVeryValue) {
    const char* const numbers[] = {"0.06534635393", "1.234567890123", "0.0123456789012",
                                   "4.123456789",   "0.333333333333", "98765432109.87",
                                   "0.00001234",    "1234.565"};
    const std::string security =
        std::string("<security symbol=\"IBM\" type=\"Stock\" rate=\"") + numbers[3] +
        "\"><data date=\"20240102\"><price currency=\"USD\"><last date=\"20240102\" "
        "type=\"A/B\">" +
        numbers[2] + "</last><next date=\"20240103\" type=\"A/B\" high=\"" + numbers[7] +
        "\">5</next></price><bond><factor>" + numbers[0] + "</factor></bond><split>" + numbers[4] +
        "</split><paydown>" + numbers[6] + "</paydown></data></security>";
    const std::string lot = std::string("<lot number=\"1\" symbol=\"IBM\" acquirecost=\"") +
                            numbers[5] + "\"><inventory shares=\"5\" value=\"" + numbers[2] +
                            "\" accrual=\"" + numbers[6] + "\" currency=\"EUR\"/></lot>";
    const std::string rates = std::string("<currency type=\"EUR\"><rate date=\"20240102\">") +
                              numbers[1] + "</rate></currency>";
    qmk_test::WriteFile(Temp("in.qmk"), "<?xml version=\"1.0\"?><kdr version=\"1.18\"><portfolio>" +
                                            lot + security + rates + "</portfolio></kdr>");
    Port first;
    ASSERT_EQ(Port_ReadXml(Temp("in.qmk").c_str(), nullptr, first.get()), kStatusOk);
    ASSERT_EQ(Port_WriteXml(Temp("a.qmk").c_str(), PortFileInfo{}, first.get()), kStatusOk);
    const std::string written = qmk_test::ReadFile(Temp("a.qmk"));
    for (const char* number : numbers) {
        EXPECT_TRUE(written.find(std::string("\"") + number + "\"") != std::string::npos ||
                    written.find(std::string(">") + number + "<") != std::string::npos)
            << number << " whole\n"
            << written;
    }
    Port second;
    ASSERT_EQ(Port_ReadXml(Temp("a.qmk").c_str(), nullptr, second.get()), kStatusOk);
    PortLot* read = LotAt(second.get(), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->cost, std::strtod(numbers[5], nullptr));
    EXPECT_EQ(read->death.override.value, std::strtod(numbers[2], nullptr));
    EXPECT_EQ(read->death.override.accrual, std::strtod(numbers[6], nullptr));
    const std::vector<const CurrRate*> read_rates = List_Items<const CurrRate>(second->rates);
    ASSERT_EQ(read_rates.size(), 1u);
    EXPECT_EQ(read_rates[0]->rate, std::strtod(numbers[1], nullptr));
    ASSERT_EQ(Port_WriteXml(Temp("b.qmk").c_str(), PortFileInfo{}, second.get()), kStatusOk);
    EXPECT_EQ(qmk_test::ReadFile(Temp("b.qmk")), written) << "a second save, the same bytes";
}

TEST_F(PortFileTest, ReadWriteReadWriteIsAFixedPoint) {
    const struct {
        const char* name;
        const char* lot;
    } rows[] = {
        {"repeated nameless inventory, no version",
         "<lot number=\"1\" symbol=\"IBM\"><inventory value=\"1\"/><inventory></inventory></lot>"},
        {"repeated nameless inventory",
         "<lot number=\"1\" symbol=\"IBM\"><inventory shares=\"5\" value=\"1\" currency=\"EUR\"/>"
         "<inventory shares=\"7\"></inventory></lot>"},
        {"repeated alternate inventory with actions",
         "<lot number=\"1\" symbol=\"IBM\"><inventory name=\"Alternate Date\" shares=\"3\">"
         "<action name=\"Sold\" shares=\"1\"/></inventory><inventory name=\"Alternate Date\" "
         "shares=\"4\"><action name=\"Sold\" shares=\"2\"/></inventory></lot>"},
        {"gift flag without basis",
         "<lot number=\"1\" symbol=\"IBM\"><application name=\"Brismel\"><accflag>2</accflag>"
         "</application></lot>"},
        {"gift flag with empty basis",
         "<lot number=\"1\" symbol=\"IBM\"><application name=\"Brismel\"><accflag>1</accflag>"
         "<basis></basis></application></lot>"},
        {"lot values too small for the places",
         "<lot number=\"1\" symbol=\"IBM\" acquirecost=\"0.000000000001\"><inventory "
         "shares=\"5\" value=\"0.000000000001\" accrual=\"1e-20\" currency=\"EUR\"/>"
         "<inventory name=\"Alternate Date\" value=\"0.000000000001\"/></lot>"},
        {"record values too small for the places",
         "<security symbol=\"IBM\" type=\"Stock\" rate=\"0.0000001\"><data date=\"20240102\">"
         "<income>0.000000000001</income><price currency=\"USD\"><last date=\"20240102\" "
         "type=\"A/B\">0.000000000001</last><next date=\"20240103\" type=\"A/B\" "
         "high=\"1e-30\">5</next></price><bond><factor>0.00000000001</factor></bond>"
         "<split>0.00000000001</split><generic><value>0.000000000001</value><accrual>"
         "0.000000000001</accrual></generic><paydown>0.000000000001</paydown></data></security>"},
    };
    for (const auto& row : rows) {
        const bool versioned = std::strstr(row.name, "no version") == nullptr;
        qmk_test::WriteFile(Temp("in.qmk"), std::string("<?xml version=\"1.0\"?><kdr") +
                                                (versioned ? " version=\"1.18\"" : "") +
                                                "><portfolio>" + row.lot + "</portfolio></kdr>");
        Port first;
        ASSERT_EQ(Port_ReadXml(Temp("in.qmk").c_str(), nullptr, first.get()), kStatusOk)
            << row.name;
        ASSERT_EQ(Port_WriteXml(Temp("a.qmk").c_str(), PortFileInfo{}, first.get()), kStatusOk);
        Port second;
        ASSERT_EQ(Port_ReadXml(Temp("a.qmk").c_str(), nullptr, second.get()), kStatusOk);
        ASSERT_EQ(Port_WriteXml(Temp("b.qmk").c_str(), PortFileInfo{}, second.get()), kStatusOk);
        EXPECT_EQ(qmk_test::ReadFile(Temp("b.qmk")), qmk_test::ReadFile(Temp("a.qmk"))) << row.name;
    }
}

TEST_F(PortFileTest, RepeatedInventoryIsIgnoredWhole) {
    qmk_test::WriteFile(
        Temp("in.qmk"),
        "<?xml version=\"1.0\"?><kdr version=\"1.18\"><portfolio><lot number=\"1\" "
        "symbol=\"IBM\"><inventory shares=\"5\" manual=\"true\" value=\"12\" currency=\"EUR\"/>"
        "<inventory shares=\"7\"/><inventory name=\"Alternate Date\" shares=\"3\"><action "
        "name=\"Sold\" shares=\"1\"/></inventory><inventory name=\"Alternate Date\" shares=\"4\">"
        "<action name=\"Sold\" shares=\"2\"/></inventory></lot></portfolio></kdr>");
    Port p;
    ASSERT_EQ(Port_ReadXml(Temp("in.qmk").c_str(), nullptr, p.get()), kStatusOk);
    PortLot* lot = LotAt(p.get(), 0);
    ASSERT_NE(lot, nullptr);
    EXPECT_STREQ(lot->death.shares, "5");
    EXPECT_EQ(lot->death.override.manual, 1);
    EXPECT_EQ(lot->death.override.value, 12);
    EXPECT_EQ(lot->death.override.currency, Currency_FromText("EUR"));
    EXPECT_STREQ(lot->alternate.shares, "3");
    ASSERT_EQ(List_Count(lot->alternate.actions), 1);
    PortAction* action = nullptr;
    ASSERT_EQ(List_First(lot->alternate.actions, &action), 1);
    EXPECT_STREQ(action->shares, "1");
}

// The gift basis the reader gives an empty element ("0") is the one written.
TEST_F(PortFileTest, EmptyGiftBasisIsWrittenAsZero) {
    Port p;
    PortLot* lot = p.AddLot(1, "IBM", "100");
    lot->gift_accrual = 2;
    ASSERT_EQ(Port_WriteXml(Temp("gift.qmk").c_str(), PortFileInfo{}, p.get()), kStatusOk);
    EXPECT_NE(qmk_test::ReadFile(Temp("gift.qmk")).find("<basis>0</basis>"), std::string::npos);
}

// An override that holds no value carries no currency into the file: the reader would drop it.
TEST_F(PortFileTest, CurrencyIsWrittenOnlyWithAnOverriddenAmount) {
    Port p;
    PortLot* lot = p.AddLot(1, "IBM", "100");
    lot->death.override.currency = Currency_FromText("EUR");
    PortLot* valued = p.AddLot(2, "IBM", "100");
    valued->death.override.currency = Currency_FromText("EUR");
    valued->death.override.value = 3;
    ASSERT_EQ(Port_WriteXml(Temp("cur.qmk").c_str(), PortFileInfo{}, p.get()), kStatusOk);
    const std::string bytes = qmk_test::ReadFile(Temp("cur.qmk"));
    EXPECT_NE(bytes.find("<inventory shares=\"100\" />"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("value=\"3\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("currency=\"EUR\""), std::string::npos) << bytes;
}

// A legacy file may hold control characters in its texts; written raw they made a saved file
// that could not be opened again ("File is corrupt").
TEST_F(PortFileTest, ControlCharactersInTextsKeepTheSavedFileReadable) {
    Port p;
    std::strcpy(p->account, "ACC\x03-5");
    std::strcpy(p->titles[0], "Title\x01 A");
    std::strcpy(p->note,
                "a\x02"
                "b\nc");
    PortLot* lot = p.AddLot(1, "IBM", "100");
    std::strcpy(lot->description, "Common\x1f shares");
    ASSERT_EQ(Port_WriteXml(Temp("ctl.qmk").c_str(), PortFileInfo{}, p.get()), kStatusOk);
    Port back;
    ASSERT_EQ(Port_ReadXml(Temp("ctl.qmk").c_str(), nullptr, back.get()), kStatusOk);
    EXPECT_STREQ(back->account, "ACC-5");
    EXPECT_STREQ(back->titles[0], "Title A");
    EXPECT_STREQ(back->note, "ab\nc");
    EXPECT_STREQ(LotAt(back.get(), 0)->description, "Common shares");
}

TEST_F(PortFileTest, EmptyInventoriesAndUnsetExtractWriteNothing) {
    Port p;
    PortLot* lot = p.AddLot(1, "IBM", "");
    lot->extraction = kExtractionBilled;  // "Extract Save" is off
    ASSERT_EQ(Port_WriteXml(Temp("empty.qmk").c_str(), PortFileInfo{}, p.get()), kStatusOk);
    const std::string bytes = qmk_test::ReadFile(Temp("empty.qmk"));
    EXPECT_EQ(bytes.find("<inventory"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("<application"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("extract="), std::string::npos) << bytes;
    Port back;
    ASSERT_EQ(Port_ReadXml(Temp("empty.qmk").c_str(), nullptr, back.get()), kStatusOk);
    EXPECT_EQ(LotAt(back.get(), 0)->extraction, 0);
}

TEST_F(PortFileTest, ReadRules) {
    Port p;
    ASSERT_EQ(Port_ReadXml(Fixture("read-rules-1.18.qmk").c_str(), nullptr, p.get()), kStatusOk);
    // Two rates of one currency and date: the later one stays.
    CurrRate rate{};
    ASSERT_EQ(CurrRate_Find(&rate, p->rates, 50, Day(2023, 6, 1)), kStatusOk);
    EXPECT_DOUBLE_EQ(rate.rate, 1.095);
    EXPECT_EQ(List_Count(p->rates), 2);
    // Alternate Date without date2 and an unknown title are dropped; types 0, 1 and 16 stay.
    ASSERT_EQ(List_Count(p->history), 3);
    EXPECT_EQ(History_Find(kReportResearchDeath, Day(2023, 3, 15), Day(2023, 3, 16), p.get()),
              kStatusOk);
    // The old action name reads as kind 3.
    PortAction* action = nullptr;
    ASSERT_EQ(List_GetAt(LotAt(p.get(), 0)->alternate.actions, 1, &action), 1);
    EXPECT_EQ(action->kind, kActionMerger);
    EXPECT_EQ(action->number, 1);
    EXPECT_STREQ(p->titles[0], "Smith & Sons <trust> \"A\" >");
    EXPECT_STREQ(p->name, "Estate of Jos\xE9 Smith");  // UTF-8 in the file, code page 1252 here
    const Qsip* undated = Record(p.get(), "IBM", 0);
    ASSERT_NE(undated, nullptr);
    EXPECT_EQ(undated->split_date, 0);
    EXPECT_EQ(undated->markers[kQsipFieldCusip], kQsipMarkUser);
}

struct VersionRow {
    const char* name;
    const char* file;
    bool training_mode;
    StatusCode status;
    const char* message;  // part of the stored message, when the status is -2
};

TEST_F(PortFileTest, VersionAndKindTable) {
    const VersionRow rows[] = {
        {"newer refused", "v1_19-newer.qmk", false, kStatusAppError, "newer version of"},
        {"newer damaged refused", "v1_19-newer.qmk", true, kStatusAppError, "newer version of"},
        {"damaged", "damaged.qmk", false, kStatusBadArgument, nullptr},
        {"not xml", "not-xml.txt", false, kStatusBadArgument, nullptr},
        {"training in normal mode", "sample-training.qmk", false, kStatusAppError,
         "created in Training Mode, and cannot be loaded into"},
        {"training in training mode", "sample-training.qmk", true, kStatusOk, nullptr},
        {"real data in training mode", "full-1.18.qmk", true, kStatusAppError,
         "created with real data"},
        {"1.12 kind ignored, normal", "v1_12-kind.qmk", false, kStatusOk, nullptr},
        {"1.12 kind ignored, training", "v1_12-kind.qmk", true, kStatusOk, nullptr},
        {"deep and wide", "deep.qmk", false, kStatusOk, nullptr},
    };
    for (const VersionRow& row : rows) {
        Setting_SetString("Input", "Portfolio Kind", row.training_mode ? "training" : "");
        Port p;
        Status_SetMessage("%s", "");
        const StatusCode status = Port_ReadXml(Fixture(row.file).c_str(), nullptr, p.get());
        EXPECT_EQ(status, row.status) << row.name;
        if (row.message) {
            EXPECT_NE(std::string(Status_GetText(status)).find(row.message), std::string::npos)
                << row.name << ": " << Status_GetText(status);
        }
        if (status != kStatusOk) {
            EXPECT_EQ(List_Count(p->lots), 0) << row.name;
        }
    }
}

TEST_F(PortFileTest, OldVersionsApplyTheirDefaults) {
    Port p;
    ASSERT_EQ(Port_ReadXml(Fixture("v1_0-canada.qmk").c_str(), nullptr, p.get()), kStatusOk);
    const Qsip* bce = Record(p.get(), "BCE", Day(1998, 1, 2));
    ASSERT_NE(bce, nullptr);
    EXPECT_EQ(bce->currency, kCurrencyCad);
    EXPECT_EQ(bce->price.currency, kCurrencyCad);
    EXPECT_EQ(bce->close.currency, kCurrencyCad);
    EXPECT_EQ(bce->dividends[0].currency, kCurrencyCad);
    EXPECT_EQ(bce->country, kCountryCanada);
    EXPECT_DOUBLE_EQ(bce->price.last.low, 30.25);  // old layout: data/last
    EXPECT_EQ(bce->price.last.kind, 1);
    EXPECT_DOUBLE_EQ(bce->generic_value, 12.5);
    EXPECT_DOUBLE_EQ(bce->generic_accrual, 0.75);
    EXPECT_DOUBLE_EQ(bce->paydown, 0.01);
    const Qsip* uit = Record(p.get(), "UIT1", Day(1998, 1, 2));
    ASSERT_NE(uit, nullptr);
    EXPECT_EQ(uit->currency, kCurrencyUsd);
    EXPECT_DOUBLE_EQ(uit->generic_accrual, -1);

    Port one;
    ASSERT_EQ(Port_ReadXml(Fixture("v1_1-uit.qmk").c_str(), nullptr, one.get()), kStatusOk);
    const Qsip* first = Record(one.get(), "UIT1", Day(1999, 3, 1));
    const Qsip* second = Record(one.get(), "UIT1", Day(1999, 3, 2));
    const Qsip* stock = Record(one.get(), "STK", Day(1999, 3, 1));
    ASSERT_TRUE(first && second && stock);
    EXPECT_EQ(first->currency, kCurrencyUsd);  // 1.1 reads currencies as written
    EXPECT_EQ(first->country, kCountryCanada);
    EXPECT_DOUBLE_EQ(first->generic_accrual, -1);
    EXPECT_DOUBLE_EQ(second->generic_accrual, 0.3);
    EXPECT_EQ(stock->country, kCountryUnitedStates);
    EXPECT_EQ(stock->currency, 50);
}

struct EachRow {
    const char* file;
    int inventory_value_basis, inventory_accrual_basis, inventory_currency;
    int action_value_basis, action_accrual_basis, action_currency;
};

TEST_F(PortFileTest, BasesBeforeVersion17) {
    const EachRow rows[] = {
        // Before "Tolvane/7.1.1" the inventory's accrual basis follows "each".
        {"v1_6-each-old.qmk", 1, 1, kCurrencyUsd, 3, 1, 0},
        {"v1_6-each.qmk", 1, 3, kCurrencyUsd, 3, 1, 0},
    };
    for (const EachRow& row : rows) {
        Port p;
        ASSERT_EQ(Port_ReadXml(Fixture(row.file).c_str(), nullptr, p.get()), kStatusOk) << row.file;
        const PortLot* lot = LotAt(p.get(), 0);
        EXPECT_EQ(lot->death.override.value_basis, row.inventory_value_basis) << row.file;
        EXPECT_EQ(lot->death.override.accrual_basis, row.inventory_accrual_basis) << row.file;
        EXPECT_EQ(lot->death.override.currency, row.inventory_currency) << row.file;
        PortAction* action = nullptr;
        ASSERT_EQ(List_First(lot->alternate.actions, &action), 1);
        EXPECT_EQ(action->override.value_basis, row.action_value_basis) << row.file;
        EXPECT_EQ(action->override.accrual_basis, row.action_accrual_basis) << row.file;
        EXPECT_EQ(action->override.currency, row.action_currency) << row.file;
        EXPECT_EQ(action->kind, kActionMerger);
        EXPECT_EQ(lot->extraction, 0) << "extract is read from 1.18 only";
        EXPECT_STREQ(p->passthrough, "") << "passthrough is read from 1.10";
    }
    Port twelve;
    ASSERT_EQ(Port_ReadXml(Fixture("v1_12-kind.qmk").c_str(), nullptr, twelve.get()), kStatusOk);
    EXPECT_STREQ(twelve->passthrough, "kept");
    EXPECT_STREQ(twelve->extra, "");
    EXPECT_EQ(LotAt(twelve.get(), 0)->number, 1);  // below 1 becomes 1
    EXPECT_EQ(LotAt(twelve.get(), 0)->death.override.currency, kCurrencyUsd);
}

TEST_F(PortFileTest, FailedSaveLeavesTheOldFile) {
    const std::string folder = qmk_test::MakeTempDir("fullDisk");
    const std::string path = folder + "/kept.qmk";
    const std::string previous = qmk_test::ReadFile(Fixture("full-1.18.qmk"));
    qmk_test::WriteFile(path, previous);
    Port p;
    for (int i = 1; i <= 50; ++i) p.AddLot(i, "IBM");
    // The disk fills after 200 bytes of the new file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    full.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    errno = 0;
    const StatusCode status = Port_WriteXml(path.c_str(), PortFileInfo{}, p.get());
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(status, kStatusSystemError);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(qmk_test::ReadFile(path), previous);
    // No temporary file is left behind.
    int entries = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(PortFileTest, FileHeldByAnotherIsNotReadOrReplaced) {
    const std::string path = Temp("held.qmk");
    qmk_test::WriteFile(path, qmk_test::ReadFile(Fixture("full-1.18.qmk")));
    std::FILE* held = plat::OpenLockedForRead(path, plat::LockMode::kExclusive);
    ASSERT_NE(held, nullptr);
    Port p;
    // Both say the file is in use, not that permission is denied.
    EXPECT_EQ(Port_ReadXml(path.c_str(), nullptr, p.get()), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "The file is currently in use by another application");
    Status_SetMessage("-");
    EXPECT_EQ(Port_WriteXml(path.c_str(), PortFileInfo{}, p.get()), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "The file is currently in use by another application");
    const std::string legacy = Temp("held.txt");
    qmk_test::WriteFile(legacy, qmk_test::ReadFile(Fixture("legacy-v2.txt")));
    std::FILE* held_legacy = plat::OpenLockedForRead(legacy, plat::LockMode::kExclusive);
    ASSERT_NE(held_legacy, nullptr);
    EXPECT_EQ(Port_ReadLegacy(p.get(), legacy.c_str()), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "The file is currently in use by another application");
    std::fclose(held_legacy);
    std::fclose(held);
    EXPECT_EQ(qmk_test::ReadFile(path), qmk_test::ReadFile(Fixture("full-1.18.qmk")));
}

struct LegacyVersionRow {
    const char* file;
    const char* message;
};

TEST_F(PortFileTest, LegacyVersionMessages) {
    const LegacyVersionRow rows[] = {
        {"legacy-noversion.txt", "File has no version information"},
        {"not-xml.txt", "File has no version information"},
        {"legacy-v8.txt", "File is version 8, which this version of"},
        {"damaged.qmk", "File is corrupt!  Please contact QMK Systems at"},
        {"full-1.18.qmk", "File is corrupt!  Please contact"},
    };
    for (const LegacyVersionRow& row : rows) {
        Port p;
        EXPECT_EQ(Port_ReadLegacy(p.get(), Fixture(row.file).c_str()), kStatusAppError) << row.file;
        const std::string text = Status_GetText(kStatusAppError);
        EXPECT_EQ(text.rfind(row.message, 0), 0u) << row.file << ": " << text;
    }
}

TEST_F(PortFileTest, LegacyVersionsTwoToFour) {
    Port v2;
    ASSERT_EQ(ReadEither(Fixture("legacy-v2.txt"), v2.get()), kStatusOk);
    EXPECT_STREQ(v2->name, "Legacy 2");
    EXPECT_STREQ(v2->note, "Line one\nLine three\n");
    EXPECT_EQ(v2->date, 451545);
    EXPECT_EQ(v2->distribution_date, 451700);
    EXPECT_EQ(List_Count(v2->history), 2);
    const PortLot* lot = LotAt(v2.get(), 0);
    EXPECT_STREQ(lot->identifier, "IBM");
    EXPECT_STREQ(lot->death.description, "Common shares");
    EXPECT_STREQ(lot->irs_value, "12.5");
    EXPECT_EQ(lot->legacy_code, 7);
    PortAction* action = nullptr;
    ASSERT_EQ(List_First(lot->alternate.actions, &action), 1);
    EXPECT_EQ(action->kind, kActionSold);
    EXPECT_STREQ(action->description, "Sold some");  // record version 2 skips one field
    EXPECT_EQ(action->date, 451600);
    // Market code 19: Canadian defaults; the type line skipped the line after it.
    const Qsip* ibm = Record(v2.get(), "IBM", 451545);
    ASSERT_NE(ibm, nullptr);
    EXPECT_EQ(ibm->price.currency, kCurrencyCad);
    EXPECT_EQ(ibm->close.currency, kCurrencyCad);
    const Qsip* abc = Record(v2.get(), "ABC", 451545);
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->dividends[0].currency, kCurrencyUsd);
    CurrRate rate{};
    ASSERT_EQ(CurrRate_Find(&rate, v2->rates, kCurrencyCad, 451545), kStatusOk);
    EXPECT_DOUBLE_EQ(rate.rate, 1.35);

    struct Row {
        const char* file;
        int numbers[3];
        const char* note;
    };
    for (const Row& row : {Row{"legacy-v3.txt", {1, 2, 3}, "Only line\n"},
                           Row{"legacy-v4.txt", {5, 9, 2}, "first\nsecond"}}) {
        Port p;
        ASSERT_EQ(ReadEither(Fixture(row.file), p.get()), kStatusOk) << row.file;
        EXPECT_STREQ(p->note, row.note) << row.file;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(LotAt(p.get(), i)->number, row.numbers[i]) << row.file;
    }
}

TEST_F(PortFileTest, LegacyVersionsFiveAndSeven) {
    Port v5;
    ASSERT_EQ(ReadEither(Fixture("legacy-v5.txt"), v5.get()), kStatusOk);
    EXPECT_STREQ(v5->account, "ACCT-5");
    const PortLot* first = LotAt(v5.get(), 0);
    EXPECT_DOUBLE_EQ(first->death.override.value, 12.5);
    EXPECT_EQ(first->death.override.manual, 1);
    EXPECT_EQ(first->death.override.value_basis, 3);
    EXPECT_EQ(first->death.override.accrual_basis, 3);
    PortAction* action = nullptr;
    ASSERT_EQ(List_First(first->alternate.actions, &action), 1);
    EXPECT_EQ(action->kind, kActionDistributed);
    EXPECT_EQ(List_Count(first->alternate.actions), 1);  // the override line was its own
    const PortLot* second = LotAt(v5.get(), 1);
    EXPECT_EQ(second->death.override.value_basis, 3);  // all zeros: bases as created
    ASSERT_EQ(List_First(second->alternate.actions, &action), 1);
    EXPECT_STREQ(action->description, "Held kept");

    Port v7;
    ASSERT_EQ(ReadEither(Fixture("legacy-v7.txt"), v7.get()), kStatusOk);
    EXPECT_EQ(v7->date_mode, 1);
    EXPECT_STREQ(v7->note, "a\nb\nc");
    const PortLot* lot = LotAt(v7.get(), 0);
    EXPECT_EQ(lot->basis_date, 451000);
    ASSERT_EQ(List_First(lot->alternate.actions, &action), 1);
    EXPECT_DOUBLE_EQ(action->override.value, 5.5);
    EXPECT_EQ(action->override.value_basis, 1);
    const Qsip* ibm = Record(v7.get(), "IBM", 0);
    ASSERT_NE(ibm, nullptr);
    EXPECT_STREQ(ibm->cusip, "459200101");
    // Factors rebuilt from the records dated the first of the month 0, 1 and 2 months back.
    const Qsip* pool = Record(v7.get(), "MBS", 451525);
    ASSERT_NE(pool, nullptr);
    EXPECT_DOUBLE_EQ(pool->factors[0], 0.95);
    EXPECT_DOUBLE_EQ(pool->factors[1], 0.97);
    EXPECT_DOUBLE_EQ(pool->factors[2], 0.99);
}

// Replaces every occurrence of from in text by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A legacy lot numbered 0 (or below) was saved without a number and read back as lot 1, beside
// the file's own lot 1. Such a lot takes the lowest number no lot has, and a save keeps it.
TEST_F(PortFileTest, LegacyLotNumberedZeroKeepsItsNumberThroughASave) {
    struct Row {
        const char* first;  // lot number lines of AAA, BBB and CCC
        const char* second;
        const char* third;
        int numbers[3];  // after the read, in file order
    };
    const Row rows[] = {
        {"0", "1", "2", {3, 1, 2}},
        {"0", "9", "-4", {1, 9, 2}},
        {"5", "9", "2", {5, 9, 2}},
    };
    const std::string fixture = qmk_test::ReadFile(Fixture("legacy-v4.txt"));
    for (const Row& row : rows) {
        std::string legacy = Replaced(fixture, "1:50:AAA\n1:53:5\n",
                                      std::string("1:50:AAA\n1:53:") + row.first + "\n");
        legacy = Replaced(legacy, "1:50:BBB\n1:53:9\n",
                          std::string("1:50:BBB\n1:53:") + row.second + "\n");
        legacy = Replaced(legacy, "1:50:CCC\n1:53:2\n",
                          std::string("1:50:CCC\n1:53:") + row.third + "\n");
        qmk_test::WriteFile(Temp("numbers.txt"), legacy);
        Port read;
        ASSERT_EQ(Port_ReadLegacy(read.get(), Temp("numbers.txt").c_str()), kStatusOk);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(LotAt(read.get(), i)->number, row.numbers[i]) << row.first << " lot " << i;
        }
        ASSERT_EQ(Port_WriteXml(Temp("numbers.qmk").c_str(), PortFileInfo{}, read.get()),
                  kStatusOk);
        Port saved;
        ASSERT_EQ(Port_ReadXml(Temp("numbers.qmk").c_str(), nullptr, saved.get()), kStatusOk);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(LotAt(saved.get(), i)->number, row.numbers[i]) << row.first << " lot " << i;
        }
    }
}

// The identifier, shares, CUSIP and IRS texts were written without their code page conversion:
// a legacy file with a byte above 0x7F in one saved as a file that was not UTF-8 and could no
// longer be opened ("File is corrupt").
TEST_F(PortFileTest, LegacyCodePageIdentifierSharesCusipSaveAndReopenWithTheSameBytes) {
    std::string legacy = qmk_test::ReadFile(Fixture("legacy-v7.txt"));
    legacy = Replaced(legacy, "IBM", "IB\x89M");              // per mille sign
    legacy = Replaced(legacy, "1:51:100", "1:51:1\xbd");      // one half
    legacy = Replaced(legacy, "459200101", "45920\351101");   // e acute (octal: digits follow)
    legacy = Replaced(legacy, "1:51:12.5", "1:51:12.5\x80");  // euro sign
    qmk_test::WriteFile(Temp("legacy.txt"), legacy);
    Port first;
    ASSERT_EQ(Port_ReadLegacy(first.get(), Temp("legacy.txt").c_str()), kStatusOk);
    ASSERT_EQ(Port_WriteXml(Temp("a.qmk").c_str(), PortFileInfo{}, first.get()), kStatusOk);
    const std::string a = qmk_test::ReadFile(Temp("a.qmk"));
    EXPECT_NE(a.find("symbol=\"IB\xe2\x80\xb0M\""), std::string::npos) << a;
    EXPECT_NE(a.find("cusip=\"45920\303\251101\""), std::string::npos) << a;

    Port second;
    ASSERT_EQ(Port_ReadXml(Temp("a.qmk").c_str(), nullptr, second.get()), kStatusOk);
    const PortLot* lot = LotAt(second.get(), 0);
    ASSERT_NE(lot, nullptr);
    EXPECT_STREQ(lot->identifier, "IB\x89M");
    EXPECT_STREQ(lot->death.shares, "1\xbd");
    EXPECT_STREQ(lot->irs_value, "12.5\x80");
    PortAction* action = nullptr;
    ASSERT_EQ(List_First(lot->alternate.actions, &action), 1);
    EXPECT_STREQ(action->identifier, "IB\x89M");
    const Qsip* undated = Record(second.get(), "IB\x89M", 0);
    ASSERT_NE(undated, nullptr);
    EXPECT_STREQ(undated->cusip, "45920\351101");
    EXPECT_NE(Record(second.get(), "IB\x89M", 451545), nullptr);

    ASSERT_EQ(Port_WriteXml(Temp("b.qmk").c_str(), PortFileInfo{}, second.get()), kStatusOk);
    EXPECT_EQ(qmk_test::ReadFile(Temp("b.qmk")), a);
}

// A file an older writer saved with raw code page bytes is not UTF-8: it is refused as before.
TEST_F(PortFileTest, XmlWithRawCodePageBytesIsRefused) {
    qmk_test::WriteFile(Temp("raw.qmk"),
                        "<?xml version=\"1.0\" encoding=\"utf-8\" ?><kdr version=\"1.18\">"
                        "<portfolio><lot number=\"1\" symbol=\"IB\x89M\"><inventory "
                        "shares=\"100\" /></lot></portfolio></kdr>");
    Port p;
    EXPECT_EQ(Port_ReadXml(Temp("raw.qmk").c_str(), nullptr, p.get()), kStatusBadArgument);
    EXPECT_EQ(List_Count(p->lots), 0);
}

TEST_F(PortFileTest, LegacyLongLinesNeverBecomeRecords) {
    // A 5000-character name whose tail looks like a lot line, and a file cut mid-line.
    const std::string tail = std::string(3000, 'x') + "\n";
    const std::string bytes = "1:1:4\n1:2:" + std::string(4000, 'n') + "1:50:FAKE\n" +
                              "1:2:t\n1:2:\n1:2:\n1:2:note\n1:3:1\n1:3:0\n1:3:0\n1:50:REAL\n1:53:3";
    const std::string path = Temp("long.txt");
    qmk_test::WriteFile(path, bytes);
    Port p;
    ASSERT_EQ(Port_ReadLegacy(p.get(), path.c_str()), kStatusOk);
    EXPECT_EQ(std::strlen(p->name), static_cast<size_t>(kPortNameMax));
    ASSERT_EQ(List_Count(p->lots), 1);
    EXPECT_STREQ(LotAt(p.get(), 0)->identifier, "REAL");
    EXPECT_EQ(LotAt(p.get(), 0)->number, 3);
    (void)tail;
}

// Writes the portfolio, reads it back and writes it again: the two files, and the second read.
struct SavedTwice {
    std::string first;
    std::string second;
};
SavedTwice SaveTwice(Portfolio* p, const std::string& dir, Port* back) {
    const std::string a = dir + "/twice-a.qmk";
    const std::string b = dir + "/twice-b.qmk";
    EXPECT_EQ(Port_WriteXml(a.c_str(), PortFileInfo{}, p), kStatusOk);
    EXPECT_EQ(Port_ReadXml(a.c_str(), nullptr, back->get()), kStatusOk);
    EXPECT_EQ(Port_WriteXml(b.c_str(), PortFileInfo{}, back->get()), kStatusOk);
    return {qmk_test::ReadFile(a), qmk_test::ReadFile(b)};
}

// The writer left out an empty identifier, which the reader takes as "XXX": a lot without
// identifier came back as one named XXX.
TEST_F(PortFileTest, ALotOrSecurityWithoutIdentifierStaysWithoutOne) {
    Port p;
    p.AddLot(1, "", "5");
    p.AddLot(2, "\x01\x02", "6");  // only characters the file cannot carry
    const QsipPtr record = Qsip_Make();
    ASSERT_TRUE(record);
    record->sec_type = 1;
    ASSERT_EQ(Qsip_Merge(record.get(), p->securities, 0), kStatusOk);
    Port back;
    const SavedTwice saved = SaveTwice(p.get(), dir_, &back);
    EXPECT_EQ(saved.second, saved.first);
    EXPECT_NE(saved.first.find("<lot number=\"1\" symbol=\"\">"), std::string::npos) << saved.first;
    EXPECT_STREQ(LotAt(back.get(), 0)->identifier, "");
    EXPECT_STREQ(LotAt(back.get(), 1)->identifier, "");
    EXPECT_NE(Record(back.get(), "", 0), nullptr);
    EXPECT_EQ(Record(back.get(), "XXX", 0), nullptr);
    // A file without the attribute at all still gives "XXX".
    qmk_test::WriteFile(Temp("bare.qmk"),
                        "<kdr version=\"1.18\"><portfolio><lot number=\"1\"/></portfolio></kdr>");
    Port bare;
    ASSERT_EQ(Port_ReadXml(Temp("bare.qmk").c_str(), nullptr, bare.get()), kStatusOk);
    EXPECT_STREQ(LotAt(bare.get(), 0)->identifier, "XXX");
}

// Raw in the file, XML turns tab, line feed and carriage return into blanks inside attributes
// and a carriage return into a line feed in element text.
TEST_F(PortFileTest, TabLineFeedAndCarriageReturnReadBackUnchanged) {
    Port p;
    std::strcpy(p->name, "N\tM");
    std::strcpy(p->account, "x\ny");
    std::strcpy(p->titles[0], "A\rB");
    std::strcpy(p->titles[1], "C\r\nD\tE");
    std::strcpy(p->note, "one\r\ntwo\rthree\nfour");
    PortLot* lot = p.AddLot(1, "IBM", "100");
    std::strcpy(lot->description, "tab\there");
    Port back;
    const SavedTwice saved = SaveTwice(p.get(), dir_, &back);
    EXPECT_EQ(saved.second, saved.first);
    EXPECT_STREQ(back->name, "N\tM");
    EXPECT_STREQ(back->account, "x\ny");
    EXPECT_STREQ(back->titles[0], "A\rB");
    EXPECT_STREQ(back->titles[1], "C\r\nD\tE");
    // The note keeps its lines; a lone carriage return stays one.
    EXPECT_STREQ(back->note, "one\ntwo\rthree\nfour");
    EXPECT_STREQ(LotAt(back.get(), 0)->description, "tab\there");
    EXPECT_NE(saved.first.find("name=\"N&#9;M\""), std::string::npos) << saved.first;
}

// What the portfolio file cannot carry is settled when the legacy file is read: the portfolio as
// read is the one the first save keeps and every later save writes again.
TEST_F(PortFileTest, LegacyValuesTheFileCannotCarryAreSettledWhenRead) {
    std::string legacy = qmk_test::ReadFile(Fixture("legacy-v4.txt"));
    // A Date of Death history without its first date.
    legacy =
        Replaced(legacy, "1:4:0 451600 451545 0\n", "1:4:0 451600 451545 0\n1:4:0 451601 0 0\n");
    // Lot CCC without date-of-death shares; a day serial beyond year 9999 on its acquisition.
    legacy = Replaced(legacy, "1:50:CCC\n1:53:2\n1:54:440000\n1:51:100\n",
                      "1:50:CCC\n1:53:2\n1:54:99999999\n1:51:\n");
    // A dated record of a day no file can write.
    legacy += "0:ABC:99999999:159:1:451544 7\n";
    // An identifier that is ABC once its control character is left out, and a lot description
    // of control characters alone.
    legacy +=
        "0:AB\x02"
        "C:0:156:1:5\n";
    legacy = Replaced(legacy, "1:51:CCC lot\n", "1:51:\x01\x02\n");
    qmk_test::WriteFile(Temp("settle.txt"), legacy);
    Port read;
    ASSERT_EQ(Port_ReadLegacy(read.get(), Temp("settle.txt").c_str()), kStatusOk);
    EXPECT_EQ(List_Count(read->history), 2);
    PortLot* ccc = LotAt(read.get(), 2);
    EXPECT_STREQ(ccc->identifier, "CCC");
    EXPECT_STREQ(ccc->death.shares, "1");
    EXPECT_EQ(ccc->acquisition_date, 0);
    EXPECT_EQ(Record(read.get(), "ABC", 99999999), nullptr);
    EXPECT_EQ(Record(read.get(),
                     "AB\x02"
                     "C",
                     0),
              nullptr);
    int undated_abc = 0;
    for (const Qsip* r : List_Items<const Qsip>(read->securities))
        if (std::strcmp(r->identifier, "ABC") == 0 && r->date == 0) ++undated_abc;
    EXPECT_EQ(undated_abc, 1) << "one security element per identifier";
    EXPECT_STREQ(ccc->description, "");
    const int records = List_Count(read->securities);

    Port back;
    const SavedTwice saved = SaveTwice(read.get(), dir_, &back);
    EXPECT_EQ(saved.second, saved.first);
    // The second read holds what the legacy read held.
    EXPECT_EQ(List_Count(back->history), 2);
    EXPECT_EQ(List_Count(back->securities), records);
    ASSERT_EQ(List_Count(back->lots), List_Count(read->lots));
    for (int n = 0; n < List_Count(read->lots); ++n) {
        EXPECT_STREQ(LotAt(back.get(), n)->identifier, LotAt(read.get(), n)->identifier);
        EXPECT_STREQ(LotAt(back.get(), n)->death.shares, LotAt(read.get(), n)->death.shares);
        EXPECT_EQ(LotAt(back.get(), n)->acquisition_date, LotAt(read.get(), n)->acquisition_date);
    }
}

// Records whose identifiers differ only in what the record key leaves out (a CUSIP's check
// digit, trailing blanks) sort together: written as separate elements they came apart around each
// other and the next save wrote another file.
TEST_F(PortFileTest, RecordsOfOneKeyStayOneSecurityThroughEverySave) {
    Port p;
    const struct {
        const char* identifier;
        DateSerial date;
    } records[] = {
        {"3", 0},
        {"3   ", 0},
        {"3   ", Day(2000, 1, 1)},
        {"3", Day(2000, 6, 4)},
        {"03783310X", 0},
        {"037833100", Day(2024, 3, 28)},
        {"03783310X", Day(2024, 3, 29)},
    };
    for (const auto& row : records) {
        QsipPtr record = Qsip_Make();
        ASSERT_TRUE(record);
        Str_Copy(record->identifier, row.identifier, sizeof record->identifier);
        record->date = row.date;
        record->income = 1.5;
        ASSERT_EQ(List_Append(p->securities, record.release()), 1);
    }
    Port back;
    const SavedTwice saved = SaveTwice(p.get(), dir_, &back);
    EXPECT_EQ(saved.second, saved.first);
    // Every dated record is kept, under the identifier of its security's element.
    int dated = 0;
    for (const Qsip* r : List_Items<const Qsip>(back->securities)) dated += r->date != 0;
    EXPECT_EQ(dated, 4);
}

}  // namespace

namespace {

// A portfolio file of one lot whose texts are given as the file holds them (UTF-8, escaped).
std::string OneLotFile(const std::string& portfolio_attrs, const std::string& lot_attrs,
                       const std::string& inside_lot) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><kdr version=\"1.18\"><portfolio " +
           portfolio_attrs + "><lot number=\"3\" " + lot_attrs + ">" + inside_lot +
           "</lot></portfolio></kdr>";
}

}  // namespace

// Every text the fields cannot hold as the file has it is named by its lot and field; texts
// that fit, and numbers whose cut reads as the same number, are not.
TEST_F(PortFileTest, ReadNamesTheTextsItCannotKeep) {
    const std::string name_utf8 =
        "Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB \xC5\x81\xC3\xB3"
        "d\xC5\xBA \xE7\x8E\x8B";
    struct Row {
        const char* what;
        std::string portfolio_attrs;
        std::string lot_attrs;
        std::string inside;
        std::vector<std::string> cuts;
    };
    const std::string ok_lot = "symbol=\"IBM\"";
    const std::vector<Row> rows = {
        {"texts that fit, accents of the code page",
         "name=\"Caf\xC3\xA9 M\xC3\xBCller\"",
         ok_lot,
         "<inventory shares=\"1000.00000000\"/>",
         {}},
        {"a name outside the code page",
         "name=\"" + name_utf8 + "\"",
         ok_lot,
         "<inventory shares=\"5\"/>",
         {"Portfolio: Name"}},
        {"a name over 40",
         "name=\"" + std::string(41, 'N') + "\"",
         ok_lot,
         "",
         {"Portfolio: Name"}},
        {"an identifier of 26",
         "",
         "symbol=\"" + std::string(26, 'A') + "\"",
         "",
         {"Lot 3: Identifier"}},
        {"a description over 64",
         "",
         ok_lot + " description=\"" + std::string(65, 'd') + "\"",
         "",
         {"Lot 3: Description"}},
        {"shares of 14 characters",
         "",
         ok_lot,
         "<inventory shares=\"1234567890.125\"/>",
         {"Lot 3: Shares"}},
        {"an IRS value cut to a tenth",
         "",
         ok_lot,
         "<inventory shares=\"5\"/><irs value=\"123456789012.34\" accrual=\"1.5\"/>",
         {"Lot 3: IRS Value"}},
        {"an alternate action's shares and identifier",
         "",
         ok_lot,
         "<inventory shares=\"5\"/><inventory name=\"Alternate Date\" shares=\"5\"><action "
         "name=\"Sold\" shares=\"98765432101.5\" symbol=\"" +
             std::string(22, 'B') + "\" date=\"20240301\"/></inventory>",
         {"Lot 3: Action Identifier (Alternate Date), Action Shares (Alternate Date)"}},
        {"a harmless longer number", "", ok_lot, "<inventory shares=\"12.000000000000\"/>", {}},
    };
    for (const Row& row : rows) {
        qmk_test::WriteFile(Temp("cut.qmk"),
                            OneLotFile(row.portfolio_attrs, row.lot_attrs, row.inside));
        Port p;
        ASSERT_EQ(Port_Read(p.get(), Temp("cut.qmk").c_str()), kStatusOk) << row.what;
        EXPECT_EQ(Port_ReadCuts(p.get()), row.cuts) << row.what;
        EXPECT_TRUE(Port_IsUnchanged(p.get())) << row.what;
    }
}

// A note over its limit is named once; a note that fits is not.
TEST_F(PortFileTest, ReadNamesANoteOverItsLimit) {
    for (const std::size_t size : {std::size_t(kPortNoteMax), std::size_t(kPortNoteMax) + 1}) {
        qmk_test::WriteFile(Temp("note.qmk"),
                            "<?xml version=\"1.0\"?><kdr version=\"1.18\"><portfolio><note>" +
                                std::string(size, 'n') + "</note></portfolio></kdr>");
        Port p;
        ASSERT_EQ(Port_Read(p.get(), Temp("note.qmk").c_str()), kStatusOk);
        EXPECT_EQ(Port_ReadCuts(p.get()), size > std::size_t(kPortNoteMax)
                                              ? std::vector<std::string>{"Portfolio: Note"}
                                              : std::vector<std::string>{})
            << size;
    }
}

// A portfolio renders as a text only when the text is the written file byte for byte: a large
// one (written in parts side by side) against its file, a byte short, a byte over and a byte
// changed in the middle of its lots.
TEST_F(PortFileTest, RendersAsOnlyTheBytesItWrites) {
    Port p;
    for (int n = 1; n <= 6000; ++n) p.AddLot(n, ("L" + std::to_string(n)).c_str());
    ASSERT_EQ(Port_WriteXml(Temp("renders.qmk").c_str(), PortFileInfo{}, p.get()), kStatusOk);
    const std::string bytes = qmk_test::ReadFile(Temp("renders.qmk"));
    ASSERT_GT(bytes.size(), 100000u);
    std::string changed = bytes;
    changed[bytes.size() / 2] ^= 1;
    const struct Row {
        const char* name;
        std::string text;
        bool want;
    } rows[] = {
        {"the file", bytes, true},
        {"a byte short", bytes.substr(0, bytes.size() - 1), false},
        {"a byte over", bytes + " ", false},
        {"a byte changed", changed, false},
        {"empty", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Port_RendersAs(PortFileInfo{}, p.get(), row.text), row.want) << row.name;
    EXPECT_FALSE(Port_RendersAs(PortFileInfo{}, nullptr, bytes));
}

// The portfolio is unchanged while it writes as its file was read or written; any change, a
// new portfolio and a cleared one are not.
TEST_F(PortFileTest, UnchangedIsWhatWasLastReadOrWritten) {
    Port fresh;
    EXPECT_FALSE(Port_IsUnchanged(fresh.get())) << "a new portfolio has no file";
    const std::string path = Fixture("full-1.18.qmk");
    Port p;
    ASSERT_EQ(Port_Read(p.get(), path.c_str()), kStatusOk);
    EXPECT_TRUE(Port_IsUnchanged(p.get()));
    Str_Copy(p->name, "Changed", sizeof p->name);
    EXPECT_FALSE(Port_IsUnchanged(p.get()));
    ASSERT_EQ(Port_Save(p.get()), kStatusOk);
    EXPECT_TRUE(Port_IsUnchanged(p.get())) << "written";
    PortLot* lot = LotAt(p.get(), 0);
    ASSERT_NE(lot, nullptr);
    Str_Copy(lot->death.shares, "77", sizeof lot->death.shares);
    EXPECT_FALSE(Port_IsUnchanged(p.get())) << "a lot's shares";
    ASSERT_EQ(Port_Clear(p.get()), kStatusOk);
    EXPECT_FALSE(Port_IsUnchanged(p.get())) << "cleared";
    EXPECT_TRUE(Port_ReadCuts(p.get()).empty());
    Port again;
    ASSERT_EQ(Port_Read(again.get(), path.c_str()), kStatusOk);
    EXPECT_TRUE(Port_IsUnchanged(again.get())) << "read back as written";
    EXPECT_EQ(Port_RenderXml(PortFileInfo{}, again.get()).find("Changed") != std::string::npos,
              true);
}
