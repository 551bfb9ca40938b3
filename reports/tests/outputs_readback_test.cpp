// One evaluation, one set of numbers: portfolios evaluated in Training Mode, every output of each
// written (the printed report's text pages in every layout, both workbook layouts, the text
// export formats, the XML report), read back by a reader of its own (minizip and Expat for the
// workbook, Expat for the XML, the CSV and fixed-width records by their layouts, the printed
// lines by their columns) and compared lot by lot and in the totals with what the engine values
// each lot at (engine/lot_values): shares, per-share price, value, accrual, currency and the
// per-share dividend adjustment. A figure a format leaves out is not compared there.
#include <expat.h>
#include <gtest/gtest.h>
#include <unzip.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/builtin_layouts.h"
#include "engine/calc.h"
#include "engine/lot_values.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/query_job.h"
#include "engine/query_run.h"
#include "engine/tests/engine_fixture.h"
#include "engine/train.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/numtext.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/report_write.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "reports/export_file.h"
#include "reports/report_gate.h"
#include "reports/report_pages.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

namespace {

// 2025-01-10 noon UTC: past the alternate date of every portfolio below.
constexpr std::time_t kToday = 1736510400;

// ---- the engine's figures --------------------------------------------------------------------

struct LotFigures {
    int number = 0;
    std::string identifier;
    std::string cusip;
    std::string name;  // as the workbook shows it (UTF-8)
    int sec_type = 0;
    double shares = 0;
    bool priced = false;  // a last-price date: the mean is shown
    bool given = false;   // valued from the user's value (a lot-basis row)
    double mean = 0;
    double mean_adjustment = 0;
    std::vector<double> adjustments;  // per share, as added to the mean
    double price_value = 0;
    double value = 0;
    double accrual = 0;
    double factor = 0;
    DateSerial close_date = 0;
    double close = 0;
    double income = 0;
    double split_factor = 0;
    std::string currency;  // the value currency's ISO code ("" when none)
    std::string irs_value, irs_accrual;
    DateSerial price_accrual_date = 0;  // a T-bill's, savings bond's or CD's price accrual
    double mean_accrual = 0;            // the accrual part of the mean
};

struct Figures {
    ReportType type = kReportDeath;
    std::vector<LotFigures> lots;
    double value = 0;
    double accrual = 0;
};

double Round(double x, int places) {
    if (places > 9) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", places, x);
        return std::strtod(text, nullptr);
    }
    const std::string format = "%." + std::to_string(places) + "f";
    return Calc_Round(x, format.c_str());
}

// The shortest text that reads back as the number.
std::string Shortest(double x) {
    char text[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x) break;
    }
    return text;
}

// The lots' values for the type; converted: per-share prices in the value currency, as the
// text exports and the "XML Report" take them (the report and the workbook keep the
// security's own).
Figures EngineFigures(Portfolio* p, ReportType type, bool converted) {
    Figures f;
    f.type = type;
    (void)Port_SortByNumber(p);
    const char* mean_round = Setting_GetString("Calc", "Mean Round");
    for (PortLot* lot : List_Items<PortLot>(p->lots)) {
        LotValue lv;
        LotValueArgs args;
        args.convert = converted ? 1 : 0;
        EXPECT_EQ(LotValue_ComputeWith(p, lot, type, &args, &lv), kStatusOk) << lot->number;
        if (!lv.value) continue;
        const CalcContext& c = *lv.value;
        LotFigures l;
        l.number = lot->number;
        l.identifier = lot->identifier;
        l.cusip = c.cusip;
        l.name = Text_AnsiToUtf8(c.name);
        l.sec_type = c.sec_type;
        l.shares = c.shares;
        l.priced = c.last.date != 0 && c.price_info[0] == '\0';
        l.given = c.given_basis != 0;
        l.mean = c.mean;
        l.mean_adjustment = c.mean_adjustment;
        for (const DivItem& d : c.div_adjustments) {
            if (d.amount != 0) l.adjustments.push_back(Calc_Round(d.amount, mean_round));
        }
        l.price_value = c.price_value;
        l.value = c.value;
        l.accrual = LotValue_Accrual(lv);
        l.factor = c.factors[0];
        l.close_date = c.close_date;
        l.close = c.close_price;
        l.income = c.income;
        l.split_factor = c.split_factor;
        if (c.value_currency != 0) l.currency = Currency_GetIso(c.value_currency, "");
        l.irs_value = lot->irs_value;
        l.irs_accrual = lot->irs_accrual;
        l.price_accrual_date = c.price_accrual_date;
        l.mean_accrual = c.mean_accrual;
        f.value += l.value;
        f.accrual += l.accrual;
        f.lots.push_back(l);
    }
    return f;
}

// ---- number texts as the outputs print them ---------------------------------------------------

// Fixed places, thousands grouped: "12,345.60", "-2,505.00".
std::string Grouped(double x, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, Round(x, places));
    std::string s = text;
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t point = s.find('.');
    if (point == std::string::npos) point = s.size();
    for (int at = static_cast<int>(point) - 3; at > 0; at -= 3)
        s.insert(static_cast<size_t>(at), ",");
    return (negative ? "-" : "") + s;
}

std::string Fixed(double x, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, Round(x, places));
    return text;
}

double Number(const std::string& text, bool* ok = nullptr) {
    std::string digits;
    for (char ch : text) {
        if (ch != ',' && ch != '$' && ch != ' ') digits += ch;
    }
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (ok) *ok = !digits.empty() && end && *end == '\0';
    return value;
}

// Num_ToText's text, copied.
std::string NumText(int places, double x) {
    return Num_ToText(places, x);
}

// The lot's comparison with the return, as the engine has it: the return's figure and the
// difference from the lot's own (none without a value).
struct Comparison {
    bool value = false, accrual = false;
    double irs_value = 0, irs_accrual = 0, value_difference = 0, accrual_difference = 0;
};

Comparison ComparisonOf(const LotFigures& l) {
    Comparison c;
    c.value = !l.irs_value.empty();
    c.accrual = !l.irs_accrual.empty();
    c.irs_value = std::strtod(l.irs_value.c_str(), nullptr);
    c.irs_accrual = std::strtod(l.irs_accrual.c_str(), nullptr);
    c.value_difference = l.value == 0 ? 0 : l.value - c.irs_value;
    c.accrual_difference = l.value == 0 ? 0 : l.accrual - c.irs_accrual;
    return c;
}

