// Cell editing and the grid's clipboard without widgets: the typing rules, the edit's end,
// the paste's modes and questions, and Copy's lines pasting back as the same lots.
#include "foundation/ident.h"
#include "valuation/core/tests/grid_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers the questions from a script and records every prompt in order.
class ScriptPrompt : public GridPrompt {
public:
    // The answer given to every question: true skips the rows asked about, false keeps them.
    bool skip = false;
    // Each entry starts with its kind, such as ASK, ERROR or BELL, so comparing the list checks
    // the kind, the text and the order of the prompts together.
    std::vector<std::string> events;

    bool AskSkip(const std::string& text) override {
        events.push_back("ASK " + text);
        return skip;
    }
    void Box(GridBoxKind kind, const std::string& text) override {
        const char* name = kind == GridBoxKind::kError     ? "ERROR "
                           : kind == GridBoxKind::kWarning ? "WARNING "
                                                           : "INFO ";
        events.push_back(name + text);
    }
    void Bell(int kind) override { events.push_back("BELL " + std::to_string(kind)); }
    // Searching backwards from position 0 can match only at the start, so this counts the entries
    // that begin with the prefix. "ASK" counts all questions, a longer prefix one particular
    // question.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
};

// A valid CUSIP whose 7th character is "9" (user-reserved).
std::string UserCusip() {
    // The check digit is calculated from the eight characters before it, so the CUSIP passes
    // validation and the 9 in seventh place is what sets it apart.
    return std::string("1234569") + "0" + Cusip_CheckDigit("12345690");
}

// ---- typing -------------------------------------------------------------------------------

struct CharCase {
    // Columns count from 0. In these tests 0 is the identifier, 1 the shares, 2 the payments, 4
    // the date, and 5 and 6 the return value and accrual.
    int col;
    const char* field;
    // Where the character would go in the field. At 0 it becomes the first character, which is why
    // a prefix is accepted even when the field already holds ABC.
    int sel_start;
    char ch;
    GridCharAction action;
};

TEST(GridTyping, CharacterRulesByColumn) {
    using A = GridCharAction;
    // In the number columns an operator after a digit opens the calculator, while a minus in an
    // empty field is taken as a sign. In the identifier a point or slash after letters alone
    // brings the ticker message; once there is a digit, the point is refused without one.
    const CharCase cases[] = {
        {0, "", 0, '#', A::kAccept},     // a prefix first
        {0, "A", 1, '#', A::kRefuse},    // not after the first character
        {0, "ABC", 0, '$', A::kAccept},  // the selection starts at the beginning
        {0, "", 0, '.', A::kRefuse},     // an empty field takes letters and digits
        {0, "", 0, 'x', A::kAccept},
        {0, "ABC", 3, '.', A::kTickerMessage},  // letters only: a ticker
        {0, "AB1", 3, '.', A::kRefuse},         // with a digit: refused silently
        {0, "ABC", 3, '/', A::kTickerMessage},
        {0, "#BT", 3, '\'', A::kRefuse},
        {0, "ABC", 3, '-', A::kRefuse},
        {1, "", 0, '-', A::kAccept},  // a minus sign
        {1, "5", 1, '-', A::kCalculator},
        {1, "5", 1, '*', A::kCalculator},
        {5, "5", 1, '+', A::kCalculator},
        {6, "", 0, '(', A::kCalculator},
        {3, "5", 1, '/', A::kCalculator},
        {1, "5", 1, '7', A::kAccept},
        {4, "", 0, '/', A::kAccept},  // the date field's own rules
    };
    for (const CharCase& c : cases)
        EXPECT_EQ(GridEdit_TypedChar(c.col, c.field, c.sel_start, c.ch), c.action)
            << "col " << c.col << " field '" << c.field << "' char " << c.ch;
}

TEST(GridTyping, CusipAdvanceAfterAValidSedolOrCusip) {
    // The SEDOL's weights 1, 3, 1, 7, 3, 9 on 026349 give 126, so the check digit is 4 and the
    // same text ending in 5 must not advance.
    EXPECT_TRUE(GridEdit_AdvanceAfter("0263494", 7));
    EXPECT_FALSE(GridEdit_AdvanceAfter("0263495", 7));
    // The text is valid, but 6 does not reach the end of its seven characters, so the edit stays
    // in the cell.
    EXPECT_FALSE(GridEdit_AdvanceAfter("0263494", 6));
    EXPECT_TRUE(GridEdit_AdvanceAfter("459200101", 9));
    EXPECT_FALSE(GridEdit_AdvanceAfter("459200102", 9));
}

// ---- the edit's end ---------------------------------------------------------------------

class GridEditEnd : public GridRules {
protected:
    ScriptPrompt prompt;
};

