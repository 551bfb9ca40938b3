/*
 * Exercises a list of security records keyed by identifier and date, and a list of currency rates.
 * A merge splits a dated record: static fields go to the record with date 0, dated fields to the
 * record of that day, and a marker for each field tells where its value came from. A fetch joins
 * the two again. The index and the key sort are checked against plain walks and sorts over the
 * text keys. Lists hold bare pointers, so the two small owner classes decide who frees what.
 */
#include "foundation/qsip.h"
#include "foundation/qsip_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/list.h"
#include "foundation/settings.h"

namespace {

// DateParts takes month, day, year, so the arguments are reordered here: Day(2024, 3, 1) fills it
// with 3, 1, 2024.
DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

// A security list that frees its records (borrowed pointers) at the end of the test.
class Securities {
public:
    Securities() : list_(List_Make()) {}
    // The body runs before list_ is destroyed, so the records can still be reached. A record
    // deleted from the list by a test is no longer seen here and has to be freed by that test.
    ~Securities() {
        for (Qsip* record : List_Items<Qsip>(list_.get())) (void)Qsip_Free(&record);
    }
    // A copy would hold the same pointers and free each record a second time.
    Securities(const Securities&) = delete;
    Securities& operator=(const Securities&) = delete;
    List* get() { return list_.get(); }
    int Count() { return List_Count(list_.get()); }

private:
    ListPtr list_;
};

// A record owned by the test.
class Record {
public:
    // The identifier is stored as given, check digit included, and date 0 makes an undated record.
    // A merge keeps copies of its own, so a Record may go out of scope while the list lives on.
    explicit Record(const char* identifier = "", DateSerial date = 0) : record_(Qsip_Make()) {
        std::snprintf(record_->identifier, sizeof record_->identifier, "%s", identifier);
        record_->date = date;
    }
    Qsip* operator->() { return record_.get(); }
    Qsip* get() { return record_.get(); }

private:
    QsipPtr record_;
};

// Copies the markers into a vector so that one comparison covers the whole array and a failure
// prints it.
std::vector<int> Markers(const Qsip* record) {
    return std::vector<int>(record->markers, record->markers + kQsipFieldCount);
}

}  // namespace

// A key is the identifier without its check digit, padded to 20 columns, then the date in 8
// digits. The check digit goes at lengths 7, 9 and 12: "037833100" becomes "03783310", "B0YBKJ7"
// becomes "B0YBKJ".
TEST(Qsip, KeysPadTheKeyCharactersToTwentyColumns) {
    const struct {
        const char* identifier;
        DateSerial date;
        const char* key;
    } rows[] = {
        {"037833100", 451545, "03783310            00451545"},
        {"03783310", 451545, "03783310            00451545"},
        {"US0378331005", 0, "US037833100         00000000"},
        {"B0YBKJ7", 12, "B0YBKJ              00000012"},
        {"IBM", 451545, "IBM                 00451545"},
        {"AAPL  240119C00150000", 451545, "AAPL  240119C0015000000451545"},
        {"", 1, "                    00000001"},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(Qsip_MakeKey(row.identifier, row.date), row.key) << row.identifier;
    }
    // The 20 columns are a minimum. An option symbol has 21 characters and is not cut, so its key
    // has 21 + 8 = 29 and not 28.
    EXPECT_EQ(std::strlen(Qsip_MakeKey("AAPL  240119C00150000", 1)), 29u);
}

TEST(Qsip, CompareKeyWorksWithTheMakeKeyBufferItself) {
    // If comparing built the record's key in the buffer that holds the wanted key, both sides
    // would be the same text and the second check, one day later, would wrongly report a match.
    Record record("037833100", 451545);
    EXPECT_EQ(Qsip_CompareKey(record.get(), const_cast<char*>(Qsip_MakeKey("03783310", 451545))),
              0);
    EXPECT_NE(Qsip_CompareKey(record.get(), const_cast<char*>(Qsip_MakeKey("03783310", 451546))),
              0);
}

TEST(Qsip, CheckDigitFormsHitTheSameRecord) {
    const struct {
        const char* stored;
        const char* fetched;
    } rows[] = {
        {"0263494", "026349"},     {"026349", "0263494"},           {"037833100", "03783310"},
        {"03783310", "037833100"}, {"US0378331005", "US037833100"}, {"US037833100", "US0378331005"},
    };
    // The pairs run in both directions, so it does not matter whether the stored or the wanted
    // form carries the check digit.
    for (const auto& row : rows) {
        Securities list;
        Record in(row.stored, Day(2024, 3, 1));
        std::snprintf(in->name, sizeof in->name, "Name of %s", row.stored);
        in->income = 1.25;
        ASSERT_EQ(Qsip_Merge(in.get(), list.get(), 1), 0);
        // One merge of a dated record makes two: the undated one with the name and the dated one
        // with the income.
        EXPECT_EQ(list.Count(), 2) << row.stored;

        Record out;
        ASSERT_EQ(Qsip_Fetch(out.get(), list.get(), row.fetched, Day(2024, 3, 1)), 0);
        EXPECT_EQ(std::string(out->name), std::string("Name of ") + row.stored) << row.fetched;
        EXPECT_EQ(out->income, 1.25) << row.fetched;
        // The fetched record carries the identifier as it was asked for, not the form in the list.
        EXPECT_STREQ(out->identifier, row.fetched);
    }
}