// Whether the report type shows the comparison when "IRS" is on.
bool ShowsComparison(ReportType type) {
    return type == kReportDeath || type == kReportAlternate || type == kReportGift ||
           type == kReportDeathClose;
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> out;
    std::string part;
    for (char ch : text) {
        if (ch == by) {
            out.push_back(part);
            part.clear();
        } else if (ch != '\r') {
            part += ch;
        }
    }
    out.push_back(part);
    return out;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    for (const std::string& t : Split(line, ' ')) {
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

bool HasToken(const std::vector<std::string>& lines, const std::string& token) {
    for (const std::string& line : lines) {
        for (const std::string& t : Tokens(line)) {
            if (t == token) return true;
        }
    }
    return false;
}

// ---- the printed report -----------------------------------------------------------------------

// The lines of each lot's block (from its "N)" line to the next lot or a rule of the headings
// or totals; a lot of several rows spans empty lines), by lot number.
std::map<int, std::vector<std::string>> PrintedLots(const std::string& text) {
    std::map<int, std::vector<std::string>> lots;
    std::vector<std::string>* open = nullptr;
    for (const std::string& line : Split(text, '\n')) {
        const std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty()) continue;
        if (tokens[0][0] == '_') {
            open = nullptr;
            continue;
        }
        const std::string& first = tokens[0];
        if (first.size() > 1 && first.back() == ')' &&
            first.find_first_not_of("0123456789") == first.size() - 1) {
            open = &lots[std::atoi(first.c_str())];
        }
        if (open) open->push_back(line);
    }
    return lots;
}

// The comparison line of a lot ("Return Value: 1,000.00 (23.50 diff.)"): the return's figure
// and the difference, whole.
void ExpectComparisonLine(const std::vector<std::string>& block, const std::string& label,
                          double amount, double difference) {
    bool seen = false;
    for (const std::string& line : block) {
        const std::vector<std::string> t = Tokens(line);
        if (t.size() < 5 || t[0] != "Return" || t[1] != label) continue;
        seen = true;
        EXPECT_EQ(t[2], Grouped(amount, 2)) << line;
        EXPECT_EQ(t[3], "(" + Grouped(difference, 2)) << line;
        EXPECT_EQ(t[4], "diff.)") << line;
    }
    std::string shown;
    for (const std::string& line : block) shown += line + "\n";
    EXPECT_TRUE(seen) << "Return " << label << " in\n" << shown;
}

// The totals' comparison: each figure on a line of its own after its label, whole.
void CheckPrintedComparisonTotals(const std::string& text, const Figures& f) {
    double iv = 0, ia = 0;
    for (const LotFigures& l : f.lots) {
        const Comparison c = ComparisonOf(l);
        iv += c.irs_value;
        ia += c.irs_accrual;
    }
    const std::map<std::string, double> expected = {
        {"Return Value:", iv},
        {"Return Accrual:", ia},
        {"Return Total:", iv + ia},
        {"Value Diff.:", f.value - iv},
        {"Accrual Diff.:", f.accrual - ia},
        {"Total Diff.:", (f.value - iv) + (f.accrual - ia)},
    };
    int seen = 0;
    for (const std::string& line : Split(text, '\n')) {
        const std::vector<std::string> t = Tokens(line);
        if (t.size() < 2 || t.back() == "diff.)") continue;  // a lot's comparison line
        // A label of one or two words, then the amount.
        for (size_t words = 1; words <= 2 && words < t.size(); ++words) {
            std::string label = t[0];
            for (size_t w = 1; w < words; ++w) label += " " + t[w];
            const auto found = expected.find(label);
            if (found == expected.end()) continue;
            ++seen;
            ASSERT_EQ(t.size(), words + 1) << "the amount alone on its line: " << line;
            EXPECT_EQ(t[words], "$" + Grouped(found->second, 2)) << line;
        }
    }
    EXPECT_GT(seen, 0) << text;
}

void CheckPrinted(const std::string& text, const Figures& f, const std::string& driver,
                  bool comparison = false) {
    SCOPED_TRACE("printed report, " + driver);
    // No amount is ever cut or marked: every layout's line holds the widest amount.
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
    const bool simple = driver.find("Simple") != std::string::npos;
    const std::map<int, std::vector<std::string>> lots = PrintedLots(text);
    for (const LotFigures& l : f.lots) {
        SCOPED_TRACE("lot " + std::to_string(l.number));
        const auto found = lots.find(l.number);
        ASSERT_NE(found, lots.end()) << text;
        const std::vector<std::string>& block = found->second;
        std::vector<std::string> head = Tokens(block[0]);
        if (head.size() > 1 && head[1] == l.identifier) head.erase(head.begin() + 1);
        ASSERT_GE(head.size(), 2u) << block[0];
        if (l.shares != 0) {
            EXPECT_EQ(Number(head[1]), l.shares) << block[0];
        }
        // No amount is ever cut or run into another: the price value, the close and the
        // income each stand whole, apart.
        if (l.price_value != 0) {
            EXPECT_TRUE(HasToken(block, Grouped(l.price_value, 2)))
                << Grouped(l.price_value, 2) << "\n"
                << text;
        }
        if (f.type == kReportAppraisal && l.close > 0) {
            EXPECT_TRUE(HasToken(block, Fixed(l.close, 5))) << Fixed(l.close, 5) << "\n" << text;
        }
        if (f.type == kReportAppraisal && l.income != 0) {
            EXPECT_TRUE(HasToken(block, Grouped(l.income, 2))) << Grouped(l.income, 2) << "\n"
                                                               << text;
        }
        if (comparison) {
            const Comparison c = ComparisonOf(l);
            if (c.value) ExpectComparisonLine(block, "Value:", c.irs_value, c.value_difference);
            if (c.accrual) {
                ExpectComparisonLine(block, "Accrual:", c.irs_accrual, c.accrual_difference);
            }
        }
        if (l.priced && l.price_value != 0) {
            if (simple) {
                EXPECT_TRUE(HasToken(block, Fixed(l.mean + l.mean_adjustment, 6))) << text;
            } else {
                EXPECT_TRUE(HasToken(block, Fixed(l.mean, 6))) << text;
            }
        }
        if (!simple && !l.adjustments.empty()) {
            // "+ adjustment" between the mean and the adjusted mean, per share.
            std::vector<std::string> added;
            for (const std::string& line : block) {
                const std::vector<std::string> t = Tokens(line);
                for (size_t i = 0; i + 1 < t.size(); ++i) {
                    if (t[i] == "+") added.push_back(t[i + 1]);
                }
            }
            ASSERT_EQ(added.size(), l.adjustments.size()) << text;
            for (size_t i = 0; i < added.size(); ++i) {
                EXPECT_EQ(added[i], Fixed(l.adjustments[i], 6));
            }
            EXPECT_TRUE(HasToken(block, Fixed(l.mean + l.mean_adjustment, 6))) << text;
            EXPECT_DOUBLE_EQ(Round(l.mean, 6) + l.mean_adjustment,
                             Round(l.mean + l.mean_adjustment, 6))
                << "mean, adjustment and adjusted mean add up";
        }
    }
    // The totals: whole, as the engine's sums.
    const std::string total_value = "$" + Grouped(f.value, 2);
    const std::string total_accrual = "$" + Grouped(f.accrual, 2);
    const std::string grand = "$" + Grouped(f.value + f.accrual, 2);
    bool value_seen = false, accrual_seen = false, grand_seen = false;
    // "Total Value:" (or "Value:" where the comparison follows): its amount ("Accrual:
    // 09/10/1991 to 03/15/2024" is a lot's line).
    for (const std::string& line : Split(text, '\n')) {
        std::vector<std::string> t = Tokens(line);
        if (t.empty()) continue;
        if (t[0] == "Total" && t.size() > 1) t.erase(t.begin());
        const bool amount = t.size() > 1 && t[1][0] == '$';
        if (t[0] == "Value:" && amount) {
            value_seen = true;
            EXPECT_EQ(t[1], total_value) << line;
        } else if (t[0] == "Accrual:" && amount) {
            accrual_seen = true;
            EXPECT_EQ(t[1], total_accrual) << line;
        } else {
            for (const std::string& token : t) grand_seen = grand_seen || token == grand;
        }
    }
    EXPECT_TRUE(value_seen || grand_seen) << text;
    if (value_seen && f.accrual != 0) {
        EXPECT_TRUE(accrual_seen) << text;
    }
    if (comparison) CheckPrintedComparisonTotals(text, f);
}

// ---- the workbook: minizip for the container, Expat for its parts -----------------------------

struct Cell {
    char kind = 0;  // 's' string, 'n' number
    std::string text;
};

struct Sheet {
    std::map<std::string, Cell> cells;  // "B12"
    int rows = 0;
    const Cell* At(char col, int row) const {
        const auto it = cells.find(std::string(1, col) + std::to_string(row));
        return it == cells.end() ? nullptr : &it->second;
    }
};

bool Member(unzFile zip, const char* name, std::string* out) {
    if (unzLocateFile(zip, name, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return false;
    char buffer[8192];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) out->append(buffer, n);
    unzCloseCurrentFile(zip);
    return n == 0;
}

// What the Expat callbacks of a workbook part build.
struct PartReader {
    std::vector<std::string>* strings = nullptr;  // shared strings, filled or read
    Sheet* sheet = nullptr;
    std::string text;
    bool in_text = false;
    std::string ref;
    std::string type;
    Cell cell;
};

const char* Attribute(const XML_Char** attributes, const char* name) {
    for (int i = 0; attributes[i]; i += 2) {
        if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
    }
    return nullptr;
}

void XMLCALL PartStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* r = static_cast<PartReader*>(data);
    const std::string element = name;
    if (element == "si") r->text.clear();
    if (element == "t" || element == "v") {
        r->in_text = true;
        if (element == "v") r->text.clear();
    }
    if (element == "c") {
        const char* ref = Attribute(attributes, "r");
        const char* type = Attribute(attributes, "t");
        r->ref = ref ? ref : "";
        r->type = type ? type : "";
        r->text.clear();
    }
}

void XMLCALL PartEnd(void* data, const XML_Char* name) {
    auto* r = static_cast<PartReader*>(data);
    const std::string element = name;
    if (element == "t" || element == "v") r->in_text = false;
    if (element == "si" && !r->sheet) r->strings->push_back(r->text);
    if (element == "c" && r->sheet) {
        Cell c;
        if (r->type == "s") {
            const size_t index = static_cast<size_t>(std::atoi(r->text.c_str()));
            c.kind = 's';
            c.text = index < r->strings->size() ? (*r->strings)[index] : "";
        } else {
            c.kind = 'n';
            c.text = r->text;
        }
        r->sheet->cells[r->ref] = c;
    }
}

void XMLCALL PartText(void* data, const XML_Char* text, int length) {
    auto* r = static_cast<PartReader*>(data);
    if (r->in_text) r->text.append(text, static_cast<size_t>(length));
}

bool ParsePart(const std::string& xml, PartReader* reader) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, reader);
    XML_SetElementHandler(parser, PartStart, PartEnd);
    XML_SetCharacterDataHandler(parser, PartText);
    const bool ok =
        XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_ERROR;
    XML_ParserFree(parser);
    return ok;
}

bool ReadWorkbook(const std::string& path, Sheet* sheet) {
    unzFile zip = unzOpen(path.c_str());
    if (!zip) return false;
    std::string strings_xml, sheet_xml;
    const bool read = Member(zip, "xl/sharedStrings.xml", &strings_xml) &&
                      Member(zip, "xl/worksheets/sheet1.xml", &sheet_xml);
    unzClose(zip);
    if (!read) return false;
    std::vector<std::string> strings;
    PartReader shared;
    shared.strings = &strings;
    PartReader cells;
    cells.strings = &strings;
    cells.sheet = sheet;
    return ParsePart(strings_xml, &shared) && ParsePart(sheet_xml, &cells);
}

// A number cell holds the decimal the report prints: the shortest text of the value rounded to
// its places, no binary noise.
void ExpectNumberCell(const Cell* cell, double expected, int places, const std::string& what) {
    ASSERT_NE(cell, nullptr) << what;
    ASSERT_EQ(cell->kind, 'n') << what << ": " << cell->text;
    EXPECT_EQ(cell->text, Shortest(Round(expected, places))) << what;
}

struct BookColumns {
    char shares, description, mean, accrual, value;  // 0 when the layout has none
};