TEST_F(GridEditEnd, LowerCaseIdentifierInAnEmptyRowMakesANormalisedLot) {
    // The arguments are the column, the row and the typed text. The new lot starts with one share
    // and a return value of 0, and its identifier is counted in upper case.
    const GridEditResult result = model->FinishEdit(0, 0, "ibm", prompt);
    EXPECT_TRUE(result.accepted);
    PortLot* lot = model->LotAt(0);
    ASSERT_NE(lot, nullptr);
    EXPECT_STREQ(lot->identifier, "IBM");
    EXPECT_STREQ(lot->death.shares, "1");
    EXPECT_STREQ(lot->irs_value, "0");
    EXPECT_EQ(model->Counts().Get("IBM"), 1);
    EXPECT_TRUE(prompt.events.empty());
}

TEST_F(GridEditEnd, CheckDigitIsAddedToACusipBase) {
    // Every second digit is doubled and the digits are summed: 4+1+9+4+0+0+1+0 is 19, and 1 brings
    // that to the next ten.
    model->FinishEdit(0, 0, "45920010", prompt);
    EXPECT_STREQ(model->LotAt(0)->identifier, "459200101");
}

TEST_F(GridEditEnd, SharesInAnEmptyRowLeaveNoLot) {
    // A lot needs an identifier. Shares typed into a row without one are dropped, and no lot is
    // made to hold them.
    model->FinishEdit(1, 0, "100", prompt);
    EXPECT_EQ(model->LotAt(0), nullptr);
    EXPECT_EQ(Numbers(), "");
}

TEST_F(GridEditEnd, RefusedIdentifierKeepsTheLotAndItsIdentifier) {
    Lot("459200101", "50");
    // The last digit should be 1, so the identifier is refused. The bell comes before the error
    // box, and the lot keeps both its identifier and its shares.
    const GridEditResult result = model->FinishEdit(0, 0, "459200102", prompt);
    EXPECT_FALSE(result.accepted);
    ASSERT_NE(model->LotAt(0), nullptr);
    EXPECT_STREQ(model->LotAt(0)->identifier, "459200101");
    EXPECT_STREQ(model->LotAt(0)->death.shares, "50");
    EXPECT_EQ(prompt.events,
              (std::vector<std::string>{"BELL 1",
                                        "ERROR You have entered an incorrect identifier. Please "
                                        "check it and try again."}));
}

TEST_F(GridEditEnd, RefusedIdentifierWithoutDialogOnlyRings) {
    // With the dialog off the bell is the only sign of the refusal, and its kind comes from the
    // second setting. Row 3 was empty and must stay so.
    Setting_SetString("Input", "Bad Cusip Dialog", "FALSE");
    Setting_SetString("Input", "Bad Cusip Bell", "2");
    EXPECT_FALSE(model->FinishEdit(0, 3, "459200102", prompt).accepted);
    EXPECT_EQ(prompt.events, std::vector<std::string>{"BELL 2"});
    EXPECT_EQ(model->LotAt(3), nullptr);
}

TEST_F(GridEditEnd, UnchangedOptionSymbolIsNotValidatedAgain) {
    const char* symbol = "IBM   250117C00150000";
    Lot(symbol, "3");
    // The symbol holds blanks, which Ident_Validate refuses. Ending the edit with the same text
    // must therefore pass without that check, or merely opening the cell of an option lot would
    // end in an error.
    const GridEditResult result = model->FinishEdit(0, 0, symbol, prompt);
    EXPECT_TRUE(result.accepted);
    EXPECT_STREQ(model->LotAt(0)->identifier, symbol);
    EXPECT_TRUE(prompt.events.empty());
}

TEST_F(GridEditEnd, EmptyingTheIdentifierRemovesTheLot) {
    Lot("AAA");
    // An empty identifier takes the whole lot out of the portfolio, and its count has to fall with
    // it, or a later lot with that identifier would look like a duplicate.
    const GridEditResult result = model->FinishEdit(0, 0, "", prompt);
    EXPECT_TRUE(result.removed);
    EXPECT_EQ(Numbers(), "");
    EXPECT_EQ(model->Counts().Get("AAA"), 0);
}

TEST_F(GridEditEnd, DuplicateIdentifierRingsAndRechecks) {
    Lot("AAA");
    Lot("BBB");
    // Row 1 changes from BBB to AAA, so one count falls to 0 and the other rises to 2. Row 0 was
    // not edited but is now a duplicate as well, which is why a recheck of all rows is asked for.
    const GridEditResult result = model->FinishEdit(0, 1, "AAA", prompt);
    EXPECT_TRUE(result.recheck_all);
    EXPECT_EQ(prompt.events, std::vector<std::string>{"BELL 2"});
    EXPECT_EQ(model->Counts().Get("AAA"), 2);
    EXPECT_EQ(model->Counts().Get("BBB"), 0);
}