TEST(Qsip, DatedFetchTakesTheStaticFieldsOfTheUndatedRecord) {
    Securities list;
    Record in("912828XX1", 0);
    in->sec_type = 5;
    in->rate = 2.5;
    in->maturity_date = Day(2030, 5, 15);
    std::snprintf(in->name, sizeof in->name, "US TREASURY NOTE");
    // A negative marker forces its own value: -2 is stored as 2 although the merge below runs with
    // marker 1.
    in->markers[kQsipFieldName] = -2;
    ASSERT_EQ(Qsip_Merge(in.get(), list.get(), 1), 0);
    // An undated record has no dated half, so the merge adds a single one.
    ASSERT_EQ(list.Count(), 1);

    Record out;
    out->income = 9.0;  // stale data must not survive the fetch
    ASSERT_EQ(Qsip_Fetch(out.get(), list.get(), "912828XX1", Day(2024, 6, 3)), 0);
    // No record exists for this day. The fetch still sets the date asked for and fills in what the
    // undated record knows.
    EXPECT_EQ(out->date, Day(2024, 6, 3));
    EXPECT_EQ(out->income, 0.0);
    EXPECT_EQ(out->sec_type, 5);
    EXPECT_EQ(out->rate, 2.5);
    EXPECT_EQ(out->maturity_date, Day(2030, 5, 15));
    EXPECT_STREQ(out->name, "US TREASURY NOTE");
    // Three outcomes side by side: the name was forced to 2, the type changed from 0 to 5 and took
    // the merge marker 1, and the income was never stored and stays at 0.
    EXPECT_EQ(out->markers[kQsipFieldName], 2);
    EXPECT_EQ(out->markers[kQsipFieldType], 1);
    EXPECT_EQ(out->markers[kQsipFieldIncome], 0);
}

TEST(Qsip, FetchOfAMissingKeyGivesAnEmptyRecord) {
    Securities list;
    Record out;
    std::snprintf(out->name, sizeof out->name, "left over");
    // A missing key is no error: the fetch returns 0 and gives a record with just identifier and
    // date filled in.
    ASSERT_EQ(Qsip_Fetch(out.get(), list.get(), "IBM", 451545), 0);
    EXPECT_STREQ(out->identifier, "IBM");
    EXPECT_EQ(out->date, 451545);
    EXPECT_STREQ(out->name, "");
    // Fetching reads only; it must not leave an empty record behind in the list.
    EXPECT_EQ(list.Count(), 0);
}

TEST(Qsip, FetchCutsAnOverlongIdentifierToTheField) {
    Securities list;
    Record out;
    const std::string longer(300, 'A');
    ASSERT_EQ(Qsip_Fetch(out.get(), list.get(), longer.c_str(), 0), 0);
    // The field takes 21 characters and the terminator, just enough for an option symbol.
    EXPECT_EQ(std::string(out->identifier), std::string(21, 'A'));
    EXPECT_EQ(out->date, 0);
}

// A negative incoming marker wins and is stored without its sign. Otherwise a changed value takes
// the merge marker and an equal one keeps the stored marker. A positive incoming marker has no
// say: 2 coming in with a new name under merge marker 1 ends as 1.
TEST(Qsip, MarkerRule) {
    // stored marker and name, incoming marker and name, merge marker -> stored marker after.
    const struct {
        const char* what;
        int stored_marker;
        const char* stored_name;
        int in_marker;
        const char* in_name;
        int merge_marker;
        int expected;
    } rows[] = {
        {"new name from service", 0, "OLD", 0, "NEW", 1, 1},
        {"same name keeps marker", 2, "SAME", 0, "SAME", 1, 2},
        {"same name, no marker", 0, "SAME", 0, "SAME", 1, 0},
        {"user edit", 1, "OLD", 0, "TYPED", 2, 2},
        {"forced without change", 0, "SAME", -2, "SAME", 1, 2},
        {"forced to service", 2, "OLD", -1, "NEW", 2, 1},
        {"incoming positive marker ignored", 0, "OLD", 2, "NEW", 1, 1},
        {"case differs", 1, "Name", 0, "NAME", 2, 2},
    };
    for (const auto& row : rows) {
        Securities list;
        Record first("459200101", 0);
        std::snprintf(first->name, sizeof first->name, "%s", row.stored_name);
        // Seeds the stored marker exactly: -2 leaves 2, and 0 together with merge marker 0 leaves
        // 0 even though the name is new to the list.
        first->markers[kQsipFieldName] = -row.stored_marker;
        ASSERT_EQ(Qsip_Merge(first.get(), list.get(), 0), 0);

        Record second("459200101", 0);
        std::snprintf(second->name, sizeof second->name, "%s", row.in_name);
        second->markers[kQsipFieldName] = row.in_marker;
        ASSERT_EQ(Qsip_Merge(second.get(), list.get(), row.merge_marker), 0);

        Record out;
        (void)Qsip_Fetch(out.get(), list.get(), "459200101", 0);
        EXPECT_EQ(out->markers[kQsipFieldName], row.expected) << row.what;
        // The marker does not protect the value: the incoming name is stored even over one marked
        // 2.
        EXPECT_STREQ(out->name, row.in_name) << row.what;
    }
}

TEST(Qsip, MergingTheSameRecordTwiceChangesNothing) {
    Securities list;
    Record in("459200101", Day(2024, 1, 2));
    in->sec_type = 1;
    in->country = 1;
    in->currency = 1;
    in->price.last = QsipQuote{Day(2024, 1, 2), 162.0, 160.0, 0, 0, 1.0};
    EXPECT_EQ(Qsip_AddResearch(in.get(), 1, Day(2023, 11, 6), "Dividend", "Quarterly dividend"),
              kStatusOk);
    ASSERT_EQ(Qsip_Merge(in.get(), list.get(), 1), 0);
    Record once;
    (void)Qsip_Fetch(once.get(), list.get(), "459200101", Day(2024, 1, 2));

    // The second merge uses marker 2, so a field wrongly taken as changed would show a 2 where the
    // first merge left 1.
    ASSERT_EQ(Qsip_Merge(in.get(), list.get(), 2), 0);
    Record twice;
    (void)Qsip_Fetch(twice.get(), list.get(), "459200101", Day(2024, 1, 2));
    EXPECT_EQ(Markers(twice.get()), Markers(once.get()));
    // Price and research are compared by their content. The research items in the list are copies,
    // so comparing addresses would mark them on each merge.
    EXPECT_EQ(twice->markers[kQsipFieldPrice], 1);
    EXPECT_EQ(twice->markers[kQsipFieldResearch], 1);
    EXPECT_EQ(list.Count(), 2);
}