// The workbook's comparison line of a lot ("Return Value: 1,000.00 (23.50 diff.)") in the
// lot's rows of the description column.
void ExpectWorkbookComparison(const Sheet& s, char column, int top, int end,
                              const std::string& label, double amount, double difference) {
    int seen = 0;
    for (int row = top; row < end; ++row) {
        const Cell* cell = s.At(column, row);
        if (!cell || cell->text.rfind(label, 0) != 0) continue;
        ++seen;
        const std::vector<std::string> t = Tokens(cell->text.substr(label.size()));
        ASSERT_EQ(t.size(), 3u) << cell->text;
        EXPECT_NEAR(Number(t[0]), amount, 0.005) << cell->text;
        ASSERT_EQ(t[1].substr(0, 1), "(") << cell->text;
        EXPECT_NEAR(Number(t[1].substr(1)), difference, 0.006) << cell->text;
        EXPECT_EQ(t[2], "diff.)");
    }
    EXPECT_EQ(seen, 1) << label << " once in the lot's block";
}

void CheckWorkbook(const Sheet& s, const Figures& f, ReportType type, bool full,
                   const std::string& estate_line, bool comparison = false) {
    SCOPED_TRACE(full ? "workbook, full layout" : "workbook, simple layout");
    BookColumns c{};
    // The Appraisal Date has no accrual column; its mean column holds the income.
    if (full) {
        c = type == kReportBasis       ? BookColumns{'B', 'C', 0, 0, 'E'}
            : type == kReportAppraisal ? BookColumns{'B', 'C', 0, 0, 'F'}
                                       : BookColumns{'B', 'C', 'G', 'H', 'I'};
    } else {
        c = type == kReportAppraisal ? BookColumns{'C', 'D', 0, 0, 'F'}
                                     : BookColumns{'C', 'D', 'E', 'F', 'G'};
    }
    // Lot rows by their "N)" cell; a block runs to the next lot or the totals.
    std::map<int, int> first_row;
    int total_row = 0;
    int last_row = 0;
    for (const auto& [ref, cell] : s.cells) {
        const int row = std::atoi(ref.c_str() + 1);
        last_row = std::max(last_row, row);
        if (ref[0] == 'A' && cell.kind == 's' && cell.text.size() > 1 && cell.text.back() == ')')
            first_row[std::atoi(cell.text.c_str())] = row;
        if (ref[0] == 'B' && cell.text == "Total Value:") total_row = row;
    }
    ASSERT_GT(total_row, 0);
    bool estate_seen = false;
    for (const auto& [ref, cell] : s.cells) estate_seen = estate_seen || cell.text == estate_line;
    EXPECT_TRUE(estate_seen) << estate_line;
    // Every lot labelled once, and no row that is no lot made one ("1)", " ()", "N/A").
    EXPECT_EQ(first_row.size(), f.lots.size());
    for (const auto& [ref, cell] : s.cells) {
        if (ref[0] == c.description) {
            EXPECT_NE(cell.text, " ()") << ref;
        }
    }
    for (size_t i = 0; i < f.lots.size(); ++i) {
        const LotFigures& l = f.lots[i];
        SCOPED_TRACE("lot " + std::to_string(l.number));
        ASSERT_TRUE(first_row.count(l.number));
        const int top = first_row[l.number];
        const int end = i + 1 < f.lots.size() && first_row.count(f.lots[i + 1].number)
                            ? first_row[f.lots[i + 1].number]
                            : total_row;
        if (l.shares != 0) ExpectNumberCell(s.At(c.shares, top), l.shares, 11, "shares");
        const Cell* description = s.At(c.description, top);
        ASSERT_NE(description, nullptr);
        if (full) {
            EXPECT_EQ(description->text.rfind(l.name + " (" + l.cusip, 0), 0u) << description->text;
        } else {
            EXPECT_EQ(description->text, l.name);
        }
        // Value and accrual: the lot's amounts in their columns add up to the engine's.
        double value = 0, accrual = 0;
        std::vector<const Cell*> means;
        for (int row = top; row < end; ++row) {
            const Cell* v = s.At(c.value, row);
            if (v && v->kind == 'n') value += std::strtod(v->text.c_str(), nullptr);
            if (c.accrual) {
                const Cell* a = s.At(c.accrual, row);
                if (a && a->kind == 'n') accrual += std::strtod(a->text.c_str(), nullptr);
            }
            if (c.mean) {
                const Cell* m = s.At(c.mean, row);
                if (m && m->kind == 'n') means.push_back(m);
            }
        }
        EXPECT_NEAR(value, l.value, 0.005) << "value";
        if (full && type == kReportAppraisal && l.close > 0) {
            const Cell* close = nullptr;
            for (int row = top; row < end && !close; ++row) close = s.At('D', row);
            ExpectNumberCell(close, l.close, 5, "close");
        }
        if (c.accrual) {
            EXPECT_NEAR(accrual, l.accrual, 0.005) << "accrual";
        }
        if (comparison) {
            const Comparison k = ComparisonOf(l);
            if (k.value) {
                ExpectWorkbookComparison(s, c.description, top, end, "Return Value: ", k.irs_value,
                                         k.value_difference);
            }
            if (k.accrual) {
                ExpectWorkbookComparison(s, c.description, top, end,
                                         "Return Accrual: ", k.irs_accrual, k.accrual_difference);
            }
        }
        if (full) {
            // The lines that print two numbers: each its own.
            std::vector<std::string> texts;
            for (int row = top; row < end; ++row) {
                const Cell* d = s.At(c.description, row);
                if (d) texts.push_back(d->text);
            }
            const auto has = [&texts](const std::string& text) {
                for (const std::string& t : texts) {
                    if (t == text) return true;
                }
                return false;
            };
            const double principal = l.mean - l.mean_accrual;
            if (l.price_accrual_date != 0 && (l.mean_accrual != 0 || principal != 0)) {
                const std::string mean = "Mean is " + NumText(8, l.mean_accrual) + " accraul, " +
                                         NumText(8, principal) + " principal";
                EXPECT_TRUE(has(mean)) << mean;
            }
            if (l.sec_type == kSecTypeMortgageBacked && l.factor != 0) {
                bool factor = false;
                for (const std::string& t : texts) {
                    const size_t at = t.find(" Fact: ");
                    if (at == std::string::npos) continue;
                    factor = true;
                    EXPECT_EQ(t.substr(at + 7), NumText(0, l.factor)) << t;
                }
                EXPECT_TRUE(factor) << "the pool line";
            }
        }
        if (!c.mean || !l.priced || l.price_value == 0) continue;
        if (!full) {
            if (l.given) continue;  // the simple layout shows no mean for the user's value
            ASSERT_EQ(means.size(), 1u);
            ExpectNumberCell(means[0], l.mean + l.mean_adjustment, 6, "adjusted mean");
            continue;
        }
        // The mean on every priced row; then each adjustment per share and the adjusted mean.
        ASSERT_EQ(means.size(), l.adjustments.empty() ? 1u : l.adjustments.size() + 2);
        ExpectNumberCell(means[0], l.mean, 6, "mean");
        for (size_t a = 0; a < l.adjustments.size(); ++a) {
            ExpectNumberCell(means[a + 1], l.adjustments[a], 6, "adjustment");
        }
        if (!l.adjustments.empty()) {
            ExpectNumberCell(means.back(), l.mean + l.mean_adjustment, 6, "adjusted mean");
        }
    }
    const Cell* total = s.At(c.value, total_row);
    ASSERT_NE(total, nullptr);
    EXPECT_NEAR(std::strtod(total->text.c_str(), nullptr), f.value, 0.005);
}

// ---- the XML report (Expat) -------------------------------------------------------------------

struct XmlLot {
    double shares = 0, mean = 0, adjustment = 0, total = 0;
    double value = 0, accrual = 0;  // the lot's subtotal
    int irs = 0;
    double irs_value = 0, irs_accrual = 0;
    bool priced = false;
};

struct XmlReport {
    std::map<int, XmlLot> lots;
    int current = 0;
    int depth = 0;
    double total_value = 0, total_accrual = 0;
    int inventories_without_identifier = 0;
};

double NumberAttribute(const XML_Char** attributes, const char* name) {
    const char* text = Attribute(attributes, name);
    return text ? std::strtod(text, nullptr) : 0;
}

void XMLCALL ReportStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* r = static_cast<XmlReport*>(data);
    const std::string element = name;
    ++r->depth;
    if (element == "lot") {
        r->current = static_cast<int>(NumberAttribute(attributes, "number"));
        r->lots[r->current];
    } else if (element == "inventory") {
        const char* identifier = Attribute(attributes, "identifier");
        if (!identifier || !*identifier) ++r->inventories_without_identifier;
        r->lots[r->current].shares += NumberAttribute(attributes, "shares");
    } else if (element == "mean") {
        XmlLot& l = r->lots[r->current];
        l.mean = NumberAttribute(attributes, "mean");
        l.adjustment = NumberAttribute(attributes, "adjustment");
        l.total = NumberAttribute(attributes, "total");
    } else if (element == "last") {
        r->lots[r->current].priced = true;
    } else if (element == "subtotal" && r->depth == 4) {
        // The lot's own subtotal (level 3, inside report and output).
        XmlLot& l = r->lots[r->current];
        l.value = NumberAttribute(attributes, "value");
        l.accrual = NumberAttribute(attributes, "accrual");
    } else if (element == "irs") {
        XmlLot& l = r->lots[r->current];
        ++l.irs;
        l.irs_value = NumberAttribute(attributes, "value");
        l.irs_accrual = NumberAttribute(attributes, "accrual");
        EXPECT_EQ(r->depth, 4) << "irs stands in its lot";
    } else if (element == "total") {
        r->total_value = NumberAttribute(attributes, "value");
        r->total_accrual = NumberAttribute(attributes, "accrual");
    }
}