TEST_F(GridEditEnd, UserReservedCusipWarnsAndMovesToShares) {
    const std::string cusip = UserCusip();
    const GridEditResult result = model->FinishEdit(0, 0, cusip, prompt);
    EXPECT_TRUE(result.to_shares);
    ASSERT_EQ(prompt.events.size(), 2u);
    EXPECT_EQ(prompt.events[0], "BELL 1");
    // An information box, not an error: the edit goes on to Shares. Only the start of the message
    // is compared.
    EXPECT_EQ(prompt.events[1].rfind("INFO \"" + cusip + "\" is a User-Reserved CUSIP. ", 0), 0u);
}

TEST_F(GridEditEnd, SharesChangeResetsExtractionIdentifierChangeAlsoTheName) {
    PortLot* lot = Lot("AAA");
    lot->extraction = kExtractionBilled;
    Str_Copy(lot->name, "Old Name", sizeof lot->name);
    lot->lookup_state = kLookupFound;
    // Ending an edit without a change must not throw away the billed extraction. A different
    // number of shares does reset it, but leaves the name alone.
    model->FinishEdit(1, 0, "100", prompt);
    EXPECT_EQ(lot->extraction, kExtractionBilled);  // the same shares
    model->FinishEdit(1, 0, "200", prompt);
    EXPECT_EQ(lot->extraction, kExtractionNone);
    EXPECT_STREQ(lot->name, "Old Name");
    // The shares edit has cleared the state, so it is set again to show that a new identifier
    // clears it too. The name and the lookup state belong to the old identifier and go with it.
    lot->extraction = kExtractionBilled;
    model->FinishEdit(0, 0, "BBB", prompt);
    EXPECT_EQ(lot->extraction, kExtractionNone);
    EXPECT_STREQ(lot->name, "");
    EXPECT_EQ(lot->lookup_state, kLookupIdle);
}

TEST_F(GridEditEnd, ReturnValueTextKeptAsTyped) {
    Lot("AAA");
    // A single-precision number cannot hold this value and would give 50000000. The cents survive
    // because the text itself is stored.
    model->FinishEdit(5, 0, "50000000.01", prompt);
    EXPECT_STREQ(model->LotAt(0)->irs_value, "50000000.01");
}

// ---- paste ------------------------------------------------------------------------------

class GridPaste : public GridRules {
protected:
    // With into_field true the paste goes to the open field of a cell, otherwise to the grid
    // itself. Row and column count from 0, while the lots are numbered from 1.
    GridPasteResult Paste(const std::string& text, int col, int row, bool into_field = false) {
        GridPasteRequest request;
        request.into_field = into_field;
        request.col = col;
        request.row = row;
        request.text = text;
        request.row_count = 1000;
        return model->PasteText(request, prompt);
    }
    void ClearLots() { model->ClearRows(0, kGridMaxRows); }
    // "number:identifier/shares" of every lot.
    std::string Lots() {
        // Sorting first makes the text independent of the order in which the lots were added to
        // the list.
        EXPECT_EQ(Port_SortByNumber(portfolio.get()), kStatusOk);
        std::string out;
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
            out += (out.empty() ? "" : " ") + std::to_string(lot->number) + ":" + lot->identifier +
                   "/" + lot->death.shares;
        return out;
    }
    ScriptPrompt prompt;
};

TEST(GridPasteClassify, FirstDelimiter) {
    // The commas group the digits in threes, so this is one number without a delimiter. In the
    // next text four digits stand before the comma, which no grouping allows, so there the comma
    // separates two fields.
    EXPECT_EQ(GridPaste_FirstDelimiter("1,234,567"), 0);
    EXPECT_EQ(GridPaste_FirstDelimiter("1234,5"), ',');
    EXPECT_EQ(GridPaste_FirstDelimiter("IBM,5"), ',');
    // The comma belongs to the number 1,234 and is passed over, which leaves the line end as the
    // first delimiter.
    EXPECT_EQ(GridPaste_FirstDelimiter("1,234\n5"), '\n');
    EXPECT_EQ(GridPaste_FirstDelimiter("A\tB,C"), '\t');
    EXPECT_EQ(GridPaste_FirstDelimiter("ABC"), 0);
}

TEST(GridPasteClassify, LinesEndAtCrLfCrOrLf) {
    const auto lines = GridPaste_Lines("a\r\nb\rc\nd");
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b", "c", "d"}));
    // CR LF is one line end, not two. Two in a row therefore enclose a single empty line, which
    // counts as a line of its own.
    EXPECT_EQ(GridPaste_Lines("a\r\n\r\nb").size(), 3u);
}

struct FieldCase {
    const char* text;
    int col;
    const char* field;
};