// Each row changes one part of a block, down to a single note or currency, and the field as a
// whole has to be marked.
TEST(Qsip, DatedFieldsAreMarkedWhenAnyPartDiffers) {
    const struct {
        const char* what;
        void (*change)(Qsip*);
        QsipField field;
    } rows[] = {
        {"next quote kind", [](Qsip* r) { r->price.next.kind = 2; }, kQsipFieldPrice},
        {"price currency", [](Qsip* r) { r->price.currency = 50; }, kQsipFieldPrice},
        {"close currency", [](Qsip* r) { r->close.currency = 55; }, kQsipFieldClose},
        {"dividend slot 3 note",
         [](Qsip* r) { std::snprintf(r->dividends[3].note, 16, "omitted"); }, kQsipFieldDividend},
        {"factor 2", [](Qsip* r) { r->factors[2] = 0.5; }, kQsipFieldFactor2},
        {"generic accrual", [](Qsip* r) { r->generic_accrual = 3.0; }, kQsipFieldAccrual},
        {"paydown", [](Qsip* r) { r->paydown = 1.0; }, kQsipFieldPaydown},
        {"research item added",
         [](Qsip* r) { EXPECT_EQ(Qsip_AddResearch(r, 1, 0, nullptr, nullptr), kStatusOk); },
         kQsipFieldResearch},
        {"previous coupon", [](Qsip* r) { r->prev_coupon_date = 5; }, kQsipFieldPreviousCouponDate},
    };
    for (const auto& row : rows) {
        Securities list;
        // A blank record differs in nothing from an empty stored one, so this merge leaves the
        // markers at 0 although it runs with 1.
        Record base("459200101", Day(2024, 1, 2));
        ASSERT_EQ(Qsip_Merge(base.get(), list.get(), 1), 0);
        Record changed("459200101", Day(2024, 1, 2));
        row.change(changed.get());
        ASSERT_EQ(Qsip_Merge(changed.get(), list.get(), 2), 0);
        Record out;
        (void)Qsip_Fetch(out.get(), list.get(), "459200101", Day(2024, 1, 2));
        // The whole marker array is compared, so a change that also marks a neighbouring field
        // fails too.
        std::vector<int> expected(kQsipFieldCount, 0);
        expected[row.field] = 2;
        EXPECT_EQ(Markers(out.get()), expected) << row.what;
    }
}

TEST(Qsip, ResearchTextsCompareWithAbsentTexts) {
    Securities list;
    Record first("459200101", 7);
    EXPECT_EQ(Qsip_AddResearch(first.get(), 1, 7, "Split", nullptr), kStatusOk);
    ASSERT_EQ(Qsip_Merge(first.get(), list.get(), 0), 0);

    // Built separately with equal content, missing text included: two absent texts count as equal.
    Record same("459200101", 7);
    EXPECT_EQ(Qsip_AddResearch(same.get(), 1, 7, "Split", nullptr), kStatusOk);
    ASSERT_EQ(Qsip_Merge(same.get(), list.get(), 1), 0);
    Record out;
    (void)Qsip_Fetch(out.get(), list.get(), "459200101", 7);
    EXPECT_EQ(out->markers[kQsipFieldResearch], 0);

    // An empty text is not the same as an absent one, so this merge counts as a change and sets
    // the marker.
    Record empty_text("459200101", 7);
    EXPECT_EQ(Qsip_AddResearch(empty_text.get(), 1, 7, "Split", ""), kStatusOk);
    ASSERT_EQ(Qsip_Merge(empty_text.get(), list.get(), 1), 0);
    (void)Qsip_Fetch(out.get(), list.get(), "459200101", 7);
    EXPECT_EQ(out->markers[kQsipFieldResearch], 1);
}

TEST(Qsip, AfterAMergeTheDatedRecordHoldsNoStaticField) {
    Securities list;
    Record in("459200101", Day(2024, 1, 2));
    in->sec_type = 1;
    in->accrual_type = 2;
    in->put_option = 1;
    in->pool_type = 3;
    in->delay = 10;
    in->frequency = 2;
    in->issue_date = 1;
    in->maturity_date = 2;
    in->call_date = 3;
    in->first_coupon_date = 4;
    in->split_date = 5;
    in->rate = 1.5;
    in->status = 1;
    in->country = 77;
    in->currency = 55;
    std::snprintf(in->cusip, sizeof in->cusip, "459200101");
    std::snprintf(in->name, sizeof in->name, "IBM");
    std::snprintf(in->source, sizeof in->source, "New York Stock Exchange");
    std::snprintf(in->description[2], sizeof in->description[2], "line 3");
    // Forces the marker of each field, so one that ends up in the wrong half of the split shows.
    for (int i = 0; i < kQsipFieldCount; ++i) in->markers[i] = -2;
    ASSERT_EQ(Qsip_Merge(in.get(), list.get(), 1), 0);

    Qsip* dated = nullptr;
    // The undated record sits at index 0 and the dated one at 1, although a single merge made
    // both.
    ASSERT_EQ(List_GetAt(list.get(), 1, &dated), 1);
    ASSERT_EQ(dated->date, Day(2024, 1, 2));
    Qsip expected_static{};  // every static field zero
    EXPECT_EQ(dated->sec_type, expected_static.sec_type);
    EXPECT_EQ(dated->accrual_type, 0);
    EXPECT_EQ(dated->put_option, 0);
    EXPECT_EQ(dated->pool_type, 0);
    EXPECT_EQ(dated->delay, 0);
    EXPECT_EQ(dated->frequency, 0);
    // The five dates were set to 1 through 5, so one left behind would make the sum positive.
    EXPECT_EQ(dated->issue_date + dated->maturity_date + dated->call_date +
                  dated->first_coupon_date + dated->split_date,
              0);
    EXPECT_EQ(dated->rate, 0.0);
    EXPECT_EQ(dated->status, 0);
    EXPECT_STREQ(dated->cusip, "");
    EXPECT_STREQ(dated->name, "");
    EXPECT_STREQ(dated->source, "");
    EXPECT_STREQ(dated->description[2], "");
    // Country and currency are the exception: the dated record keeps them as well.
    EXPECT_EQ(dated->country, 77);
    EXPECT_EQ(dated->currency, 55);
    // The list stores the key form, so the check digit of 459200101 is gone. The full number
    // survives in the undated record's cusip.
    EXPECT_STREQ(dated->identifier, "45920010");
    // Kind 1 asks about static fields and kind 2 about dated ones, the same numbers that
    // QsipField_GetNames takes.
    EXPECT_EQ(QsipField_AnyMarked(dated, 1), kStatusNotFound);
    EXPECT_EQ(QsipField_AnyMarked(dated, 2), kStatusOk);

    Qsip* undated = nullptr;
    ASSERT_EQ(List_GetAt(list.get(), 0, &undated), 1);
    EXPECT_EQ(undated->date, 0);
    EXPECT_STREQ(undated->name, "IBM");
    EXPECT_STREQ(undated->cusip, "459200101");
    EXPECT_EQ(undated->markers[kQsipFieldSource], 2);
    EXPECT_EQ(undated->markers[kQsipFieldPrice], 0);
}