void XMLCALL ReportEnd(void* data, const XML_Char*) {
    --static_cast<XmlReport*>(data)->depth;
}

void CheckXml(const std::string& text, const Figures& f, bool irs, bool converted) {
    SCOPED_TRACE(converted ? "XML report" : "XML report, foreign prices");
    XmlReport r;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &r);
    XML_SetElementHandler(parser, ReportStart, ReportEnd);
    ASSERT_NE(XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1), XML_STATUS_ERROR)
        << XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    EXPECT_EQ(r.inventories_without_identifier, 0);
    for (const LotFigures& l : f.lots) {
        SCOPED_TRACE("lot " + std::to_string(l.number));
        ASSERT_TRUE(r.lots.count(l.number));
        const XmlLot& x = r.lots[l.number];
        EXPECT_DOUBLE_EQ(x.shares, l.shares);
        EXPECT_NEAR(x.value, l.value, 0.005);
        EXPECT_NEAR(x.accrual, l.accrual, 0.005);
        if (l.priced && l.price_value != 0) {
            EXPECT_NEAR(x.mean, l.mean, 5e-7);
            EXPECT_NEAR(x.adjustment, l.mean_adjustment, 5e-7);
            EXPECT_NEAR(x.total, l.mean + l.mean_adjustment, 5e-7);
        }
        const double irs_value =
            l.irs_value.empty() ? 0 : std::strtod(l.irs_value.c_str(), nullptr);
        const double irs_accrual =
            l.irs_accrual.empty() ? 0 : std::strtod(l.irs_accrual.c_str(), nullptr);
        if (irs && (irs_value != 0 || irs_accrual != 0)) {
            EXPECT_EQ(x.irs, 1) << "each lot its own comparison";
            EXPECT_DOUBLE_EQ(x.irs_value, irs_value);
            EXPECT_DOUBLE_EQ(x.irs_accrual, irs_accrual);
        } else {
            EXPECT_EQ(x.irs, 0);
        }
    }
    EXPECT_NEAR(r.total_value, f.value, 0.005);
    EXPECT_NEAR(r.total_accrual, f.accrual, 0.005);
}

// ---- the text exports, each by its own layout ---------------------------------------------------

// The cells of one CSV line ("" for an empty cell; quotes taken off, doubled ones single).
std::vector<std::string> CsvCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            cells.push_back(cell);
            cell.clear();
        } else if (ch != '\r') {
            cell += ch;
        }
    }
    cells.push_back(cell);
    return cells;
}

// Excel (CSV): per lot its shares line, its mean and price-value line, each adjustment per
// share, and the accrual lines.
void CheckCsv(const std::string& text, const Figures& f) {
    SCOPED_TRACE("Excel (CSV)");
    std::map<int, std::vector<std::vector<std::string>>> lots;
    for (const std::string& line : Split(text, '\n')) {
        if (line.empty()) continue;
        const std::vector<std::string> cells = CsvCells(line);
        lots[std::atoi(cells[0].c_str())].push_back(cells);
    }
    for (const LotFigures& l : f.lots) {
        SCOPED_TRACE("lot " + std::to_string(l.number));
        ASSERT_TRUE(lots.count(l.number));
        const auto& lines = lots[l.number];
        if (l.shares != 0) {
            EXPECT_EQ(Number(lines[0][1]), l.shares);
        }
        double accrual = 0;
        std::vector<double> adjustments;
        bool price_seen = false;
        for (const auto& cells : lines) {
            const bool text = cells.size() > 2 && !cells[2].empty();
            if (cells.size() == 10 && !text) {  // "{Mean.Mean}" ... "{Price.Val}"
                price_seen = true;
                EXPECT_NEAR(Number(cells[9]), l.price_value, 0.005);
                if (l.priced) {
                    EXPECT_NEAR(Number(cells[6]), l.mean, 5e-7);
                }
            } else if (cells.size() == 7 && text && cells[2].rfind("Div:", 0) == 0) {
                adjustments.push_back(Number(cells[6]));
            } else if (cells.size() == 8 && text) {
                accrual += Number(cells[7]);
            }
        }
        if (l.price_value != 0) {
            EXPECT_TRUE(price_seen);
        }
        EXPECT_NEAR(accrual, l.accrual, 0.005);
        ASSERT_EQ(adjustments.size(), l.adjustments.size());
        for (size_t i = 0; i < adjustments.size(); ++i) {
            EXPECT_NEAR(adjustments[i], l.adjustments[i], 5e-7) << "per share";
        }
    }
}

// A number field of a fixed-width record: the value as its format prints it, or, where that
// is wider than the field, the field filled with "#" (never a cut number). true for the mark.
bool ExpectField(const std::string& field, double expected, const char* format, double tolerance) {
    char printed[64];
    const int n = std::snprintf(printed, sizeof printed, format, expected);
    if (n > static_cast<int>(field.size())) {
        EXPECT_EQ(field, std::string(field.size(), '#')) << printed;
        return true;
    }
    EXPECT_NEAR(Number(field), expected, tolerance) << field;
    return false;
}

// Trustware 11: records of fixed widths; record 2 the shares and the adjusted mean, record 3
// the price value, detail records the adjustment per share and the accruals, record 4 totals.
void CheckTrustware(const std::string& text, const std::string& skipped, const Figures& f) {
    SCOPED_TRACE("Trustware 11");
    // Each lot's records: its security record and the value and detail records after it.
    std::vector<std::vector<std::string>> lots;
    std::string totals;
    for (const std::string& line : Split(text, '\n')) {
        if (line.empty()) continue;
        if (line[0] == '2') lots.emplace_back();
        if ((line[0] == '2' || line[0] == '3') && !lots.empty()) lots.back().push_back(line);
        if (line[0] == '4') totals = line;
    }
    size_t next = 0;
    for (const LotFigures& l : f.lots) {
        SCOPED_TRACE("lot " + std::to_string(l.number));
        if (l.cusip.size() > 9) continue;  // left out and named, by its layout
        ASSERT_LT(next, lots.size());
        const std::vector<std::string>& lines = lots[next++];
        const size_t at = 0;
        ASSERT_EQ(lines[0].substr(1, l.cusip.size()), l.cusip);
        const std::string& security = lines[at];
        ASSERT_GE(security.size(), 20u);
        bool marked = ExpectField(security.substr(10, 11), l.shares, "%.0f", 1e-9);
        marked = ExpectField(security.substr(security.size() - 15), l.mean + l.mean_adjustment,
                             "%015.6f", 5e-7) ||
                 marked;
        ASSERT_LT(at + 1, lines.size());
        const std::string& value = lines[at + 1];
        marked = ExpectField(value.substr(40, 15), l.price_value, "%015.6f", 0.005) || marked;
        if (marked) {
            EXPECT_NE(skipped.find("Lot " + std::to_string(l.number) + ": " + l.cusip),
                      std::string::npos)
                << "a lot with a number too wide is named: " << skipped;
        }
        double accrual = 0;
        std::vector<double> adjustments;
        for (size_t d = at + 2; d < lines.size() && lines[d][0] == '3'; ++d) {
            const std::string& detail = lines[d];
            const std::string words = detail.substr(55, 80);
            if (words.rfind("Div:", 0) == 0 && Number(detail.substr(10, 15)) != 0) {
                adjustments.push_back(Number(detail.substr(10, 15)));
            }
            accrual += Number(detail.substr(25, 15));
        }
        EXPECT_NEAR(accrual, l.accrual, 0.005);
        ASSERT_EQ(adjustments.size(), l.adjustments.size());
        for (size_t i = 0; i < adjustments.size(); ++i) {
            EXPECT_NEAR(adjustments[i], l.adjustments[i], 5e-7) << "per share";
        }
    }
    ASSERT_GE(totals.size(), 46u);
    double value = 0, accrual = 0;
    for (const LotFigures& l : f.lots) {
        if (l.cusip.size() > 9) continue;
        value += l.value;
        accrual += l.accrual;
    }
    (void)ExpectField(totals.substr(1, 15), value, "%015.2f", 0.005);
    (void)ExpectField(totals.substr(16, 15), accrual, "%015.2f", 0.005);
}