TEST_F(GridPaste, SingleValueIntoTheField) {
    // Numbers lose their grouping commas and any text after them. Values too large for the column
    // are limited: 99999999.99 and -9999999.99 both have eleven characters, so the minus sign
    // costs one digit.
    const FieldCase cases[] = {
        {"1,234,567", 1, "1234567"},
        {"123456789", 1, "99999999.99"},
        {"-12345678", 1, "-9999999.99"},
        {"  42 shares", 1, "42"},
        {"45920010", 0, "459200101"},  // the check digit
        {"ibm", 0, "IBM"},
        {"#btc", 0, "#BTC"},
        {"1.5", 5, "1.5"},
    };
    for (const FieldCase& c : cases) {
        const GridPasteResult result = Paste(c.text, c.col, 0, true);
        EXPECT_TRUE(result.single) << c.text;
        EXPECT_TRUE(result.start_edit) << c.text;
        EXPECT_EQ(result.field_text, c.field) << c.text;
    }
    // Pasting into the field changes only the field's text. The portfolio stays empty until the
    // edit is finished.
    EXPECT_EQ(Lots(), "");
    EXPECT_FALSE(Paste("5", 2, 0, true).single);  // Payments takes no text
}

TEST_F(GridPaste, FourDigitsBeforeACommaMakeARow) {
    const GridPasteResult result = Paste("1234,5", 0, 0, true);
    EXPECT_FALSE(result.single);
    EXPECT_EQ(Lots(), "1:1234/5");
}

TEST_F(GridPaste, RowsOfIdentifierAndSharesMakeLots) {
    for (const char* text :
         {"IBM\t100\nT\t5\n", "IBM\t100\r\nT\t5\r\n", "IBM\t100\rT\t5\r", "IBM,100\nT,5"}) {
        // Each form of the text has to make both lots from an empty grid, so that the result
        // cannot come from the form before it.
        ClearLots();
        Paste(text, 0, 0);
        EXPECT_EQ(Lots(), "1:IBM/100 2:T/5") << text;
        EXPECT_TRUE(prompt.events.empty()) << text;
    }
}

TEST_F(GridPaste, ColumnOfNumbersFillsTheNextExistingLots) {
    // The third argument is the lot's number, one more than its row. The gaps matter: values go
    // from one existing lot to the next, and lot 8 keeps its shares because the values have run
    // out.
    Lot("A", "1", 2);
    Lot("B", "1", 4);
    Lot("C", "1", 7);
    Lot("D", "1", 8);
    Paste("10\n20\n", 1, 2);  // row 3 and on: lots 4 and 7, row 5 and 6 skipped
    EXPECT_EQ(Lots(), "2:A/1 4:B/10 7:C/20 8:D/1");
    EXPECT_TRUE(prompt.events.empty());
}

TEST_F(GridPaste, ColumnLimitsAndWrongColumn) {
    Lot("A", "1", 1);
    // There are two values but one lot. The first is written, the second has nowhere to go, and
    // the warning says the column was cut short.
    Paste("10\n20", 1, 0);
    EXPECT_EQ(Lots(), "1:A/10");
    EXPECT_EQ(prompt.events,
              std::vector<std::string>{std::string("WARNING ") + kPasteColumnTruncated});
    prompt.events.clear();
    // No lot exists from row 1 on, so nothing can be written and the warning is a different one.
    Paste("10\n20", 1, 1);
    EXPECT_EQ(prompt.events, std::vector<std::string>{std::string("WARNING ") + kPasteNoLots});
    prompt.events.clear();
    Paste("10\n20", 5, 0);
    EXPECT_EQ(prompt.events, std::vector<std::string>{std::string("WARNING ") + kPasteWrongColumn});
    EXPECT_EQ(Lots(), "1:A/10");
}

TEST_F(GridPaste, ColumnEmptyLineKeepAdvancesOneLot) {
    Lot("A", "1", 1);
    Lot("B", "1", 2);
    Lot("C", "1", 3);
    // The script answers keep, so the empty line holds its place: lot 2 is passed over with its
    // share unchanged and 30 goes to lot 3.
    Paste("10\n\n30", 1, 0);
    EXPECT_EQ(Lots(), "1:A/10 2:B/1 3:C/30");
    EXPECT_EQ(prompt.Count("ASK The data has empty or invalid rows."), 1);
}

TEST_F(GridPaste, InvalidIdentifiersAskOnceSkipLeavesNoGap) {
    prompt.skip = true;
    // Both CUSIPs end in a wrong check digit, but the question comes once and its answer holds for
    // the rest of the paste. The skipped rows take no place, so the valid ones are numbered 1 to
    // 3.
    Paste("AAA\t1\n459200102\t2\nBBB\t3\n459200103\t4\nCCC\t5", 0, 0);
    EXPECT_EQ(Lots(), "1:AAA/1 2:BBB/3 3:CCC/5");
    EXPECT_EQ(prompt.Count("ASK The data you are pasting has invalid identifiers."), 1);
    EXPECT_EQ(prompt.Count("ASK"), 1);
}