// A dated record read from an old file may still carry static data; a merge cleans it.
TEST(Qsip, MergeCleansStaticDataLeftInADatedRecord) {
    Securities list;
    Qsip* legacy = nullptr;
    // Appended directly because a merge would split the record and never leave static data in a
    // dated one.
    ASSERT_EQ(Qsip_New(&legacy), 0);
    std::snprintf(legacy->identifier, sizeof legacy->identifier, "IBM");
    legacy->date = 50;
    std::snprintf(legacy->name, sizeof legacy->name, "OLD NAME");
    legacy->markers[kQsipFieldName] = 2;
    legacy->markers[kQsipFieldType] = 1;
    legacy->markers[kQsipFieldIncome] = 2;
    ASSERT_EQ(List_Append(list.get(), legacy), 1);

    Record fetched;
    ASSERT_EQ(Qsip_Fetch(fetched.get(), list.get(), "IBM", 50), 0);
    EXPECT_STREQ(fetched->name, "OLD NAME");  // no undated record yet: the stored one as it is
    ASSERT_EQ(Qsip_Merge(fetched.get(), list.get(), 1), 0);
    // legacy still points at the record in the list, so this shows that the merge cleans the
    // stored record in place and does not replace it.
    EXPECT_STREQ(legacy->name, "");
    EXPECT_EQ(legacy->markers[kQsipFieldName], 0);
    EXPECT_EQ(legacy->markers[kQsipFieldType], 0);
    // A marker on a dated field belongs here and must survive the cleaning.
    EXPECT_EQ(legacy->markers[kQsipFieldIncome], 2);
}

TEST(Qsip, UndatedMergeTouchesOnlyTheUndatedRecord) {
    Securities list;
    Record dated("459200101", 100);
    dated->income = 2.0;
    ASSERT_EQ(Qsip_Merge(dated.get(), list.get(), 1), 0);
    Record stat("459200101", 0);
    std::snprintf(stat->name, sizeof stat->name, "IBM");
    // A dated value in an undated record has no day to belong to; the merge has to leave the 2.0
    // stored for day 100 alone.
    stat->income = 7.0;
    ASSERT_EQ(Qsip_Merge(stat.get(), list.get(), 2), 0);
    EXPECT_EQ(list.Count(), 2);
    Record out;
    (void)Qsip_Fetch(out.get(), list.get(), "459200101", 100);
    EXPECT_EQ(out->income, 2.0);
    EXPECT_EQ(out->markers[kQsipFieldIncome], 1);
    EXPECT_STREQ(out->name, "IBM");
    // The fetch joins the markers as well: 1 for the income from the dated record, 2 for the name
    // from the undated one.
    EXPECT_EQ(out->markers[kQsipFieldName], 2);
}

TEST(Qsip, CopyIsDeepAndFreeReleasesEverything) {
    Record source("IBM", 3);
    EXPECT_EQ(Qsip_AddResearch(source.get(), 1, 3, "Merger", "Merged into something"), kStatusOk);
    // An item without a type checks that the copy carries a null text over as null, without
    // reading it or turning it into "".
    EXPECT_EQ(Qsip_AddResearch(source.get(), 2, 4, nullptr, "No type"), kStatusOk);
    Record copy;
    ASSERT_EQ(Qsip_Copy(source.get(), copy.get()), 0);
    (void)Qsip_ClearResearch(source.get());  // the copy must not share the items
    ASSERT_EQ(List_Count(copy->research), 2);
    QsipResearch* item = nullptr;
    ASSERT_EQ(List_GetAt(copy->research, 0, &item), 1);
    EXPECT_STREQ(item->text, "Merged into something");
    ASSERT_EQ(List_GetAt(copy->research, 1, &item), 1);
    EXPECT_EQ(item->type, nullptr);
    EXPECT_STREQ(item->text, "No type");
    EXPECT_STREQ(copy->identifier, "IBM");
    (void)Qsip_Clear(copy.get());
    EXPECT_EQ(List_Count(copy->research), 0);
    EXPECT_STREQ(copy->identifier, "");
}

TEST(Qsip, ListDatesGivesTheDatedRecordsOfOneIdentifier) {
    Securities list;
    for (DateSerial date : {0, 30, 10, 20}) {
        Record in("IBM", date);
        EXPECT_EQ(Qsip_Merge(in.get(), list.get(), 1), kStatusOk);
    }
    Record other("MSFT", 40);
    EXPECT_EQ(Qsip_Merge(other.get(), list.get(), 1), kStatusOk);
    List* dates = nullptr;
    ASSERT_EQ(Qsip_ListDates(&dates, list.get(), "IBM"), 0);
    std::vector<DateSerial> found;
    void* data = nullptr;
    if (List_First(dates, &data) == 1) {
        do {
            // The list carries the date itself in the pointer value and not an address, so it is
            // converted back and never dereferenced. For the same reason List_Free is all the
            // cleanup needed.
            found.push_back(static_cast<DateSerial>(reinterpret_cast<std::intptr_t>(data)));
        } while (List_Next(dates, &data) == 1);
    }
    List_Free(&dates);
    // The dates come in list order, not sorted. Date 0 marks the undated record and is left out,
    // and so is the other identifier.
    EXPECT_EQ(found, (std::vector<DateSerial>{30, 10, 20}));
}

TEST(Qsip, PriceCurrencyFallsBackToTheUndatedRecord) {
    Securities list;
    Record stat("BP", 0);
    stat->currency = 55;
    EXPECT_EQ(Qsip_Merge(stat.get(), list.get(), 1), kStatusOk);
    Record dated("BP", 9);
    // dated was never merged; its identifier alone leads to the undated record. A price currency
    // of 0 means none is set, and any other value wins, as the next check shows.
    EXPECT_EQ(Qsip_GetPriceCurrency(dated.get(), list.get()), 55);
    dated->price.currency = 1;
    EXPECT_EQ(Qsip_GetPriceCurrency(dated.get(), list.get()), 1);
}

