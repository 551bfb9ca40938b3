// What an import tells of the lines that gave no holding: report lines skipped and listed,
// refused holdings (fractions, shares the lot cannot hold) listed, every line counted once;
// aligned and ", " separators; Fidelity's quoted fields; and the two-line holdings of SEI
// Holdings and Trustware 11/98a whose shares line is missing.
#include <string>
#include <vector>

#include "reports/tests/import_fixture.h"

namespace {

using import_test::ImportTest;
using import_test::Place;
using import_test::Settings;
using import_test::Texts;

// One listed line as "number kind reason-free start": "4 refused 459200101,100000000000".
std::vector<std::string> Listed(const ImportCounts& counts) {
    // Keeps the order of counts.lines, so a comparison with the result also checks the order in
    // which the reader listed the lines.
    std::vector<std::string> listed;
    for (const ImportLine& line : counts.lines) {
        // A kind other than refused or noshares comes out as "skipped", so a new ImportLineKind
        // needs its own branch here or the expected texts would hide it.
        const char* kind = line.kind == ImportLineKind::kRefused    ? "refused"
                           : line.kind == ImportLineKind::kNoShares ? "noshares"
                                                                    : "skipped";
        listed.push_back(std::to_string(line.number) + " " + kind + " " + line.start);
    }
    return listed;
}

// Read leaves the counts of its import in counts_, where the test then inspects them; a second
// Read in the same test replaces them.
class ImportLinesTest : public ImportTest {
protected:
    // Imports the text with the code; the lots as "identifier shares".
    Texts Read(const std::string& text, int code, const char* estate = nullptr,
               StatusCode want = kStatusOk) {
        const std::string path = Write("in.txt", text);
        engine_test::Port port;
        // Cleared before the import so that a test calling Read several times compares the numbers
        // of its latest file, not a sum over all of them.
        counts_ = {};
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void and this one returns the lots. After a failure the lots read so far are still
        // returned.
        EXPECT_EQ(
            Import_ReadFile(path.c_str(), estate, code, nullptr, port.get(), nullptr, &counts_),
            want)
            << Status_GetText(kStatusAppError);
        Texts lots;
        // The lot's number is left out, so the expected texts show order, identifier and shares.
        for (const PortLot* lot : List_Items<const PortLot>(port->lots))
            lots.push_back(std::string(lot->identifier) + " " + lot->death.shares);
        return lots;
    }
    ImportCounts counts_;
};

// Seven lines go in and the counts add up to seven: 2 holdings, 2 skipped, 2 refused and 1 blank.
// Heading and total are skipped because they hold no identifier; 100000000000 and "12 1/2" are
// refused because their identifier is good but their shares are not.
TEST_F(ImportLinesTest, EveryLineIsCountedOnceAndTheSkippedAndRefusedAreListed) {
    const Texts lots = Read(
        "CUSIP,Shares\r\n"
        "037833100,100\r\n"
        "\r\n"
        "459200101,100000000000\r\n"
        "594918104,\"12 1/2\"\r\n"
        "931142103,0\r\n"
        "Total,\"11,262.9583\"\r\n",
        0);
    // Shares of 0 count as a holding and become 1, so 931142103 is in the lots and not among the
    // refused.
    EXPECT_EQ(lots, (Texts{"037833100 100", "931142103 1"}));
    EXPECT_EQ(counts_.holdings, 2);
    EXPECT_EQ(counts_.skipped, 2);
    EXPECT_EQ(counts_.refused, 2);
    EXPECT_EQ(counts_.blank, 1);
    EXPECT_EQ(counts_.not_holdings, 0);
    EXPECT_EQ(Listed(counts_),
              (std::vector<std::string>{
                  "1 skipped CUSIP,Shares", "4 refused 459200101,100000000000",
                  "5 refused 594918104,\"12 1/2\"", "7 skipped Total,\"11,262.9583\""}));
    // The note separates its lines with a bare "\r", and a blank line of the file is counted but
    // not mentioned. Each kind has its own reason in brackets, and the two refusals differ: too
    // many digits for the lot, or a fraction.
    EXPECT_EQ(Import_Note(counts_),
              "2 holdings imported.\r\rLines to check:\r"
              "Line 1: CUSIP,Shares (a heading, total or text line, not a holding)\r"
              "Line 4: 459200101,100000000000 (shares that the lot cannot hold exactly)\r"
              "Line 5: 594918104,\"12 1/2\" (a fraction of shares)\r"
              "Line 7: Total,\"11,262.9583\" (a heading, total or text line, not a holding)");
}

TEST_F(ImportLinesTest, TheNoteListsTenLinesThenHowManyMoreAndSaysSoForNoHolding) {
    std::string text = "037833100,5\n";
    for (int n = 0; n < 13; ++n) text += "459200101,1/2\n";
    Read(text, 0);
    const std::string note = Import_Note(counts_);
    EXPECT_NE(note.find("Line 11: 459200101,1/2"), std::string::npos) << note;
    EXPECT_EQ(note.find("Line 12:"), std::string::npos) << note;
    // The text after the last "\r" must be the remainder, so nothing may follow it in the note.
    EXPECT_EQ(note.substr(note.rfind('\r') + 1), "... and 3 more lines");
    // A file without any holding line reads, and says it gave none.
    EXPECT_EQ(Read("03/31/2024\r\n", 103), Texts{});
    EXPECT_EQ(Import_Note(counts_), "0 holdings imported.");
    // The date line belongs to the format, so it counts under not_holdings and not under skipped.
    // That is why the note above has no "Lines to check" part.
    EXPECT_EQ(counts_.not_holdings, 1);
    // Every holding taken: nothing to tell.
    Read("037833100,5\n", 0);
    EXPECT_EQ(Import_Note(counts_), "");
}

// "12 1/2" is a fraction the lot cannot hold: refused, never 12 or 1 (nor 121/2's digits).
TEST_F(ImportLinesTest, AFractionOfSharesIsARefusedHoldingInEveryReader) {
    // Identifier in columns 1-9 and shares in 11-26 fit a row such as "594918104 12 1/2": nine
    // characters, one blank, then the shares from column 11.
    const Settings fixed = {{"Fixed Cusip Column", "1"},
                            {"Fixed Cusip Length", "9"},
                            {"Fixed Shares Column", "11"},
                            {"Fixed Shares Length", "16"}};
    // Each row holds one holding with a fraction and one of 5 shares, written in the layout of its
    // code. The refused line is 2 where a header line comes first, otherwise 1. The good holding
    // shows that a refusal does not stop the reader.
    const struct Row {
        int code;
        const char* estate;
        std::string text;
        int line;  // the refused line
    } rows[] = {
        {0, nullptr, "594918104,12 1/2\n037833100,5\n", 1},
        {0, nullptr, "594918104,\"1,000 3/4\"\n037833100,5\n", 1},
        {3, nullptr, "03/31/2024\n594918104 12 1/2\n037833100 5\n", 2},
        {4, nullptr, "03/31/2024\n594918104 12 1/2\n037833100 5\n", 2},
        {103, nullptr, "03/31/2024\n594918104 12 1/2\n037833100 5\n", 2},
        {15, nullptr, "594918104 12 1/2\n037833100 5\n", 1},
        {17, nullptr, "V 4 240331 Smith\n594918104,12 1/2\n037833100 5\n", 2},
        {-1, nullptr, "V 4 240331 Smith\n594918104 12 1/2\n037833100 5\n", 2},
        {-2, nullptr, "V 4 240331 Smith\n594918104 12 1/2\n037833100 5\n", 2},
        {-5, nullptr, "A 1 Smith x 3 31 2024\n59491810 12 1/2\n03783310 5\n", 2},
        {11, "EST1", "EST1,x,594918104,12 1/2,Name\nEST1,x,037833100,5,Name\n", 1},
        {5, "SMITH",
         "******SMITH,03/31/2024,,\nSMITH,03/31/2024,594918104,12 1/2\n"
         "SMITH,03/31/2024,037833100,5\n",
         2},
        {101, nullptr, "03/31/2024 FILE Smith\n594918104 12 1/2\n037833100 5\n", 2},
        {6, nullptr, "03/31/2024 Smith\n594918104 12 1/2\n037833100 5\n", 2},
        {18, nullptr, "HDR0001  Smith\n594918104 12 1/2\n037833100 5\n", 2},
        {16, nullptr,
         Place({{1, "               12 1/2"}, {65, "594918104"}}) + "\n" +
             Place({{1, "                    5"}, {65, "037833100"}}) + "\n",
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + ": " + row.text);
        ResetImport();
        // Set again for every row, after ResetImport, so that no row depends on what an earlier
        // one left behind.
        Set(fixed);
        const Texts lots = Read(row.text, row.code, row.estate);
        // Fatal, because lots[0] is read next; a second lot would mean that the fraction was taken
        // as a holding after all.
        ASSERT_EQ(lots.size(), 1u);
        // Compares from the first blank on, because the identifier is not the same in all rows:
        // the row of code -5 writes it with eight characters.
        EXPECT_EQ(lots[0].substr(lots[0].find(' ')), " 5");
        ASSERT_EQ(counts_.lines.size(), 1u);
        EXPECT_EQ(counts_.lines[0].number, row.line);
        EXPECT_EQ(counts_.lines[0].kind, ImportLineKind::kRefused);
        EXPECT_EQ(counts_.refused, 1);
    }
}

// Blanks around a comma and a run of blanks are one separator where fields split at either.
TEST_F(ImportLinesTest, AlignedColumnsAndCommaBlankAreOneSeparator) {
    // The index counts fields from 0. Blanks at the start of a line make no empty field, but two
    // commas do: "a,,c" has an empty field 1, and "a , , c" has its "c" at 2. Inside quotes
    // neither comma nor blank separates, so "x, y" is one field.
    const struct Row {
        const char* line;
        int index;
        const char* want;
    } rows[] = {
        {"037833100, 12.5", 1, "12.5"},
        {"037833100 ,12.5", 1, "12.5"},
        {"037833100  ,  12.5", 1, "12.5"},
        {"037833100      12.5", 1, "12.5"},
        {"   037833100   12.5", 0, "037833100"},
        {"   037833100   12.5", 1, "12.5"},
        {"a,,c", 1, ""},
        {"a , , c", 2, "c"},
        {"\"x, y\"  5", 1, "5"},
    };
    for (const Row& row : rows) {
        // Import_GetField is handed a writable buffer, so every case works on its own copy and not
        // on the literal.
        std::string line = row.line;
        EXPECT_STREQ(Import_GetField(line.data(), row.index, kImportCommaOrBlank), row.want)
            << row.line << " #" << row.index;
    }
    // The same rule seen through a whole import: the comma with a blank and the run of six blanks
    // both lead to the shares field.
    EXPECT_EQ(Read("03/31/2024\n037833100, 12.5\n594918104      7\n", 103),
              (Texts{"037833100 12.5", "594918104 7"}));
}

TEST_F(ImportLinesTest, FidelityHonoursQuotedNamesAndShares) {
    FidelityLine parts;
    // The comma inside the quoted name must not split it, or date, identifier and shares would all
    // move one field to the right.
    ASSERT_TRUE(Import_ParseFidelityLine("\"ACME, INC.\",03/31/2024,12345E109,3", &parts));
    EXPECT_STREQ(parts.name, "ACME, INC.");
    EXPECT_STREQ(parts.cusip, "12345E109");
    EXPECT_STREQ(parts.shares, "3");
    ASSERT_TRUE(Import_ParseFidelityLine("ACME,03/31/2024,459200101,\"1,000.25\"", &parts));
    EXPECT_STREQ(parts.shares, "1,000.25");
    // The fourth line has its shares unquoted, so "1,000.25" spans two comma fields and must still
    // give 1000.25, not 1. The "******" lines are title and total and give no lot.
    const std::string text =
        "******ACME,03/31/2024,,\n"
        "ACME,03/31/2024,459200101,\"1,000.25\"\n"
        "\"ACME, INC.\",03/31/2024,12345E109,3\n"
        "ACME,03/31/2024,037833100,1,000.25\n"
        "******ACME Total,,,\n";
    EXPECT_EQ(Read(text, 5, "ACME"),
              (Texts{"459200101 1000.25", "12345E109 3", "037833100 1000.25"}));
    List* names = nullptr;
    ASSERT_EQ(Import_ScanFile(Write("scan.csv", "******\"SMITH, JOHN\",03/31/2024,,\n").c_str(), 5,
                              &names),
              kStatusOk);
    // The scan hands the list over to the caller; the ListPtr frees it at the end of the test,
    // also when a later assertion returns early.
    const ListPtr owned(names);
    ASSERT_EQ(List_Count(names), 1);
    void* name = nullptr;
    ASSERT_EQ(List_PeekAt(names, 0, &name), 1);
    EXPECT_STREQ(static_cast<const char*>(name), "SMITH, JOHN");
}

// A lot whose shares line never comes keeps 1 share and is listed; the next identifier line
// starts its own lot, and headings and titles are no identifiers.
TEST_F(ImportLinesTest, ATwoLineHoldingWithoutItsSharesLineKeepsOneShareAndTheNextItsOwn) {
    Set({{"Fixed Cusip Length", "9"}, {"Fixed Shares Length", "15"}});
    // MICROSOFT is followed by "Page 2" where its shares should be. The 250.5 two lines later
    // belongs to IBM, so a reader that kept waiting for MICROSOFT's shares would give them to the
    // wrong lot. WALMART meets the end of the file instead.
    const std::string sei =
        "SEI HOLDINGS REPORT\n"
        "037833100 APPLE INC\n"
        "          1,000\n"
        "594918104 MICROSOFT\n"
        "Page 2\n"
        "459200101 IBM CORP\n"
        "          250.5\n"
        "931142103 WALMART\n";
    EXPECT_EQ(Read(sei, 14),
              (Texts{"037833100 1000", "594918104 1", "459200101 250.5", "931142103 1"}));
    EXPECT_EQ(
        Listed(counts_),
        (std::vector<std::string>{"1 skipped SEI HOLDINGS REPORT", "4 noshares 594918104 MICROSOFT",
                                  "5 skipped Page 2", "8 noshares 931142103 WALMART"}));
    // Four lots and two skipped lines make six of the eight lines, so the two shares lines must be
    // counted as well, though they start no lot.
    EXPECT_EQ(
        counts_.holdings + counts_.not_holdings + counts_.skipped + counts_.refused + counts_.blank,
        8);
    // The same four holdings with the shares at column 56. The ACCOUNT line is a title this reader
    // knows, so it is not listed, unlike the SEI heading above.
    const std::string ware =
        "ACCOUNT Smith, John\n"
        "037833100 APPLE INC\n" +
        Place({{56, "1,000"}}) +
        "\n"
        "594918104 MICROSOFT\n"
        "Page 2 of 2\n"
        "459200101 IBM CORP\n" +
        Place({{56, "250.5"}}) +
        "\n"
        "931142103 WALMART\n";
    EXPECT_EQ(Read(ware, 19),
              (Texts{"037833100 1000", "594918104 1", "459200101 250.5", "931142103 1"}));
    EXPECT_EQ(Listed(counts_),
              (std::vector<std::string>{"4 noshares 594918104 MICROSOFT", "5 skipped Page 2 of 2",
                                        "8 noshares 931142103 WALMART"}));
}

}  // namespace