TEST_F(GridPaste, EmptyRowsKeepLeavesGaps) {
    prompt.skip = false;
    // The fourth line has shares but no identifier and counts as an empty row. Keeping the two
    // empty rows leaves 2 and 4 free. CCC comes without shares and gets 1.
    Paste("AAA\t1\n\nBBB\t3\n\t9\nCCC", 0, 0);
    EXPECT_EQ(Lots(), "1:AAA/1 3:BBB/3 5:CCC/1");
    EXPECT_EQ(prompt.Count("ASK The data you are pasting has empty rows."), 1);
}

TEST_F(GridPaste, LongIdentifierIsInvalidNotCut) {
    prompt.skip = true;
    // The identifier has 20 characters. Cutting it to fit would store a different identifier
    // without a word, so the row is treated as invalid and, with the answer skip, left out.
    Paste("ABCDEFGHIJKLMNOPQRST\t5\nAAA\t1", 0, 0);
    EXPECT_EQ(Lots(), "1:AAA/1");
    EXPECT_EQ(prompt.Count("ASK The data you are pasting has invalid identifiers."), 1);
}

TEST_F(GridPaste, ReturnFieldsOnlyWithIrs) {
    // Without the IRS setting the third and fourth fields are not stored, and both texts stay
    // empty. The same text pasted after the setting is turned on fills them.
    Paste("IBM,5,100,2", 0, 0);
    PortLot* lot = model->LotAt(0);
    ASSERT_NE(lot, nullptr);
    EXPECT_STREQ(lot->irs_value, "");
    EXPECT_STREQ(lot->irs_accrual, "");
    Setting_SetString("Input", "IRS", "TRUE");
    Paste("IBM,5,100,2", 0, 1);
    lot = model->LotAt(1);
    ASSERT_NE(lot, nullptr);
    EXPECT_STREQ(lot->irs_value, "100");
    EXPECT_STREQ(lot->irs_accrual, "2");
}

TEST_F(GridPaste, LargeValueIsLimitedAndTheRowNamed) {
    const GridPasteResult result = Paste("AAA\t123456789\nBBB\t5", 0, 0);
    EXPECT_EQ(Lots(), "1:AAA/99999999.99 2:BBB/5");
    // The result counts rows from 0, while the message names them from 1, so row 0 is reported as
    // row 1.
    EXPECT_EQ(result.limited_rows, std::vector<int>{0});
    EXPECT_NE(GridPaste_LimitedMessage(result.limited_rows).find("row 1."), std::string::npos);
}

TEST_F(GridPaste, RowsBeyondTheLotLimitStopWithTheError) {
    Setting_SetString("Input", "Portfolio Maximum", "2");
    // The limit is two lots. The two rows that fit stay in the portfolio, and the third stops the
    // paste with the error.
    Paste("A\t1\nB\t2\nC\t3", 0, 0);
    EXPECT_EQ(Lots(), "1:A/1 2:B/2");
    EXPECT_EQ(prompt.events, std::vector<std::string>{std::string("ERROR ") + kPasteTooManyRows});
}

TEST_F(GridPaste, ErrorCodeIdentifierGetsTheFailedState) {
    GridPasteRequest request;
    request.text = "ERR0001\t1\nAAA\t2";
    // Pasted lots take the extraction state given in the request. The helper Paste does not set
    // it, so the request is built here. An identifier that is an error code gets the failed state
    // instead.
    request.extraction = kExtractionBilled;
    model->PasteText(request, prompt);
    EXPECT_EQ(model->LotAt(0)->extraction, kExtractionFailed);
    EXPECT_EQ(model->LotAt(1)->extraction, kExtractionBilled);
}

TEST_F(GridPaste, ReplacedIdentifierMovesItsCount) {
    Lot("AAA", "7");
    // The text holds no shares, so the lot keeps its 7. The old identifier's count must go down as
    // the new one's goes up, or AAA would still count as present.
    Paste("BBB", 0, 0);
    EXPECT_EQ(Lots(), "1:BBB/7");
    EXPECT_EQ(model->Counts().Get("AAA"), 0);
    EXPECT_EQ(model->Counts().Get("BBB"), 1);
}

TEST_F(GridPaste, CopiedBlockPastesBackAsTheSameLots) {
    // Copied lines carry the return value and accrual, which a paste stores only with this setting
    // on.
    Setting_SetString("Input", "IRS", "TRUE");
    Lot("AAA", "10", 3);
    Lot("BBB", "2.5", 5);
    model->LotAt(4)->irs_value[0] = '\0';
    Str_Copy(model->LotAt(2)->irs_value, "50000000.01", sizeof model->LotAt(2)->irs_value);
    const std::string copied = model->CopyRows(2, 4);
    // The empty row between the lots gives an empty line, which keeps the gap when pasted back.
    // The return value emptied above is written as 0.
    EXPECT_EQ(copied, "AAA,10,50000000.01,0\r\n\r\nBBB,2.5,0,0\r\n");
    model->CutRows(2, 4);
    EXPECT_EQ(Lots(), "");
    EXPECT_EQ(model->Counts().Get("AAA"), 0);
    prompt.skip = false;  // keep the empty row
    Paste(copied, 0, 2);
    EXPECT_EQ(Lots(), "3:AAA/10 5:BBB/2.5");
    EXPECT_STREQ(model->LotAt(2)->irs_value, "50000000.01");
    // Copying the pasted rows must give the same text again, which covers the return fields as
    // well as what Lots shows.
    EXPECT_EQ(model->CopyRows(2, 4), copied);
}