// The three tables run in parallel: a field has the same index in each, and a table for one kind
// holds an empty string where the field is of the other kind.
TEST(Qsip, FieldNamesByKind) {
    const char* const* all = QsipField_GetNames(0);
    const char* const* fixed = QsipField_GetNames(1);
    const char* const* dated = QsipField_GetNames(2);
    EXPECT_STREQ(all[0], "type");
    EXPECT_STREQ(all[17], "previouscoupondate");
    EXPECT_STREQ(all[29], "note");
    // The table ends with a null pointer after 30 names, so it can be walked without knowing the
    // count.
    EXPECT_EQ(all[30], nullptr);
    std::string kinds;
    for (int i = 0; i < kQsipFieldCount; ++i) {
        ASSERT_TRUE(*fixed[i] == '\0' || *dated[i] == '\0') << i;
        kinds += *fixed[i] != '\0' ? '1' : '2';
        EXPECT_STREQ(*fixed[i] != '\0' ? fixed[i] : dated[i], all[i]);
    }
    // One digit for each field in index order. Index 17, the previous coupon date, is a 2, so it
    // is stored by day and not with the static fields.
    EXPECT_EQ(kinds, "122111122222211112111112222222");
}

TEST(Qsip, RecordTests) {
    std::string fixed_income;
    std::string unpriced;
    Qsip record{};
    for (int type = 0; type <= 19; ++type) {
        record.sec_type = type;
        // These tests answer 0 for yes. The position in the string is the type, so the first
        // string says yes for types 3 to 10, 17 and 18.
        fixed_income += Qsip_IsFixedIncome(&record) == 0 ? 'y' : '-';
        unpriced += Qsip_IsUnpriced(&record) == 0 ? 'y' : '-';
    }
    EXPECT_EQ(fixed_income, "---yyyyyyyy------yy-");
    EXPECT_EQ(unpriced, "y---------yyy--yy---");
    // The loop leaves type 19 in the record. This is no plain "no" but an argument error, which
    // the '-' above does not tell apart.
    EXPECT_EQ(Qsip_IsUnpriced(&record), kStatusBadArgument);

    QsipPriceBlock price{};
    EXPECT_EQ(Qsip_HasPrice(&price), kStatusNotFound);
    price.last.date = 5;
    // A date alone is no price, and a value is needed besides; the low alone is enough.
    EXPECT_EQ(Qsip_HasPrice(&price), kStatusNotFound);
    price.last.low = 10.0;
    EXPECT_EQ(Qsip_HasPrice(&price), kStatusOk);
    EXPECT_EQ(Quote_IsSet(&price.next), kStatusNotFound);
    QsipCloseBlock close{};
    close.price = 3.0;
    EXPECT_EQ(Qsip_HasClose(&close), kStatusNotFound);
    close.date = 2;
    EXPECT_EQ(Qsip_HasClose(&close), kStatusOk);
}

// A stored delay wins over the pool type and the name and counts one day less: 55 gives 54.
// Without one the pool type decides, and "GOLD" in upper case moves pool type 4 from 44 to 14.
// Types that are not mortgage-backed give 0 even with a delay stored.
TEST(Qsip, PaymentDelay) {
    const struct {
        const char* what;
        int type;
        int pool;
        int delay;
        const char* name;
        int expected;
    } rows[] = {
        {"GNMA I", 6, 1, 0, "", 14},
        {"GNMA II", 6, 2, 0, "", 19},
        {"FNMA", 6, 3, 0, "", 24},
        {"FHLMC", 6, 4, 0, "FHLMC POOL", 44},
        {"FHLMC gold", 6, 4, 0, "FHLMC GOLD POOL", 14},
        {"FHLMC lower-case gold", 6, 4, 0, "fhlmc gold pool", 44},
        {"stored delay", 6, 4, 55, "FHLMC GOLD", 54},
        {"CMO without delay", 6, 5, 0, "", 0},
        {"no pool type", 6, 0, 0, "", 0},
        {"not mortgage-backed", 3, 1, 20, "", 0},
    };
    for (const auto& row : rows) {
        Qsip record{};
        record.sec_type = row.type;
        record.pool_type = row.pool;
        record.delay = row.delay;
        std::snprintf(record.name, sizeof record.name, "%s", row.name);
        EXPECT_EQ(Qsip_GetPaymentDelay(&record), row.expected) << row.what;
    }
}

TEST(Qsip, DividendTests) {
    QsipDividend d{};
    d.ex_date = 10;
    d.record_date = 12;
    d.pay_date = 20;
    const struct {
        DateSerial date;
        int ex_record, record_pay, ex_pay;
    } rows[] = {
        {9, -203, -203, -203}, {10, 0, -203, 0}, {11, 0, -203, 0},
        {12, -203, 0, 0},      {19, -203, 0, 0}, {20, -203, -203, -203},
    };
    // The spans include their first day and exclude their last. Day 12 is therefore already
    // between record and pay and no longer between ex and record, and day 20 is in none of them.
    for (const auto& row : rows) {
        EXPECT_EQ(Div_IsBetweenExAndRecord(&d, row.date), row.ex_record) << row.date;
        EXPECT_EQ(Div_IsBetweenRecordAndPay(&d, row.date), row.record_pay) << row.date;
        EXPECT_EQ(Div_IsBetweenExAndPay(&d, row.date), row.ex_pay) << row.date;
    }
    // Kind 8 needs the word in the note as well, and the note without kind 8 is not enough either.
    d.kind = 8;
    EXPECT_EQ(Div_IsOmittedNotice(&d), kStatusNotFound);
    std::snprintf(d.note, sizeof d.note, "Dividend omitted");
    EXPECT_EQ(Div_IsOmittedNotice(&d), kStatusOk);
    d.kind = 0;
    EXPECT_EQ(Div_IsOmittedNotice(&d), kStatusNotFound);
}