// GEMS: record 2 of fixed widths: the price (adjusted mean) in 14, the shares in 12 (bonds in
// hundreds, pools by their factor), the accrual in 14. A number too wide is "#"s, never cut.
void CheckGems(const std::string& text, const std::string& skipped, const Figures& f) {
    SCOPED_TRACE("GEMS");
    std::vector<std::string> records;
    for (const std::string& line : Split(text, '\n')) {
        if (!line.empty() && line[0] == '2') records.push_back(line);
    }
    ASSERT_EQ(records.size(), f.lots.size());
    for (size_t i = 0; i < f.lots.size(); ++i) {
        const LotFigures& l = f.lots[i];
        SCOPED_TRACE("lot " + std::to_string(l.number));
        const std::string& r = records[i];
        ASSERT_GE(r.size(), 1u + 1 + 35 + 2 + 1 + 14 + 12 + 1 + 14 + 9) << r;
        // "2", class, name (35), extra (2), blank, price (14), shares (12), blank, accrual (14).
        const std::string price = r.substr(40, 14);
        const std::string shares = r.substr(54, 12);
        const std::string accrual = r.substr(67, 14);
        const double expected_price = l.price_value != 0 ? l.mean + l.mean_adjustment : 0;
        for (const auto& [field, expected, places] :
             {std::tuple{price, expected_price, 6}, std::tuple{accrual, l.accrual, 2}}) {
            if (field.find('#') != std::string::npos) {
                EXPECT_EQ(field, std::string(field.size(), '#'));
                char whole[64];
                EXPECT_GT(std::snprintf(whole, sizeof whole, "%.0f", expected),
                          static_cast<int>(field.size()))
                    << "a mark only where the whole number is too wide";
                EXPECT_NE(skipped.find("Lot " + std::to_string(l.number) + ": "), std::string::npos)
                    << skipped;
            } else {
                EXPECT_NEAR(Number(field), expected, places == 6 ? 5e-6 : 0.005) << r;
            }
        }
        double expected_shares = l.shares;
        const bool debt = (l.sec_type >= 3 && l.sec_type <= 9) || l.sec_type == 11 ||
                          l.sec_type == 17 || l.sec_type == 18;
        if (debt) expected_shares /= 100;
        if (l.sec_type == kSecTypeMortgageBacked) expected_shares *= l.factor;
        EXPECT_NEAR(Number(shares), expected_shares, 1e-6 * std::max(1.0, expected_shares)) << r;
    }
}

// The CSV lines of a text export.
std::vector<std::vector<std::string>> CsvLines(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : Split(text, '\n')) {
        if (!line.empty()) out.push_back(CsvCells(line));
    }
    return out;
}

// ---- the appraisal-date exports ---------------------------------------------------------------

// A day as the spreadsheet counts it (days since 30 December 1899); 0 stays 0.
long SpreadsheetDay(DateSerial date) {
    const DateParts epoch{12, 30, 1899};
    return date != 0 ? static_cast<long>(date) - Date_FromParts(&epoch) : 0;
}

std::string Formatted(const char* format, double x) {
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

bool IsDebtCusip(const std::string& cusip) {
    return Cusip_IsDebt(cusip.c_str()) == kStatusOk;
}

// TEdec: a header with the lot count and both dates, then six lines per lot: the kind, the
// CUSIP with shares and name, the close's date and price, the bond terms, factors and source.
void CheckTedec(const std::string& text, const Portfolio& p, const Figures& f) {
    SCOPED_TRACE("TEdec");
    const auto lines = CsvLines(text);
    ASSERT_EQ(lines.size(), 1 + 6 * f.lots.size());
    ASSERT_EQ(lines[0].size(), 5u);
    EXPECT_EQ(lines[0][1], std::to_string(f.lots.size()));
    EXPECT_EQ(lines[0][2], Date_Format(p.date, kDateYymmdd));
    EXPECT_EQ(lines[0][3], Date_Format(p.appraisal_date, kDateYymmdd));
    EXPECT_EQ(lines[0][4], p.name);
    for (size_t i = 0; i < f.lots.size(); ++i) {
        const LotFigures& l = f.lots[i];
        SCOPED_TRACE("lot " + std::to_string(l.number));
        const bool debt = IsDebtCusip(l.cusip);
        const auto* r = &lines[1 + 6 * i];
        EXPECT_EQ(r[0][0], debt ? "21" : "20");
        ASSERT_EQ(r[1].size(), 3u);
        EXPECT_EQ(r[1][0], l.cusip);
        EXPECT_EQ(r[1][1], Formatted("%.15g", l.shares));
        ASSERT_EQ(r[2].size(), 3u);
        EXPECT_EQ(r[2][0], Date_Format(l.close_date, kDateYymmdd));
        EXPECT_EQ(r[2][1], Formatted("%.15g", l.close));
        EXPECT_EQ(r[2][2], debt ? "4" : "0");
        ASSERT_EQ(r[4].size(), 5u);
        EXPECT_EQ(r[4][0], Formatted("%.15g", debt ? 0 : l.split_factor));
        EXPECT_EQ(r[4][1], Formatted("%.15g", l.factor));
    }
}

// ---- the exports of one record per lot, read by a table of their columns ----------------------

double SharesOf(const LotFigures& l) {
    return l.shares;
}
double AdjustedMeanOf(const LotFigures& l) {
    return l.mean + l.mean_adjustment;
}
double PriceValueOf(const LotFigures& l) {
    return l.price_value;
}
double ValueOf(const LotFigures& l) {
    return l.value;
}
double AccrualOf(const LotFigures& l) {
    return l.accrual;
}
double ValueWithAccrualOf(const LotFigures& l) {
    return l.value + l.accrual;
}
double IncomeOf(const LotFigures& l) {
    return l.income;
}
double SplitFactorOf(const LotFigures& l) {
    return l.split_factor;
}
std::string CusipOf(const LotFigures& l) {
    return l.cusip;
}
std::string IdentifierOf(const LotFigures& l) {
    return l.identifier;
}
std::string CloseDayOf(const LotFigures& l) {
    return std::to_string(SpreadsheetDay(l.close_date));
}
// A close's date and price, or "NA" without a close.
std::string CloseDateOrNa(const LotFigures& l) {
    return l.close > 0 ? Date_Format(l.close_date, kDateYyyymmdd) : "NA";
}
std::string CloseOrNa(const LotFigures& l) {
    return l.close > 0 ? Formatted("%7.5f", l.close) : "NA";
}
bool PricedWithAValue(const LotFigures& l) {
    return l.priced && l.price_value != 0;
}
bool WithAPriceValue(const LotFigures& l) {
    return l.price_value != 0;
}

constexpr double kTwoPlaces = 0.005;  // half a cent
constexpr double kSixPlaces = 5e-7;   // half the last place of a per-share price
constexpr double kRelative = 1e-6;    // times the figure's size (at least 1)
constexpr int kLastColumn = -1;

// One column of a lot's record: the lot's text, or the lot's number (read as the sum of the
// columns) within the tolerance; the tolerance scaled by the size of scale where one is given.
struct RecordColumn {
    std::vector<int> at;  // kLastColumn: the record's last
    std::string (*text)(const LotFigures&) = nullptr;
    double (*number)(const LotFigures&) = nullptr;
    double tolerance = 0;  // 0: exactly
    double (*scale)(const LotFigures&) = nullptr;
    bool (*when)(const LotFigures&) = nullptr;  // null: always
};

struct RecordLayout {
    const char* name;
    std::vector<std::vector<std::string>> (*read)(const std::string& text);
    size_t headers;  // lines before the lots' records
    size_t fields;   // a record's fields: exactly, or at least
    bool exactly;
    std::vector<RecordColumn> columns;
};

// ProBATE's records: the lines of a row's values (its name record left aside).
std::vector<std::vector<std::string>> ProbateRecords(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    for (const std::string& line : Split(text, '\n')) {
        if (line.rfind("\"\",", 0) == 0) records.push_back(CsvCells(line));
    }
    return records;
}

// FASTER's records: each line's quoted fields.
std::vector<std::vector<std::string>> QuotedFields(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : Split(text, '\n')) {
        if (line.empty()) continue;
        std::vector<std::string> fields;
        for (size_t at = line.find('"'); at != std::string::npos;) {
            const size_t end = line.find('"', at + 1);
            if (end == std::string::npos) break;
            fields.push_back(line.substr(at + 1, end - at - 1));
            at = line.find('"', end + 1);
        }
        lines.push_back(fields);
    }
    return lines;
}

// Cusip/Shares: the identifier and the shares of every lot, as stored.
const RecordLayout kCusipShares = {
    "Cusip/Shares",
    CsvLines,
    0,
    2,
    false,
    {{.at = {0}, .text = IdentifierOf}, {.at = {1}, .number = SharesOf}}};

// ProBATE: per row a name record and a record with shares, the adjusted mean, the price value,
// the rest of the value and the accrual.
const RecordLayout kProbate = {
    "ProBATE",
    ProbateRecords,
    0,
    17,
    false,
    {{.at = {2}, .number = SharesOf},
     {.at = {3}, .text = CusipOf},
     {.at = {13}, .number = AdjustedMeanOf, .tolerance = kSixPlaces, .when = PricedWithAValue},
     {.at = {14}, .number = PriceValueOf, .tolerance = kTwoPlaces},
     {.at = {14, 15}, .number = ValueOf, .tolerance = kTwoPlaces},
     {.at = {16}, .number = AccrualOf, .tolerance = kTwoPlaces}}};

// Merrill Lynch: a header, then per lot the CUSIP, shares, name and value plus accrual.
const RecordLayout kMerrill = {
    "Merrill Lynch",
    CsvLines,
    1,
    4,
    false,
    {{.at = {0}, .text = CusipOf},
     {.at = {1}, .number = SharesOf},
     {.at = {3}, .number = ValueWithAccrualOf, .tolerance = kRelative, .scale = ValueOf}}};