// ---- numbers written as people write them, into the Shares column -----------------------

TEST(GridPasteShares, ReadTable) {
    const struct Row {
        const char* name;
        const char* text;
        // A single comma that does not group thousands is taken as a decimal comma, as in 12,5 or
        // 12,34. Two badly placed commas, two signs or two points are no number at all.
        GridSharesText kind;
        // The number with a leading minus where negative and without plus sign or commas. In a
        // column the line ends stay, and so does an empty line, so each number keeps its place.
        const char* plain;
    } rows[] = {
        {"brackets", "(1,234)", GridSharesText::kNumbers, "-1234"},
        {"leading minus", "-1,234", GridSharesText::kNumbers, "-1234"},
        {"trailing minus", "1234-", GridSharesText::kNumbers, "-1234"},
        {"quoted with blanks", " \"1,234.50\" ", GridSharesText::kNumbers, "1234.50"},
        {"brackets and decimals", "(1,234,567.5)", GridSharesText::kNumbers, "-1234567.5"},
        {"plain", "42", GridSharesText::kNumbers, "42"},
        {"point first", ".25", GridSharesText::kNumbers, "0.25"},
        {"a column", "1,000\r\n(2)\r\n\r\n3-", GridSharesText::kNumbers, "1000\r\n-2\r\n\r\n-3"},
        {"decimal comma", "1.234,56", GridSharesText::kDecimalComma, ""},
        {"decimal comma, negative", "(1.234,56)", GridSharesText::kDecimalComma, ""},
        {"decimal comma among numbers", "5\r\n1.234.567,5", GridSharesText::kDecimalComma, ""},
        {"leading plus", "+1,234", GridSharesText::kNumbers, "1234"},
        {"plus, grouped with a fraction", "+12,345.5", GridSharesText::kNumbers, "12345.5"},
        {"a column with plus signs", "+1,234\r\n+2,000", GridSharesText::kNumbers, "1234\r\n2000"},
        {"digits, comma, digits of four", "1234,5", GridSharesText::kDecimalComma, ""},
        {"a comma after two digits", "12,5", GridSharesText::kDecimalComma, ""},
        {"a comma after one digit", "0,5", GridSharesText::kDecimalComma, ""},
        {"two decimals after the comma", "100,25", GridSharesText::kDecimalComma, ""},
        {"trailing minus on a decimal comma", "1,5-", GridSharesText::kDecimalComma, ""},
        {"plus on a decimal comma", "+1234,5", GridSharesText::kDecimalComma, ""},
        {"a column of decimal commas", "1,5\r\n2,5", GridSharesText::kDecimalComma, ""},
        {"bad grouping", "12,34", GridSharesText::kDecimalComma, ""},
        {"a spreadsheet row", "IBM\t100", GridSharesText::kOther, ""},
        {"a letter first: a row", "IBM,100", GridSharesText::kOther, ""},
        {"two commas badly grouped", "1,23,456", GridSharesText::kOther, ""},
        {"two signs", "-(5)", GridSharesText::kOther, ""},
        {"two points", "1.2.3", GridSharesText::kOther, ""},
        {"only a sign", "-", GridSharesText::kOther, ""},
        {"nothing", "", GridSharesText::kOther, ""},
    };
    for (const Row& row : rows) {
        std::string plain;
        EXPECT_EQ(GridPaste_ReadShares(row.text, &plain), row.kind) << row.name;
        if (row.kind == GridSharesText::kNumbers) {
            // The plain text is compared for numbers alone; the other kinds leave the choice of
            // what to do to the paste.
            EXPECT_EQ(plain, row.plain) << row.name;
        }
    }
}

TEST_F(GridPaste, SignedNumberInSharesKeepsTheLotsIdentifier) {
    for (const char* text : {"(1,234)", "-1,234", "1234-"}) {
        ClearLots();
        Lot("AAA", "50", 1);
        // Split at its comma, (1,234) would look like a row of two fields and could overwrite the
        // identifier BBB. Read as a number it is -1234 and belongs to the shares.
        Lot("BBB", "60", 2);
        // Into the Shares field of lot 2: the field takes the number.
        const GridPasteResult field = Paste(text, 1, 1, true);
        EXPECT_TRUE(field.single) << text;
        EXPECT_EQ(field.field_text, "-1234") << text;
        EXPECT_EQ(Lots(), "1:AAA/50 2:BBB/60") << text;
        // Without the field (the context menu): the lot's shares, its identifier kept.
        Paste(text, 1, 1);
        EXPECT_EQ(Lots(), "1:AAA/50 2:BBB/-1234") << text;
        EXPECT_TRUE(prompt.events.empty()) << text;
    }
}