TEST(Qsip, CashKindFollowsTheDividendSetting) {
    ASSERT_EQ(Setting_Create(), 1);
    Setting_InstallDefaults("Dividend", {{"Cash.0", "TRUE"}, {"Cash.104", "TRUE"}});
    Setting_SetString("Dividend", "Cash.104", "FALSE");  // the user's override wins
    Setting_SetString("Dividend", "Cash.6", "yes");
    const struct {
        int kind;
        int expected;
    } rows[] = {{0, 0}, {104, -203}, {6, 0}, {11, -203}, {-1, -203}};
    // A kind without a setting, such as 11 or -1, is not included, and "yes" counts like "TRUE".
    for (const auto& row : rows) {
        QsipDividend d{};
        d.kind = row.kind;
        EXPECT_EQ(Div_IsCashKindIncluded(&d), row.expected) << row.kind;
    }
    // The layers are global and this test has no fixture, so it removes them itself.
    Setting_FreeAll();
}

// A known name gives its number. Other text is read as a leading number: "8 omitted" gives 8, a
// leading blank is skipped, a value too large stops at 2147483647, and empty or null text gives 0.
TEST(Qsip, DividendKindFromText) {
    const struct {
        const char* text;
        int expected;
    } rows[] = {
        {"Normal", 0}, {"New Shares", 6}, {"Split", 11},    {"Liquidating", 104},
        {"104", 104},  {"normal", 0},     {"8 omitted", 8}, {" 12", 12},
        {"", 0},       {nullptr, 0},      {"-3", -3},       {"99999999999999999999", 2147483647},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DivKind_FromText(row.text), row.expected) << (row.text ? row.text : "(null)");
    }
}

TEST(CurrRate, FindGivesDefaultsWhenNothingIsStored) {
    List* rates = nullptr;
    List_Create(&rates);
    const struct {
        int currency;
        double rate;
    } rows[] = {{1, 1.0}, {180, 1.0}, {55, 0.0}, {0, 0.0}};
    for (const auto& row : rows) {
        // Filled with nines, so a field that the search leaves untouched shows up. Currencies 1
        // and 180 default to a rate of 1.0; the others give 0.0, which tells that no rate is
        // known.
        CurrRate out{9, 9, 9.0};
        EXPECT_EQ(CurrRate_Find(&out, rates, row.currency, 451545), 0);
        EXPECT_EQ(out.currency, row.currency);
        EXPECT_EQ(out.date, 451545);
        EXPECT_EQ(out.rate, row.rate) << row.currency;
    }
    List_Free(&rates);
}

TEST(CurrRate, StoreKeepsOneOwnedCopyPerKey) {
    List* rates = nullptr;
    List_Create(&rates);
    {
        CurrRate usd{1, 451545, 2.0};
        CurrRate index{180, 451545, 3.0};
        EXPECT_EQ(CurrRate_Store(&usd, rates), 0);
        EXPECT_EQ(CurrRate_Store(&index, rates), 0);
        // Rates for currencies 1 and 180 are accepted but not kept, since the search answers 1.0
        // for them. The 2.0 and 3.0 offered here are dropped.
        EXPECT_EQ(List_Count(rates), 0);

        CurrRate gbp{55, 451545, 1.27};
        CurrRate eur{50, 451545, 1.09};
        CurrRate gbp_later{55, 451546, 1.28};
        EXPECT_EQ(CurrRate_Store(&gbp, rates), 0);
        EXPECT_EQ(CurrRate_Store(&eur, rates), 0);
        EXPECT_EQ(CurrRate_Store(&gbp_later, rates), 0);
        gbp.rate = 1.30;  // a new rate for the same key replaces the old one
        EXPECT_EQ(CurrRate_Store(&gbp, rates), 0);
    }  // the stored rates must not refer to these locals
    // Four stores leave three rates, because the second one for currency 55 on day 451545 replaces
    // the first.
    EXPECT_EQ(List_Count(rates), 3);
    CurrRate out{};
    EXPECT_EQ(CurrRate_Find(&out, rates, 55, 451545), 0);
    EXPECT_EQ(out.rate, 1.30);
    EXPECT_EQ(CurrRate_Find(&out, rates, 55, 451546), 0);
    EXPECT_EQ(out.rate, 1.28);
    CurrRate* last = nullptr;
    ASSERT_EQ(List_Last(rates, &last), 1);
    // The replaced rate has moved to the end of the list, behind the one for the later day.
    EXPECT_EQ(last->currency, 55);
    EXPECT_EQ(last->date, 451545);
    // This key is the currency in three digits and the date as year, month and day, unlike the
    // security key, which writes the serial itself. Currency 55 on day 451545 therefore reads 055
    // and 20000101.
    EXPECT_EQ(CurrRate_CompareKey(last, const_cast<char*>("05520000101")), 0);
    List_Free(&rates);  // frees the owned copies (LeakSanitizer checks)
}

TEST(CurrRate, NewClearFree) {
    CurrRate* rate = nullptr;
    ASSERT_EQ(CurrRate_New(&rate), 0);
    EXPECT_EQ(rate->currency, 0);
    rate->currency = 5;
    rate->rate = 2.0;
    EXPECT_EQ(CurrRate_Clear(rate), kStatusOk);
    EXPECT_EQ(rate->currency, 0);
    EXPECT_EQ(rate->rate, 0.0);
    (void)CurrRate_Free(&rate);
    // Freeing takes the address of the pointer so that it can reset it, and the caller is not left
    // with a dangling one.
    EXPECT_EQ(rate, nullptr);
}

