// The Options sheet of the valuation programs: its pages in order, then what the form view
// must do about a lowered lot limit and the news when "Send User" was just turned on.
#pragma once

#include <functional>
#include <memory>

class QWidget;
struct Portfolio;
class ValuationFormOps;
class COptStandard;
class COptCalc;
class COptExport;
class COptReport;
class COptBilling;

// The pages a program varies (its own classes of them); the others are the same in every
// program.
struct TvOptionPages {
    std::unique_ptr<COptStandard> standard;
    std::unique_ptr<COptCalc> calc;
    std::unique_ptr<COptExport> export_page;
    std::unique_ptr<COptReport> report;
    std::unique_ptr<COptBilling> billing;
    TvOptionPages();
    TvOptionPages(TvOptionPages&&) noexcept;
    ~TvOptionPages();
};

// The pages of the classes given (each derived from the page the sheet holds in its place).
template <class Standard, class Calc, class Export, class Report, class Billing>
TvOptionPages TvOptions_MakePages() {
    TvOptionPages pages;
    pages.standard = std::make_unique<Standard>();
    pages.calc = std::make_unique<Calc>();
    pages.export_page = std::make_unique<Export>();
    pages.report = std::make_unique<Report>();
    pages.billing = std::make_unique<Billing>();
    return pages;
}

// The estate program's pages.
TvOptionPages TvOptions_EstatePages();

// Runs the sheet "Options" owned by owner with the look-up of form paused; the running valuation
// application (CTvApp::CreateOptionPages) gives the pages it varies, the estate pages without one.
// When the lot limit was lowered below a lot's number, asks first (yes writes the old limit back);
// then removes every lot above the limit in force and calls relayout with it (grid rows, note
// captions, columns, layout). When Privacy/"Send User" went on, fetches the news without waiting
// and refreshes the main frame's Message Center and upgrade buttons. with_support adds the Support
// page (Ctrl held as the command started), whose clear actions work on portfolio and on the lot
// of the grid's current row (from 0).
void TvOptions_Show(QWidget* owner, ValuationFormOps& form, Portfolio* portfolio,
                    const std::function<void(int maximum)>& relayout, bool with_support = false,
                    int current_row = 0);