TEST_F(GridPaste, ColumnOfSignedNumbersFillsTheSharesOfEveryLot) {
    Lot("AAA", "1", 1);
    Lot("BBB", "1", 2);
    Lot("CCC", "1", 3);
    // The values show three ways of writing a number: brackets, a plain decimal and a trailing
    // minus. Each goes to the lot on its own line, and the identifiers and their counts stay as
    // they were.
    Paste("(1,000)\r\n2,500.5\r\n7-\r\n", 1, 0);
    EXPECT_EQ(Lots(), "1:AAA/-1000 2:BBB/2500.5 3:CCC/-7");
    EXPECT_EQ(model->Counts().Get("AAA"), 1);
}

TEST_F(GridPaste, DecimalCommaInSharesIsRefusedAndChangesNothing) {
    Lot("AAA", "50", 1);
    Lot("BBB", "60", 2);
    for (bool into_field : {true, false}) {
        prompt.events.clear();
        // Read only up to the comma, the text would give 1.234 shares. It is refused as a whole
        // instead, both in the field and in the grid, with the same warning.
        const GridPasteResult result = Paste("1.234,56", 1, 1, into_field);
        EXPECT_FALSE(result.single);
        EXPECT_FALSE(result.written);
        EXPECT_EQ(Lots(), "1:AAA/50 2:BBB/60");
        EXPECT_EQ(prompt.events,
                  std::vector<std::string>{std::string("WARNING ") + kPasteWrongColumn});
    }
}

TEST_F(GridPaste, SpreadsheetRowInSharesStillInsertsARow) {
    // The paste starts in the Shares column, but the text has an identifier, so a whole row is
    // written from the Identifier column on. IBM2,5 is also a row, because letters before the
    // comma rule out a decimal comma.
    Paste("IBM\t100", 1, 0, true);
    EXPECT_EQ(Lots(), "1:IBM/100");
    Paste("IBM2,5", 1, 1, true);
    EXPECT_EQ(Lots(), "1:IBM/100 2:IBM2/5");
    // All digits paste as a row from the Identifier column.
    Paste("1234,5", 0, 2, true);
    EXPECT_EQ(Lots(), "1:IBM/100 2:IBM2/5 3:1234/5");
}

// Every number column (Shares, IRS value and accrual) reads a number as people write it, and
// refuses digits, one comma and digits that are no number; no lot is renamed or cut.
TEST_F(GridPaste, NumberColumnsReadNumbersAndRefuseADecimalComma) {
    ASSERT_EQ(Setting_SetBool("Input", "IRS", 1), 1);
    const struct Row {
        const char* text;
        const char* stored;  // the column's text of lot 2 afterwards; null: refused
    } rows[] = {
        {"+1,234", "1234"},  {"(1,234)", "-1234"}, {"1,234-", "-1234"}, {"12,345.5", "12345.5"},
        {"12,5", nullptr},   {"0,5", nullptr},     {"100,25", nullptr}, {"1,5-", nullptr},
        {"1234,5", nullptr}, {"+1234,5", nullptr}, {"(12,5)", nullptr}, {"1.234,56", nullptr},
    };
    for (const int col : {1, 5, 6}) {
        for (const bool into_field : {true, false}) {
            // The IRS columns take no column paste: only their field takes a number.
            if (col != 1 && !into_field) continue;
            for (const Row& row : rows) {
                const std::string trace = std::string(row.text) + " col " + std::to_string(col) +
                                          (into_field ? " field" : " menu");
                ClearLots();
                prompt.events.clear();
                Lot("AAA", "50", 1);
                Lot("BBB", "60", 2);
                const GridPasteResult result = Paste(row.text, col, 1, into_field);
                // A number accepted by the field is not stored yet. Finishing the edit puts it
                // into the lot, as leaving the cell would. A refused text skips this step.
                if (result.single) {
                    EXPECT_TRUE(model->FinishEdit(col, 1, result.field_text, prompt).accepted)
                        << trace;
                }
                // The shares of lot 2 change only when a number was accepted in their own column;
                // otherwise they stay at 60. Both identifiers must be unchanged in every case.
                EXPECT_EQ(Lots(), "1:AAA/50 2:BBB/" +
                                      std::string(col == 1 && row.stored ? row.stored : "60"))
                    << trace;
                if (col != 1) {
                    const PortLot* lot = model->LotAt(1);
                    ASSERT_NE(lot, nullptr) << trace;
                    // An accepted number must arrive in the column it was pasted into. After a
                    // refusal that text is still empty.
                    EXPECT_STREQ(col == 5 ? lot->irs_value : lot->irs_accrual,
                                 row.stored ? row.stored : "")
                        << trace;
                }
                if (!row.stored) {
                    EXPECT_EQ(prompt.events,
                              std::vector<std::string>{std::string("WARNING ") + kPasteWrongColumn})
                        << trace;
                }
            }
        }
    }
    // A column of numbers with plus signs fills the lots, renaming none.
    ClearLots();
    prompt.events.clear();
    for (int n = 1; n <= 3; ++n) Lot(("L" + std::to_string(n)).c_str(), "9", n);
    // The paste starts at row 1, so L1 keeps its 9 shares.
    Paste("+1,234\r\n+2,000", 1, 1);
    EXPECT_EQ(Lots(), "1:L1/9 2:L2/1234 3:L3/2000");
    Paste("1,5\r\n2,5", 1, 1);
    EXPECT_EQ(Lots(), "1:L1/9 2:L2/1234 3:L3/2000") << "a column of decimal commas is refused";
}