namespace {

// Appends a new record whole, as the portfolio file reader does (no cut to the key).
Qsip* AppendRecord(List* list, const char* identifier, DateSerial date) {
    Qsip* record = nullptr;
    if (Qsip_New(&record) != kStatusOk) return nullptr;
    std::snprintf(record->identifier, sizeof record->identifier, "%s", identifier);
    record->date = date;
    // Once appended, the record belongs to whoever frees the list's records, here the Securities
    // destructor.
    if (List_Append(list, record) != 1) (void)Qsip_Free(&record);
    return record;
}

// The record the text key finds by walking the list: the reference for the index.
Qsip* FindByTextKey(List* list, const char* identifier, DateSerial date) {
    // A copy of its own, because the key has to last through the whole walk and the callback's
    // argument is not const.
    std::string key = Qsip_MakeKey(identifier, date);
    Qsip* record = nullptr;
    if (List_FindFirst(list, Qsip_CompareKey, key.data()) != 1) return nullptr;
    // The search leaves the list positioned on its hit, and the record is read from there.
    return List_Current(list, &record) == 1 ? record : nullptr;
}

// Identifiers of every key length, option symbols, blanks that the padded key ignores and
// forms that share a key (check digits, a repeated record).
const char* const kStoredIds[] = {
    "IBM",
    "IBM ",
    "037833100",
    "03783310X",
    "US0378331005",
    "B0YBKJ7",
    "B0YBKJ",
    "AAPL",
    "AAPL  240119C00150000",
    "AAPL  240119P00150000",
    "AAPL  240119C0015000 ",
    "",
};
// Mixes forms that hit with near misses: another case, a prefix of an option symbol, a CUSIP one
// digit short and an identifier that was never stored.
const char* const kQueriedIds[] = {
    "IBM",
    "IBM  ",
    "ibm",
    "037833100",
    "03783310",
    "0378331",
    "US037833100",
    "US0378331005",
    "B0YBKJ",
    "B0YBKJ7",
    "AAPL",
    "AAPL  24",
    "AAPL  240119C00150000",
    "AAPL  240119P00150000",
    "AAPL  240119C0015000 ",
    "AAPL  240119C0015000",
    "MSFT",
    "",
};
// Zero finds the undated records, and the negative value checks that the index treats an odd date
// as the text key does.
const DateSerial kDates[] = {0, 451545, 460385, -5};

}  // namespace

TEST(Qsip, IndexedFindHitsWhatTheTextKeyHits) {
    Securities list;
    for (const char* id : kStoredIds) {
        for (DateSerial date : kDates) ASSERT_NE(AppendRecord(list.get(), id, date), nullptr);
    }
    for (const char* id : kQueriedIds) {
        for (DateSerial date : kDates) {
            Qsip* expected = FindByTextKey(list.get(), id, date);
            // Pointers are compared, not contents. "037833100" and "03783310X" share a key, so the
            // index has to settle on the same one of them as the walk.
            EXPECT_EQ(Qsip_Find(list.get(), id, date), expected)
                << "\"" << id << "\" " << date << " expected \""
                << (expected ? expected->identifier : "(none)") << "\"";
        }
    }
    // Records of one key (a damaged file): the first in list order answers.
    EXPECT_STREQ(Qsip_Find(list.get(), "IBM", 0)->identifier, "IBM");
    EXPECT_STREQ(Qsip_Find(list.get(), "03783310", 0)->identifier, "037833100");
}

TEST(Qsip, FindUndatedHitsWhatEachSingleFindHits) {
    Securities list;
    for (const char* id : kStoredIds) {
        for (DateSerial date : kDates) ASSERT_NE(AppendRecord(list.get(), id, date), nullptr);
    }
    const std::vector<const char*> queried(std::begin(kQueriedIds), std::end(kQueriedIds));
    const std::vector<const Qsip*> found = Qsip_FindUndated(list.get(), queried);
    // The loop indexes found by the positions of queried, so the sizes have to agree before it
    // starts.
    ASSERT_EQ(found.size(), queried.size());
    for (size_t i = 0; i < queried.size(); ++i) {
        EXPECT_EQ(found[i], Qsip_Find(list.get(), queried[i], 0)) << "\"" << queried[i] << "\"";
    }
    // Without a list the answer still has one null entry for each identifier asked for.
    EXPECT_EQ(Qsip_FindUndated(nullptr, queried), std::vector<const Qsip*>(queried.size()));
}

TEST(Qsip, IndexIsKeptCurrentAfterInsertDeleteAndClear) {
    const DateSerial day = Day(2024, 3, 15);
    Securities list;
    Record ibm("IBM", day);
    ibm->income = 2.5;
    ASSERT_EQ(Qsip_Merge(ibm.get(), list.get(), 1), 0);
    ASSERT_NE(Qsip_Find(list.get(), "IBM", day), nullptr);  // the index exists from here on
    EXPECT_EQ(Qsip_Find(list.get(), "IBM", day)->income, 2.5);
    ASSERT_NE(Qsip_Find(list.get(), "IBM", 0), nullptr);

    // Appended and inserted behind the index's back, as the file reader and editors do.
    Qsip* msft = AppendRecord(list.get(), "MSFT", 0);
    EXPECT_EQ(Qsip_Find(list.get(), "MSFT", 0), msft);
    // The insertion goes before the current position, so this puts GE at the front and shifts the
    // records the index already knows.
    ASSERT_EQ(List_Seek(list.get(), 0), 1);
    Qsip* ge = nullptr;
    ASSERT_EQ(Qsip_New(&ge), kStatusOk);
    std::snprintf(ge->identifier, sizeof ge->identifier, "GE");
    ge->date = day;
    ASSERT_EQ(List_InsertBefore(list.get(), ge), 1);
    EXPECT_EQ(Qsip_Find(list.get(), "GE", day), ge);

    // Deleted: gone from the index, and a merge makes it again.
    ASSERT_EQ(Qsip_Find(list.get(), "MSFT", 0), msft);
    // The deletion works on the current position, which the search just above has moved to the
    // MSFT record. The list gives up the pointer but not the record, so that is freed separately.
    ASSERT_EQ(List_DeleteCurrent(list.get()), 1);
    (void)Qsip_Free(&msft);
    EXPECT_EQ(Qsip_Find(list.get(), "MSFT", 0), nullptr);
    Record again("MSFT", day);
    ASSERT_EQ(Qsip_Merge(again.get(), list.get(), 1), 0);
    EXPECT_NE(Qsip_Find(list.get(), "MSFT", 0), nullptr);
    EXPECT_NE(Qsip_Find(list.get(), "MSFT", day), nullptr);
    // IBM and MSFT have a dated and an undated record each and GE has just the dated one that was
    // inserted, which makes 5.
    EXPECT_EQ(list.Count(), 5);

    // Cleared: nothing is found; merged again: found again.
    Qsip* record = nullptr;
    if (List_First(list.get(), &record) == 1) {
        // The records are freed while the list still leads to them. List_Next moves on by the
        // list's own entries, so it does not need the record just freed.
        do {
            (void)Qsip_Free(&record);
        } while (List_Next(list.get(), &record) == 1);
    }
    // Without this the list would keep pointers to freed records, and the Securities destructor
    // would free them again.
    ASSERT_EQ(List_Clear(list.get()), 1);
    EXPECT_EQ(Qsip_Find(list.get(), "IBM", day), nullptr);
    EXPECT_EQ(Qsip_Find(list.get(), "GE", day), nullptr);
    ASSERT_EQ(Qsip_Merge(ibm.get(), list.get(), 1), 0);
    EXPECT_EQ(Qsip_Find(list.get(), "IBM", day)->income, 2.5);
    EXPECT_EQ(list.Count(), 2);
}