// NCAS: per lot the CUSIP, shares, date, the adjusted mean, the price value, the quotes and,
// last, the accrual.
const RecordLayout kNcas = {
    "NCAS",
    CsvLines,
    0,
    9,
    false,
    {{.at = {0}, .text = CusipOf},
     {.at = {1}, .number = SharesOf},
     {.at = {3}, .number = AdjustedMeanOf, .tolerance = kSixPlaces, .when = PricedWithAValue},
     {.at = {4}, .number = PriceValueOf, .tolerance = kTwoPlaces, .when = WithAPriceValue},
     {.at = {kLastColumn}, .number = AccrualOf, .tolerance = kTwoPlaces}}};

// FASTER: per lot quoted fields: CUSIP, name, type, shares, the adjusted mean, value, date,
// accrual.
const RecordLayout kFaster = {
    "FASTER",
    QuotedFields,
    0,
    8,
    false,
    {{.at = {0}, .text = CusipOf},
     {.at = {3}, .number = SharesOf},
     {.at = {4}, .number = AdjustedMeanOf, .tolerance = kSixPlaces, .when = PricedWithAValue},
     {.at = {5}, .number = ValueOf, .tolerance = kRelative, .scale = ValueOf},
     {.at = {7}, .number = AccrualOf, .tolerance = kRelative, .scale = AccrualOf}}};

// Market Value: a header with both dates' day numbers and the portfolio's name, then per row
// the CUSIP, shares, the close's day number, the price value, income, split factor and name.
const RecordLayout kMarketValue = {"Market Value",
                                   CsvLines,
                                   1,
                                   7,
                                   true,
                                   {{.at = {0}, .text = CusipOf},
                                    {.at = {1}, .number = SharesOf},
                                    {.at = {2}, .text = CloseDayOf},
                                    {.at = {3}, .number = PriceValueOf, .tolerance = kTwoPlaces},
                                    {.at = {4}, .number = IncomeOf, .tolerance = kTwoPlaces},
                                    {.at = {5}, .number = SplitFactorOf, .tolerance = 1e-9}}};

// PNC: per row the CUSIP, shares and the close's date and price, or "NA,NA" without a close.
const RecordLayout kPnc = {"PNC",
                           CsvLines,
                           0,
                           4,
                           true,
                           {{.at = {0}, .text = CusipOf},
                            {.at = {1}, .number = SharesOf},
                            {.at = {2}, .text = CloseDateOrNa},
                            {.at = {3}, .text = CloseOrNa}}};

void ExpectColumn(const std::vector<std::string>& record, const RecordColumn& column,
                  const LotFigures& l) {
    const auto field = [&record](int at) {
        return at == kLastColumn ? record.back() : record.at(static_cast<size_t>(at));
    };
    const int first = column.at.front();
    if (column.text) {
        EXPECT_EQ(field(first), column.text(l)) << "column " << first;
        return;
    }
    double read = 0;
    for (int at : column.at) read += Number(field(at));
    const double expected = column.number(l);
    if (column.tolerance == 0) {
        EXPECT_EQ(read, expected) << "column " << first;
        return;
    }
    const double scale = column.scale ? std::max(1.0, std::fabs(column.scale(l))) : 1.0;
    EXPECT_NEAR(read, expected, column.tolerance * scale) << "column " << first;
}

// Every lot's record, in the lots' order after the headers, holds its columns' figures.
void CheckRecords(const std::string& text, const RecordLayout& layout, const Figures& f) {
    SCOPED_TRACE(layout.name);
    const std::vector<std::vector<std::string>> lines = layout.read(text);
    ASSERT_EQ(lines.size(), layout.headers + f.lots.size());
    for (size_t i = 0; i < f.lots.size(); ++i) {
        const LotFigures& l = f.lots[i];
        SCOPED_TRACE("lot " + std::to_string(l.number));
        const std::vector<std::string>& record = lines[layout.headers + i];
        if (layout.exactly) {
            ASSERT_EQ(record.size(), layout.fields);
        } else {
            ASSERT_GE(record.size(), layout.fields);
        }
        for (const RecordColumn& column : layout.columns) {
            if (!column.when || column.when(l)) ExpectColumn(record, column, l);
        }
    }
}

// Market Value's header: both dates' day numbers and the portfolio's name; then its records.
void CheckMarketValue(const std::string& text, const Portfolio& p, const Figures& f) {
    const auto lines = CsvLines(text);
    if (!lines.empty()) {
        SCOPED_TRACE("Market Value header");
        ASSERT_EQ(lines[0].size(), 3u);
        EXPECT_EQ(lines[0][0], std::to_string(SpreadsheetDay(p.date)));
        EXPECT_EQ(lines[0][1], std::to_string(SpreadsheetDay(p.appraisal_date)));
        EXPECT_EQ(lines[0][2], p.name);
    }
    CheckRecords(text, kMarketValue, f);
}

// ---- the portfolios -------------------------------------------------------------------------

struct Case {
    const char* name;
    const char* xml;
    std::vector<ReportType> types;
    int kind;
    bool irs;
    // Lots of several rows (alternate actions): the checks of the text exports and the XML
    // report read one row per lot, so only the printed report and the workbooks are read.
    bool several_rows = false;
};