// ---- option symbols ---------------------------------------------------------------------------

constexpr const char* kSpyCall = "SPY   250620C00450500";

TEST_F(GridPaste, OptionSymbolStaysWhole) {
    // The blanks inside the symbol are part of it. Trimming or splitting at them would change the
    // identifier.
    Paste(std::string(kSpyCall) + ",3", 0, 0);
    // The quotes are removed and the letters raised to upper case, so this lot has the same
    // identifier as the first and its count becomes 2. The other symbol has no blanks.
    Paste(std::string("\"spy   250620c00450500\"\t4\r\n") + "GOOGLX250620P00100000\t5", 0, 1);
    EXPECT_EQ(Lots(), std::string("1:") + kSpyCall +
                          "/3 2:SPY   250620C00450500/4 3:GOOGLX250620P00100000/5");
    EXPECT_EQ(model->Counts().Get(kSpyCall), 2);
    EXPECT_TRUE(prompt.events.empty());
    // A symbol alone into the Identifier field goes there whole, and the field stores it.
    const GridPasteResult field = Paste(kSpyCall, 0, 5, true);
    ASSERT_TRUE(field.single);
    EXPECT_EQ(field.field_text, kSpyCall);
    // The field's text still has its blanks, so finishing the edit has to accept a complete option
    // symbol that was not in the cell before.
    EXPECT_TRUE(model->FinishEdit(0, 5, field.field_text, prompt).accepted);
    EXPECT_STREQ(model->LotAt(5)->identifier, kSpyCall);
    // Ident_Validate itself still refuses the blanks.
    EXPECT_NE(Ident_Validate(kSpyCall), kStatusOk);
}

TEST_F(GridPaste, CutThenPasteOfAnOptionLotGivesItBackWhole) {
    Lot(kSpyCall, "3", 1);
    Lot("IBM", "7", 2);
    // The text has to be copied before the rows are cut, because the lots are gone afterwards.
    // Here the rows are given as a list, not as a first and last row.
    const std::string cut = model->CopyRows({0, 1});
    model->CutRows({0, 1});
    EXPECT_EQ(Lots(), "");
    Paste(cut, 0, 0);
    EXPECT_EQ(Lots(), std::string("1:") + kSpyCall + "/3 2:IBM/7");
    EXPECT_EQ(model->CopyRows({0, 1}), cut);
}

// ---- the commands on selected rows: blocks, not their span ------------------------------

TEST_F(GridPaste, RowListsLeaveTheRowsBetweenBlocks) {
    for (int n = 1; n <= 10; ++n) Lot(("L" + std::to_string(n)).c_str(), "1", n);
    // Rows 1, 2 and 7 (lots 2, 3 and 8), given out of order and twice.
    const std::vector<int> rows = {7, 1, 2, 1};
    // The list is put in order and the repeated row taken once. The rows between the two blocks
    // add no empty lines.
    EXPECT_EQ(model->CopyRows(rows), "L2,1\r\nL3,1\r\nL8,1\r\n");
    // Three lots with one share each. Counting row 1 twice would give 4.
    EXPECT_EQ(model->SumShares(rows).text, "3");
    // Clearing leaves the other lots on their numbers, so 2, 3 and 8 become gaps.
    model->ClearRows(rows);
    EXPECT_EQ(Lots(), "1:L1/1 4:L4/1 5:L5/1 6:L6/1 7:L7/1 9:L9/1 10:L10/1");
    // Removing closes the rows up. Rows 0, 4 and 5 hold lots 1, 5 and 6: L4 has one removed row
    // above it and moves from 4 to 3, while L7 has three and moves from 7 to 4. The gaps left by
    // the clearing move up with the lots.
    model->RemoveRows(std::vector<int>{0, 4, 5});
    EXPECT_EQ(Lots(), "3:L4/1 4:L7/1 6:L9/1 7:L10/1");
}

}  // namespace