TEST(Qsip, MergeOfAnOptionSymbolKeepsDatedAndUndatedRecordsApart) {
    const char* const call = "AAPL  240119C00150000";
    const char* const put = "AAPL  240119P00150000";
    Securities list;
    for (const char* id : {call, put}) {
        for (DateSerial date : {DateSerial{0}, Day(2024, 1, 2), Day(2024, 1, 3)}) {
            Record in(id, date);
            // The date doubles as the income, so a hit on the wrong day shows in the value.
            in->income = date;
            std::snprintf(in->name, sizeof in->name, "%s", id);
            ASSERT_EQ(Qsip_Merge(in.get(), list.get(), 1), 0);
        }
    }
    // Two symbols with three dates each. The undated records come first, so the dated merges find
    // them and add no more.
    EXPECT_EQ(list.Count(), 6);
    for (const char* id : {call, put}) {
        const Qsip* undated = Qsip_Find(list.get(), id, 0);
        ASSERT_NE(undated, nullptr) << id;
        EXPECT_STREQ(undated->name, id);
        const Qsip* dated = Qsip_Find(list.get(), id, Day(2024, 1, 3));
        ASSERT_NE(dated, nullptr) << id;
        EXPECT_EQ(dated->income, Day(2024, 1, 3)) << id;
        EXPECT_STREQ(dated->name, "") << id;  // static fields live in the undated record only
        EXPECT_EQ(Qsip_Find(list.get(), id, Day(2024, 1, 4)), nullptr) << id;
    }
    // The root symbol is only the beginning of the stored identifiers and must not match them.
    EXPECT_EQ(Qsip_Find(list.get(), "AAPL", 0), nullptr);
}

TEST(Qsip, SortByKeyOrdersAsTheTextKeysAndKeepsEqualKeysInOrder) {
    Securities list;
    std::vector<std::pair<std::string, Qsip*>> expected;
    // The fixed seed gives the same 300 records on each run. With 12 identifiers and 4 dates there
    // are at most 48 different keys, so repeats are certain and the order among equal keys is
    // really tested.
    std::mt19937 rng(460385);
    for (int i = 0; i < 300; ++i) {
        const char* id = kStoredIds[rng() % std::size(kStoredIds)];
        const DateSerial date = kDates[rng() % std::size(kDates)];
        Qsip* record = AppendRecord(list.get(), id, date);
        ASSERT_NE(record, nullptr);
        expected.emplace_back(Qsip_MakeKey(id, date), record);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(List_Seek(list.get(), 5), 1);
    // Starts with one entry to show that the sort replaces the contents; appending would give 301
    // entries.
    std::vector<const Qsip*> handed = {nullptr};
    ASSERT_EQ(Qsip_SortByKey(list.get(), &handed), 0);
    std::vector<Qsip*> sorted;
    Qsip* record = nullptr;
    for (int i = 0; List_PeekAt(list.get(), i, &record) == 1; ++i) sorted.push_back(record);
    ASSERT_EQ(sorted.size(), expected.size());
    ASSERT_EQ(handed.size(), expected.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(sorted[i], expected[i].second) << i << " \"" << expected[i].first << "\"";
        EXPECT_EQ(handed[i], expected[i].second) << i;
    }
    // The position was set to 5 before the sort and is now on the last of the 300 records.
    EXPECT_EQ(List_GetIndex(list.get()), 299);
    // Sorted already: the list is left alone and the records are handed over all the same.
    ASSERT_EQ(Qsip_SortByKey(list.get(), &handed), 0);
    EXPECT_EQ(handed, std::vector<const Qsip*>(sorted.begin(), sorted.end()));
}

// Saving checks the order two keys at a time before it sorts: a record out of place anywhere,
// also the last one, gets the list sorted, and equal keys keep their order.
TEST(Qsip, SortByKeyFindsARecordOutOfPlaceAnywhere) {
    const struct {
        const char* name;
        std::vector<const char*> ids;
    } rows[] = {
        {"sorted", {"AAA", "BBB", "CCC", "DDD"}},
        {"last out of place", {"BBB", "CCC", "DDD", "AAA"}},
        {"first out of place", {"DDD", "AAA", "BBB", "CCC"}},
        {"equal keys", {"BBB", "AAA", "BBB ", "AAA"}},
    };
    for (const auto& row : rows) {
        Securities list;
        std::vector<std::pair<std::string, const Qsip*>> expected;
        for (const char* id : row.ids) {
            const Qsip* record = AppendRecord(list.get(), id, 0);
            ASSERT_NE(record, nullptr) << row.name;
            expected.emplace_back(Qsip_MakeKey(id, 0), record);
        }
        // A stable sort over the text keys is the reference. In the last row "BBB" and "BBB "
        // share a key, so the result is the two AAA records and then the two BBB ones, each pair
        // in its order of appending.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<const Qsip*> handed;
        ASSERT_EQ(Qsip_SortByKey(list.get(), &handed), 0) << row.name;
        ASSERT_EQ(handed.size(), expected.size()) << row.name;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Qsip* at = nullptr;
            ASSERT_EQ(List_PeekAt(list.get(), static_cast<int>(i), &at), 1) << row.name;
            // The pointers tell records with equal keys apart, which their keys could not.
            EXPECT_EQ(at, expected[i].second) << row.name << " " << i;
            EXPECT_EQ(handed[i], expected[i].second) << row.name << " " << i;
        }
    }
}