constexpr char kLarge[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<kdr version=\"1.18\" application=\"Tolvane/9.2.0\">\r\n"
    " <portfolio name=\"M\xC3\xBCller Soci\xC3\xA9t\xC3\xA9\" date=\"20240315\" kind=\"training\""
    " account=\"A-1\">\r\n"
    "  <lot number=\"1\" symbol=\"IBM\" description=\"Large holding\">"
    "<inventory shares=\"2500000\" /></lot>\r\n"
    "  <lot number=\"2\" symbol=\"ACME\" description=\"Large manual value\"><inventory shares=\"1\""
    " manual=\"true\" value=\"12345678901.23\" pervalue=\"Per Share\" peraccrual=\"Per Share\" />"
    "</lot>\r\n"
    "  <lot number=\"3\" symbol=\"WIDG\" description=\"Negative override\"><inventory shares=\"10\""
    " manual=\"true\" value=\"-250.5\" accrual=\"-3.25\" pervalue=\"Per Share\""
    " peraccrual=\"Per Share\" /></lot>\r\n"
    "  <lot number=\"4\" symbol=\"CED\" description=\"Adjustment dividend\">"
    "<inventory shares=\"100\" /></lot>\r\n"
    "  <lot number=\"5\" symbol=\"0263494\" description=\"Foreign\">"
    "<inventory shares=\"300\" /></lot>\r\n"
    "  <lot number=\"6\" symbol=\"459200AB7\" description=\"Bond\">"
    "<inventory shares=\"10000\" /></lot>\r\n"
    "  <lot number=\"7\" symbol=\"362020A82\" description=\"Pool\">"
    "<inventory shares=\"25000\" /></lot>\r\n"
    "  <lot number=\"8\" symbol=\"QMK0001\" description=\"Soci\xC3\xA9t\xC3\xA9\"><inventory"
    " shares=\"5\" manual=\"true\" value=\"100\" pervalue=\"Per Share\" peraccrual=\"Per Share\" />"
    "</lot>\r\n"
    "  <security symbol=\"QMK0001\" type=\"Text\" name=\"Soci\xC3\xA9t\xC3\xA9 "
    "G\xC3\xA9n\xC3\xA9rale"
    " &quot;A&quot;, B\">\r\n"
    "   <data date=\"20240315\" currency=\"USD\" country=\"US\" />\r\n"
    "  </security>\r\n"
    " </portfolio>\r\n"
    "</kdr>\r\n";

constexpr char kGift[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<kdr version=\"1.18\" application=\"Brismel/9.2.0\">\r\n"
    " <portfolio name=\"Gift\" date=\"20240315\" kind=\"training\">\r\n"
    "  <lot number=\"1\" symbol=\"CED\"><inventory shares=\"100\" /></lot>\r\n"
    "  <lot number=\"2\" symbol=\"MSFT\"><inventory shares=\"60\" /></lot>\r\n"
    " </portfolio>\r\n"
    "</kdr>\r\n";

constexpr char kCost[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<kdr version=\"1.18\" application=\"Quorrin/9.2.0\">\r\n"
    " <portfolio name=\"Cost\" kind=\"training\">\r\n"
    "  <lot number=\"1\" symbol=\"IBM\"><inventory shares=\"100\" />\r\n"
    "   <application name=\"Quorrin\"><date>20200301</date></application>\r\n"
    "  </lot>\r\n"
    "  <lot number=\"2\" symbol=\"MSFT\"><inventory shares=\"60\" />\r\n"
    "   <application name=\"Quorrin\"><date>20210715</date></application>\r\n"
    "  </lot>\r\n"
    " </portfolio>\r\n"
    "</kdr>\r\n";

// Lots with a price or discount accrual (a T-bill, a savings bond EE, a CD), a pool and a lot
// above $100,000,000.
constexpr char kAccruals[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<kdr version=\"1.18\" application=\"Tolvane/9.2.0\">\r\n"
    " <portfolio name=\"Accruals\" date=\"20240315\" kind=\"training\">\r\n"
    "  <lot number=\"1\" symbol=\"912796A74\" acquirecost=\"97.5\" description=\"T-bill\">"
    "<inventory shares=\"250000\" /></lot>\r\n"
    "  <lot number=\"2\" symbol=\"912796C56\" acquirecost=\"48.25\" description=\"Savings bond\">"
    "<inventory shares=\"10000\" /></lot>\r\n"
    "  <lot number=\"3\" symbol=\"912796G03\" acquirecost=\"99.125\" description=\"CD\">"
    "<inventory shares=\"50000\" /></lot>\r\n"
    "  <lot number=\"4\" symbol=\"362020A82\" description=\"Pool\">"
    "<inventory shares=\"999999999\" /></lot>\r\n"
    "  <lot number=\"5\" symbol=\"IBM\" description=\"Above $100,000,000\">"
    "<inventory shares=\"2000000\" /></lot>\r\n"
    " </portfolio>\r\n"
    "</kdr>\r\n";

// Alternate inventories: lot 1 held at its own shares with a Sold action (its income row,
// without an accrual, is left out), lot 2 of 1,000,000,000 shares with an action, lot 3 above
// $100,000,000; comparisons with two-digit cents.
constexpr char kAlternate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<kdr version=\"1.18\" application=\"Tolvane/9.2.0\">\r\n"
    " <portfolio name=\"Alternate\" date=\"20240315\" kind=\"training\">\r\n"
    "  <lot number=\"1\" symbol=\"MSFT\"><inventory shares=\"100\" />"
    "<inventory name=\"Alternate Date\" shares=\"100\"><action name=\"Sold\" symbol=\"MSFT\""
    " shares=\"-40\" date=\"20240601\" /></inventory>"
    "<irs value=\"41234.56\" accrual=\"112.49\" /></lot>\r\n"
    "  <lot number=\"2\" symbol=\"GE\"><inventory shares=\"1000000000\" />"
    "<inventory name=\"Alternate Date\"><action name=\"Sold\" symbol=\"GE\""
    " shares=\"-1000\" date=\"20240701\" /></inventory>"
    "<irs value=\"98765432.10\" accrual=\"0.01\" /></lot>\r\n"
    "  <lot number=\"3\" symbol=\"IBM\"><inventory shares=\"2000000\" />"
    "<irs value=\"412345678.9\" accrual=\"-12.34\" /></lot>\r\n"
    "  <lot number=\"4\" symbol=\"CED\"><inventory shares=\"100\" /></lot>\r\n"
    " </portfolio>\r\n"
    "</kdr>\r\n";

// Holdings of 1,000,000,000 shares at the appraisal date: closes above 100 and incomes above a
// billion.
constexpr char kAppraisalLarge[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<kdr version=\"1.18\" application=\"Tolvane/9.2.0\">\r\n"
    " <portfolio name=\"Appraisal\" date=\"20240315\" kind=\"training\">\r\n"
    "  <lot number=\"1\" symbol=\"IBM\"><inventory shares=\"1000000000\" /></lot>\r\n"
    "  <lot number=\"2\" symbol=\"MSFT\"><inventory shares=\"1000000000\" /></lot>\r\n"
    "  <lot number=\"3\" symbol=\"CED\"><inventory shares=\"1000000000\" /></lot>\r\n"
    "  <lot number=\"4\" symbol=\"XOM\"><inventory shares=\"1000000000\" /></lot>\r\n"
    "  <lot number=\"5\" symbol=\"GE\"><inventory shares=\"1000000000\" /></lot>\r\n"
    "  <lot number=\"6\" symbol=\"KO\"><inventory shares=\"1000000000\" /></lot>\r\n"
    " </portfolio>\r\n"
    "</kdr>\r\n";

const char* const kDrivers[] = {
    "136 Columns, Portrait",
    "136 Columns, Landscape",
    "80 Columns, Portrait",
    "136 Columns, Portrait (CUSIP)",
    "136 Columns, Landscape (CUSIP)",
    "136 Columns, Portrait (Simple)",
    "136 Columns, Landscape (Simple)",
};

class OutputsReadBack : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        const char* product = c.kind == kApplGift    ? "Brismel"
                              : c.kind == kApplBasis ? "Quorrin"
                                                     : "Tolvane";
        ASSERT_EQ(Appl_SetIdentity(static_cast<ApplKind>(c.kind), product, product, "9.2.0", "9.2",
                                   "", nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(c.kind);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, product, "9.2.0"), kStatusOk);
        ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kAll), kStatusOk);
        ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", "training"), 1);
        ASSERT_EQ(Setting_SetString("Input", "IRS", c.irs ? "TRUE" : "FALSE"), 1);
        ASSERT_EQ(Setting_SetString("Report", "Include Filename", "TRUE"), 1);
        ASSERT_EQ(Setting_SetString("Export.Merrill Lynch", "Require Account", "FALSE"), 1);
        Train_ClearQueue();
        dir_ = qmk_test::MakeTempDir("readback");
        const std::string path = dir_ + "/M\xC3\xBCller \xC3\xA9.qmk";
        if (c.xml == nullptr) {
            qmk_test::WriteFile(path, qmk_test::ReadFile(QMK_TRAINING_SAMPLE));
        } else {
            qmk_test::WriteFile(path, c.xml);
        }
        Portfolio* p = nullptr;
        ASSERT_EQ(Port_Create(&p), kStatusOk);
        port_.reset(p);
        ASSERT_EQ(Port_Read(p, path.c_str()), kStatusOk) << Status_GetText(kStatusAppError);
        if (c.kind == kApplBasis) p->date_mode = kDateModePricing;
        if (std::string(c.name).rfind("appraisal", 0) == 0) {
            const DateParts appraised{9, 16, 2024};
            p->appraisal_date = Date_FromParts(&appraised);
        }
        if (c.irs) {
            // Comparisons on lots of their own: each lot carries its own.
            for (PortLot* lot : List_Items<PortLot>(p->lots)) {
                if (lot->irs_value[0] || lot->irs_accrual[0]) continue;  // the file's own
                if (lot->number == 1 || lot->number == 4) {
                    std::snprintf(lot->irs_value, sizeof lot->irs_value, "%d", 1000 * lot->number);
                    std::snprintf(lot->irs_accrual, sizeof lot->irs_accrual, "%d.5", lot->number);
                }
            }
        }
    }
    void TearDown() override {
        port_.reset();
        Train_ClearQueue();
        (void)Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                               nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
        Setting_FreeAll();
    }

    void Evaluate(ReportType type) {
        QueryJob job{};
        const int kind = GetParam().kind;
        const StatusCode prepared =
            kind == kApplGift    ? Report_PrepareGift(&job, type, 0, 0, port_.get(), 1)
            : kind == kApplBasis ? Report_PrepareCost(&job, type, 0, 0, port_.get(), 1)
                                 : Report_Prepare(&job, type, 0, 0, port_.get(), 1);
        ASSERT_EQ(prepared, kStatusOk) << Status_GetText(kStatusAppError);
        const StatusCode run = Query_Run(&job, nullptr);
        EXPECT_EQ(Query_FreeJob(&job), kStatusOk);
        ASSERT_EQ(run, kStatusOk) << Status_GetText(kStatusAppError);
    }

    std::string Printed(ReportType type, const char* driver) {
        EXPECT_EQ(Setting_SetString("Report", "Print Driver", driver), 1);
        QueryJob job{};
        job.report_type = static_cast<std::uint32_t>(type);
        job.portfolio = port_.get();
        EXPECT_EQ(Report_GetDates(&job.date1, &job.date2, type, port_.get()), kStatusOk);
        List* pages = nullptr;
        const StatusCode built = Report_Generate(&pages, &job);
        std::string text;
        if (built == kStatusOk) (void)Report_WriteText(pages, &text, 0);
        Report_FreePages(&pages);
        EXPECT_EQ(built, kStatusOk) << Status_GetText(kStatusAppError);
        return text;
    }

    std::string Export(int export_type, ReportType type, const char* extension) {
        const std::string path = dir_ + "/out-" + std::to_string(export_type) + "." + extension;
        char skipped[1024] = "";
        const StatusCode written = Export_WriteFile(path.c_str(), port_.get(), export_type, type,
                                                    "B", "test", skipped, sizeof skipped);
        skipped_ = skipped;
        EXPECT_EQ(written, kStatusOk) << export_type << ": " << Status_GetText(kStatusAppError);
        return written == kStatusOk ? path : std::string();
    }

    qmk_test::ScopedClock clock_{kToday};
    PortfolioPtr port_;
    std::string dir_;
    std::string skipped_;  // the last export's skipped-lot text
};

TEST_P(OutputsReadBack, EveryOutputAgreesWithTheLotValues) {
    const Case& c = GetParam();
    for (ReportType type : c.types) {
        SCOPED_TRACE("report type " + std::to_string(type));
        Evaluate(type);
        if (HasFatalFailure()) return;
        const Figures f = EngineFigures(port_.get(), type, false);
        const Figures converted = EngineFigures(port_.get(), type, true);
        ASSERT_FALSE(f.lots.empty());

        // The printed report: every layout for the estate program, the program's own else.
        const bool comparison = c.irs && ShowsComparison(type);
        if (c.kind == kApplEstate) {
            for (const char* driver : kDrivers) {
                CheckPrinted(Printed(type, driver), f, driver, comparison);
            }
            // Every text of the pages in the code page, the file's name too.
            EXPECT_NE(Printed(type, kLayoutBaseName).find("File ID: M\xFCller \xE9"),
                      std::string::npos);
        } else {
            CheckPrinted(Printed(type, kLayoutBaseName), f, kLayoutBaseName);
        }

        const std::string whose = c.kind == kApplEstate ? "Estate of: " : "Portfolio of: ";
        const std::string estate_line = whose + Text_AnsiToUtf8(port_->name);
        for (const bool full : {true, false}) {
            const std::string path = Export(full ? 4 : 5, type, "xlsx");
            Sheet sheet;
            ASSERT_TRUE(ReadWorkbook(path, &sheet)) << path;
            CheckWorkbook(sheet, f, type, full, estate_line, comparison);
            bool file_id = false;
            for (const auto& [ref, cell] : sheet.cells) {
                file_id = file_id || cell.text == "File ID: M\xC3\xBCller \xC3\xA9";
            }
            EXPECT_TRUE(file_id) << "the file's name as it is";
        }

        if (c.several_rows) continue;
        for (const int xml : {18, 19}) {
            const std::string path = Export(xml, type, "xml");
            CheckXml(qmk_test::ReadFile(path), xml == 18 ? converted : f, c.irs, xml == 18);
        }

        CheckCsv(qmk_test::ReadFile(Export(3, type, "csv")), converted);
        const std::string trustware = qmk_test::ReadFile(Export(17, type, "dat"));
        CheckTrustware(trustware, skipped_, converted);
        if (type == kReportDeath || type == kReportAlternate) {
            const std::string gems = qmk_test::ReadFile(Export(8, type, "out"));
            CheckGems(gems, skipped_, converted);
            CheckRecords(qmk_test::ReadFile(Export(15, type, "prn")), kProbate, converted);
            CheckRecords(qmk_test::ReadFile(Export(6, type, "fao")), kFaster, converted);
        }
        if (type == kReportAppraisal) {
            CheckMarketValue(qmk_test::ReadFile(Export(9, type, "txt")), *port_, converted);
            CheckRecords(qmk_test::ReadFile(Export(13, type, "csv")), kPnc, converted);
            CheckTedec(qmk_test::ReadFile(Export(16, type, "rsp")), *port_, converted);
        }
        if (type == kReportDeath) {
            CheckRecords(qmk_test::ReadFile(Export(1, type, "txt")), kCusipShares, converted);
            CheckRecords(qmk_test::ReadFile(Export(10, type, "csv")), kMerrill, converted);
            CheckRecords(qmk_test::ReadFile(Export(11, type, "out")), kNcas, converted);
        }
    }
}

// The Alternate Date's income row (a lot whose alternate inventory has its own shares: the
// accruals as of the date of death, the row's NA flag cleared) shows no "NA" text for its zero
// price in the workbook, as the printed report shows none.
TEST_P(OutputsReadBack, IncomeRowOfTheAlternateDateShowsNoNa) {
    if (std::string(GetParam().name) != "sample") GTEST_SKIP() << "the Training sample's case";
    PortLot* lot = nullptr;
    ASSERT_EQ(Port_FindLot(port_.get(), 4, &lot), kStatusOk);  // with an accrual dividend
    std::snprintf(lot->alternate.shares, sizeof lot->alternate.shares, "%s", "300");
    Evaluate(kReportAlternate);
    if (HasFatalFailure()) return;
    const std::map<int, std::vector<std::string>> printed =
        PrintedLots(Printed(kReportAlternate, kLayoutBaseName));
    ASSERT_TRUE(printed.count(4));
    for (const bool full : {true, false}) {
        Sheet sheet;
        ASSERT_TRUE(ReadWorkbook(Export(full ? 4 : 5, kReportAlternate, "xlsx"), &sheet));
        int row = 0;
        for (const auto& [ref, cell] : sheet.cells) {
            if (ref[0] == 'A' && cell.text == "4)") row = std::atoi(ref.c_str() + 1);
        }
        ASSERT_GT(row, 0);
        const Cell* accrual = sheet.At(full ? 'H' : 'F', row + (full ? 0 : 0));
        const Cell* value = sheet.At(full ? 'I' : 'G', row);
        EXPECT_TRUE(value == nullptr || value->text != "N/A") << full;
        // The income row is the one whose accruals the lot shows.
        bool accrual_seen = accrual != nullptr;
        for (int r = row; r < row + 12 && !accrual_seen; ++r) {
            accrual_seen = sheet.At(full ? 'H' : 'F', r) != nullptr;
        }
        EXPECT_TRUE(accrual_seen) << full;
    }
    EXPECT_FALSE(HasToken({printed.at(4)[0]}, "N/A")) << printed.at(4)[0];
}

// The fixtures hold what their cases are about: a close above 100 beside an income above a
// billion, price accruals and a pool, a lot above $100,000,000.
TEST_P(OutputsReadBack, FixturesHoldTheirCases) {
    const std::string name = GetParam().name;
    if (name != "appraisal_large" && name != "accruals") GTEST_SKIP() << "no case of its own";
    const ReportType type = name == "accruals" ? kReportDeath : kReportAppraisal;
    Evaluate(type);
    if (HasFatalFailure()) return;
    const Figures f = EngineFigures(port_.get(), type, false);
    bool wide = false, accrual = false, pool = false, large = false;
    for (const LotFigures& l : f.lots) {
        wide = wide || (l.close > 100 && l.income > 1e9);
        accrual = accrual || (l.price_accrual_date != 0 && l.accrual != 0);
        pool = pool || (l.sec_type == kSecTypeMortgageBacked && l.factor != 0);
        large = large || l.value > 1e8;
    }
    if (name == "appraisal_large") {
        EXPECT_TRUE(wide);
    } else {
        EXPECT_TRUE(accrual);
        EXPECT_TRUE(pool);
        EXPECT_TRUE(large);
    }
}

// A saved portfolio reproduces its own evaluation: every number the file holds (the pool's
// factor as the simulator sent it, the exchange rate of a foreign security, a price below 0.1)
// reads back as the very value, so the re-read portfolio values every lot to the same figures,
// a re-evaluation of it too, and a second save writes the same bytes.
TEST_P(OutputsReadBack, SavedPortfolioReproducesItsEvaluation) {
    if (std::string(GetParam().name) != "large") GTEST_SKIP() << "the large portfolio's case";
    // A manual price below 0.1 of more digits than the old file form kept.
    PortLot* lot = nullptr;
    ASSERT_EQ(Port_FindLot(port_.get(), 8, &lot), kStatusOk);
    lot->death.override.value = 0.0123456789012;
    Evaluate(kReportDeath);
    if (HasFatalFailure()) return;
    const Figures before = EngineFigures(port_.get(), kReportDeath, true);
    bool factor = false, rate = false;
    for (CurrRate* r : List_Items<CurrRate>(port_->rates)) rate = rate || r->rate != 0;
    for (const LotFigures& l : before.lots) factor = factor || l.factor != 0;
    ASSERT_TRUE(factor && rate) << "a pool and a foreign security priced";

    const std::string first = dir_ + "/first.qmk";
    Str_Copy(port_->path, first.c_str(), sizeof port_->path);
    ASSERT_EQ(Port_Save(port_.get()), kStatusOk) << Status_GetText(kStatusAppError);
    const std::string saved = qmk_test::ReadFile(first);
    for (const char* text : {"0.0123456789012"}) {
        EXPECT_NE(saved.find(text), std::string::npos) << text;
    }

    // A copy of its own: the evaluated portfolio holds the lock of the first.
    const std::string copy = dir_ + "/copy.qmk";
    qmk_test::WriteFile(copy, saved);
    Portfolio* raw = nullptr;
    ASSERT_EQ(Port_Create(&raw), kStatusOk);
    PortfolioPtr again(raw);
    ASSERT_EQ(Port_Read(again.get(), copy.c_str()), kStatusOk) << Status_GetText(kStatusAppError);
    const auto same = [&before](const Figures& after, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(after.lots.size(), before.lots.size());
        for (size_t i = 0; i < after.lots.size(); ++i) {
            SCOPED_TRACE("lot " + std::to_string(before.lots[i].number));
            EXPECT_EQ(after.lots[i].value, before.lots[i].value);
            EXPECT_EQ(after.lots[i].accrual, before.lots[i].accrual);
            EXPECT_EQ(after.lots[i].mean, before.lots[i].mean);
            EXPECT_EQ(after.lots[i].factor, before.lots[i].factor);
        }
        EXPECT_EQ(after.value, before.value);
        EXPECT_EQ(after.accrual, before.accrual);
    };
    same(EngineFigures(again.get(), kReportDeath, true), "read back");

    const std::string second = dir_ + "/second.qmk";
    Str_Copy(again->path, second.c_str(), sizeof again->path);
    ASSERT_EQ(Port_Save(again.get()), kStatusOk) << Status_GetText(kStatusAppError);
    EXPECT_EQ(qmk_test::ReadFile(second), saved) << "a second save writes the same bytes";

    port_ = std::move(again);
    Evaluate(kReportDeath);
    if (HasFatalFailure()) return;
    same(EngineFigures(port_.get(), kReportDeath, true), "re-evaluated");
}

INSTANTIATE_TEST_SUITE_P(
    Portfolios, OutputsReadBack,
    testing::Values(
        Case{"sample", nullptr, {kReportDeath, kReportAlternate}, kApplEstate, false},
        Case{"appraisal", nullptr, {kReportAppraisal}, kApplEstate, false},
        Case{"large", kLarge, {kReportDeath}, kApplEstate, true},
        Case{"accruals", kAccruals, {kReportDeath}, kApplEstate, false},
        Case{"alternate", kAlternate, {kReportAlternate, kReportDeath}, kApplEstate, true, true},
        Case{"appraisal_large", kAppraisalLarge, {kReportAppraisal}, kApplEstate, false},
        Case{"gift", kGift, {kReportGift}, kApplGift, false},
        Case{"cost", kCost, {kReportBasis}, kApplBasis, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
