#include "reports/export_xml.h"

#include <cstring>
#include <string>

#include "engine/calc.h"
#include "engine/maker_contact.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/numtext.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/export_file.h"
#include "reports/export_rows.h"
#include "reports/field_fill.h"
#include "reports/field_rows.h"
#include "reports/report_gate.h"
#include "reports/report_names.h"

namespace {

constexpr char kSection[] = "XML Report";
constexpr int kStatusActive = 1;  // AccrualStatus
constexpr int kStatusDefault = 2;
constexpr int kStatusArrears = 3;
constexpr int kPriceKindMarket = 2;

std::string Number(double value) {
    return Export_XmlNumber(value);
}

std::string Day(DateSerial date) {
    return Date_Format(date, kDateYyyymmdd);
}

// Element content: as an attribute value, and "]]>" (which content may not hold) broken up.
std::string Content(const char* ansi) {
    const char* text = Str_ReplaceAll(Export_XmlText(ansi).c_str(), "]]>", "]]&gt;");
    return text ? text : "";
}

// A code page 1252 text as a CDATA section.
std::string Cdata(const char* ansi) {
    const std::string utf8 = Text_AnsiToUtf8(ansi ? ansi : "");
    return Port_XmlCdata(utf8.c_str());
}

// A disclaimer setting, "{{NEWLINE}}" standing for its line breaks, as a CDATA section.
std::string DisclaimerCdata(const char* ansi) {
    const char* lines = Str_ReplaceAll(ansi ? ansi : "", "{{NEWLINE}}", "\n");
    return Cdata(lines ? lines : "");
}

// One element line being written: the indent and name, attributes, then its end.
class Element {
public:
    Element(std::string* out, int indent, const char* name) : out_(out) {
        out_->append(static_cast<size_t>(indent), ' ');
        *out_ += '<';
        *out_ += name;
    }
    // An attribute whose value is already UTF-8 and escaped.
    Element& Raw(const char* name, const std::string& value) {
        *out_ += ' ';
        *out_ += name;
        *out_ += "=\"";
        *out_ += value;
        *out_ += '"';
        return *this;
    }
    Element& Text(const char* name, const char* ansi) { return Raw(name, Export_XmlText(ansi)); }
    Element& OptText(const char* name, const char* ansi) {
        return ansi && *ansi ? Text(name, ansi) : *this;
    }
    Element& Num(const char* name, double value) { return Raw(name, Number(value)); }
    Element& OptNum(const char* name, double value) {
        return value != 0 ? Num(name, value) : *this;
    }
    Element& Date(const char* name, DateSerial date) {
        return date != 0 ? Raw(name, Day(date)) : *this;
    }
    void Open() { *out_ += ">\r\n"; }
    void Empty() { *out_ += " />\r\n"; }

private:
    std::string* out_;
};

void Line(std::string* out, int indent, const std::string& text) {
    out->append(static_cast<size_t>(indent), ' ');
    *out += text;
    *out += kExportEol;
}

struct Totals {
    double value = 0, accrual = 0, income = 0;

    void Add(const CalcContext& c) {
        value += c.value;
        accrual += c.accrual;
        income += c.income;
    }
};

void Subtotal(std::string* out, int indent, const char* name, const Totals& t) {
    Element(out, indent, name)
        .Num("value", t.value)
        .Num("accrual", t.accrual)
        .OptNum("income", t.income)
        .Num("total", t.value + t.accrual + t.income)
        .Empty();
}

bool IsAtLeast12(const char* version) {
    return Str_VersionOrder(version, "1.2") <= 0;
}

void ReportElement(std::string* out, const Portfolio& p, ReportType type, DateSerial date1,
                   DateSerial date2) {
    Element e(out, 1, "report");
    e.OptText("type", Report_GetTypeName(type));
    switch (type) {
        case kReportDeath:
        case kReportDeathClose:
            e.Date("death-date", date1);
            break;
        case kReportAlternate:
            e.Date("death-date", date1).Date("alternate-date", date2);
            break;
        case kReportDistribution:
            e.Date("asof-date", date1).Date("distribution-date", date2);
            break;
        case kReportAppraisal:
            e.Date("asof-date", date1).Date("appraisal-date", date2);
            break;
        default:
            break;
    }
    e.Date("processing-date", Date_Today());
    e.OptText("name", p.name)
        .OptText("account", p.account)
        .OptText("extra", p.extra)
        .OptText("passthrough", p.passthrough)
        .OptText("title-1", p.titles[0])
        .OptText("title-2", p.titles[1])
        .OptText("title-3", p.titles[2])
        .Open();
}

void Quote(std::string* out, const char* name, const CalcQuote& q, const char* info) {
    Element e(out, 5, name);
    e.Date("date", q.date).OptNum("low", q.low);
    if (q.kind != kPriceKindMarket) e.OptNum("high", q.high);
    e.Text("type", PriceKind_GetName(q.kind))
        .OptNum("mean", q.mean)
        .Text("mode", HiloMode_GetName(q.mode))
        .OptNum("adjustment", q.adjustment);
    if (info) e.OptText("info", info);
    e.Empty();
}

void Prices(std::string* out, const CalcContext& c) {
    if (c.last.date == 0 && c.close_date == 0) return;
    Element(out, 4, "price")
        .OptNum("value", c.price_value)
        .OptNum("accrual", c.price_accrual)
        .OptText("info", c.price_info)
        .Open();
    if (c.last.date != 0) Quote(out, "last", c.last, c.last_info);
    if (c.next.date != 0) Quote(out, "next", c.next, nullptr);
    Element mean(out, 5, "mean");
    mean.Num("mean", c.mean).OptNum("adjustment", c.mean_adjustment);
    if (c.price_accrual_date != 0) {
        mean.OptNum("accrual", c.mean_accrual).OptNum("value", c.mean - c.mean_accrual);
    }
    mean.Num("total", c.mean + c.mean_adjustment).Empty();
    if (c.close_date != 0) {
        Element(out, 5, "close")
            .Date("date", c.close_date)
            .OptNum("close", c.close_price)
            .OptText("info", c.close_info)
            .Empty();
    }
    Line(out, 4, "</price>");
}

void Dividends(std::string* out, const CalcContext& c) {
    if (c.div_adjustments.empty() && c.div_accruals.empty() && c.div_values.empty()) return;
    const int currency = c.accrual_currency;
    Element e(out, 4, "dividends");
    e.OptText("info", c.dividend_info);
    if (currency != 0) e.OptText("currency", Currency_GetIso(currency, ""));
    e.Open();
    const struct {
        const char* name;
        const std::vector<DivItem>& items;
        bool total;
    } lists[] = {
        {"adjustments", c.div_adjustments, false},
        {"accruals", c.div_accruals, true},
        {"values", c.div_values, true},
    };
    for (const auto& list : lists) {
        if (list.items.empty()) continue;
        Line(out, 5, std::string("<") + list.name + ">");
        Export_XmlDividends(out, list.items, list.total);
        Line(out, 5, std::string("</") + list.name + ">");
    }
    Line(out, 4, "</dividends>");
}

const char* StatusName(int status) {
    switch (status) {
        case kStatusActive:
            return "Active";
        case kStatusDefault:
            return "Default";
        case kStatusArrears:
            return "In Arrears";
        default:
            return "";
    }
}

void Bond(std::string* out, const CalcContext& c, DateSerial date1) {
    Element e(out, 4, "bond");
    e.Date("accrual-date", date1)
        .Date("issue-date", c.issue_date)
        .Date("maturity-date", c.maturity_date)
        .Date("call-date", c.call_date)
        .Date("last-coupon-date", c.coupon_start)
        .Date("next-coupon-date", c.next_coupon)
        .OptNum("rate", c.rate)
        .OptText("status", StatusName(c.status))
        .OptText("info", c.bond_info)
        .OptText("note", c.bond_comment);
    if (c.accrued_days != 0) e.Raw("days", std::to_string(c.accrued_days));
    e.OptNum("accrual", c.bond_accrual).Empty();
}

// The pay date of a pool period: the delay plus one day, whole months of 30 days first.
DateSerial PayDate(DateSerial end, int delay) {
    const int days = delay + 1;
    return Date_AddMonths(end, days / 30, true) + days % 30;
}

void Pool(std::string* out, const CalcContext& c, DateSerial date1, DateSerial date2) {
    Element e(out, 4, "mbs");
    e.OptText("type", MbsType_GetName(c.pool_type, ""))
        .Date("maturity-date", c.mbs_maturity)
        .OptNum("rate", c.mbs_rate);
    if (c.mbs_delay != 0 && c.mbs_delay != -1) e.Raw("delay", std::to_string(c.mbs_delay + 1));
    e.Num("factor", c.factors[0]).OptText("info", c.mbs_info).Open();
    for (int i = 0; i < 3; ++i) {
        if (c.period_start[i] == 0) continue;
        Element payment(out, 5, "payment");
        payment.Date("start-date", c.period_start[i]);
        if (i == 0) {
            payment.Date("end-date", date1).OptNum("accrual", c.mbs_accruals[0]);
        } else {
            payment.Date("end-date", c.period_end[i])
                .Date("pay-date", PayDate(c.period_end[i], c.mbs_delay))
                .OptNum("accrual", c.mbs_accruals[i])
                .OptNum("value", c.paydown_values[i]);
        }
        payment.Empty();
    }
    if (c.paydown_value != 0) {
        Element(out, 5, "payment")
            .Date("start-date", date1)
            .Date("end-date", date2)
            .Num("value", c.paydown_value)
            .Empty();
    }
    Line(out, 4, "</mbs>");
}

void Notes(std::string* out, const CalcContext& c, bool currency_notes) {
    CurrencyNotes currency;
    if (currency_notes) currency = Export_CurrencyNotes(&c);
    if (c.notes.empty() && c.split_notes.empty() && currency.value.empty() &&
        currency.accrual.empty()) {
        return;
    }
    Line(out, 4, "<notes>");
    const auto note = [out](const std::string& text) {
        if (!text.empty()) Line(out, 5, "<note>" + Content(text.c_str()) + "</note>");
    };
    note(currency.accrual);
    note(currency.value);
    for (const std::string& text : c.split_notes) note(text);
    for (const std::string& text : c.notes) note(text);
    Line(out, 4, "</notes>");
}

// One report being written: the version, the dates, the running lot and report totals.
class Report {
public:
    Report(std::string* out, Portfolio* p, ReportType type, const char* version, int convert,
           DateSerial date1, DateSerial date2)
        : out_(out),
          p_(p),
          type_(type),
          v12_(IsAtLeast12(version)),
          convert_(convert),
          date1_(date1),
          date2_(date2) {}

    StatusCode Lots() {
        ExportWalk walk{kSection, type_, date1_, date2_, false, convert_};
        const StatusCode status =
            Export_WalkRows(p_, walk, [this](const ExportRow& r) { return Row(r); });
        if (status != kStatusOk) return status;
        if (lots_ > 0) CloseLot();
        Subtotal(out_, 2, "total", report_);
        return kStatusOk;
    }

private:
    static double Comparison(double value) { return value == kCalcNoComparison ? 0 : value; }

    // The lot's own comparison, when it has one: every lot keeps its own.
    void Irs() {
        const double irs_value = Comparison(irs_value_);
        const double irs_accrual = Comparison(irs_accrual_);
        if (irs_value != 0 || irs_accrual != 0) {
            Element(out_, 3, "irs")
                .OptNum("value", irs_value)
                .OptNum("accrual", irs_accrual)
                .OptNum("value-difference", value_difference_)
                .OptNum("accrual-difference", accrual_difference_)
                .Empty();
        }
        irs_value_ = irs_accrual_ = kCalcNoComparison;
        value_difference_ = accrual_difference_ = 0;
    }

    void CloseLot() {
        Irs();
        Subtotal(out_, 3, "subtotal", lot_);
        Line(out_, 2, "</lot>");
    }

    StatusCode Row(const ExportRow& r) {
        const CalcContext& c = r.c;
        if (r.starts_lot) {
            if (lots_ > 0) CloseLot();
            ++lots_;
            lot_ = Totals{};
            Element(out_, 2, "lot")
                .OptNum("number", r.number)
                .OptNum("purchase-price", c.cost)
                .OptText("description", c.lot_description)
                .Open();
        }
        if (c.comparison_value != kCalcNoComparison || c.comparison_accrual != kCalcNoComparison) {
            irs_value_ = c.comparison_value;
            irs_accrual_ = c.comparison_accrual;
            value_difference_ = c.value_difference;
            accrual_difference_ = c.accrual_difference;
        }
        // The row that closes a lot with actions carries only the comparison: it is no
        // inventory of its own.
        if (r.row.sub_index == kFieldRowComparison) return kStatusOk;
        Inventory(c);
        Prices(out_, c);
        if (c.generic_value != 0)
            Element(out_, 4, "generic-value").Num("value", c.generic_value).Empty();
        if (c.fund_accrual != 0) {
            Element(out_, 4, "generic-accrual")
                .Num("accrual", c.fund_accrual)
                .OptText("info", c.accrual_text)
                .Empty();
        }
        Dividends(out_, c);
        if (Export_IsBond(c.sec_type)) {
            Bond(out_, c, date1_);
        } else if (c.sec_type == kSecTypeMortgageBacked && c.pool_type != kMbsTypeNone) {
            Pool(out_, c, date1_, date2_);
        } else if (c.sec_type == kSecTypeUnitTrust) {
            Element(out_, 4, "uit").Num("adjustment", c.uit_value).Empty();
        }
        Notes(out_, c, convert_ == 0);
        Totals row;
        row.Add(c);
        Subtotal(out_, 4, "subtotal", row);
        lot_.Add(c);
        report_.Add(c);
        Line(out_, 3, "</inventory>");
        return kStatusOk;
    }

    void Inventory(const CalcContext& c) {
        Element e(out_, 3, "inventory");
        e.OptText("type", c.sec_type == kSecTypeUserBasis ? "User-Defined"
                                                          : SecType_GetName(c.sec_type, ""));
        e.Text("identifier", c.cusip);
        if (v12_) e.Text("identifier-type", Ident_GetKind(c.cusip));
        if (std::strcmp(c.cusip, c.identifier) != 0) {
            e.Text("identifier-original", c.identifier);
            if (v12_) e.Text("identifier-original-type", Ident_GetKind(c.identifier));
        }
        e.OptNum("shares", c.shares)
            .OptText("name", c.name)
            .OptText("source", c.source)
            .OptText("country", Country_GetIso(c.country, ""))
            .OptNum("income", c.income)
            .OptText("description-1", c.descriptions[0])
            .OptText("description-2", c.descriptions[1])
            .OptText("description-3", c.descriptions[2])
            .OptText("description", c.inventory_description)
            .OptText("action", c.action_description)
            .Date("acquisition-date", c.acquisition_date)
            .Date("accrual-date", c.accrual_date)
            .Date("value-date", c.valuation_date)
            .Open();
    }

    std::string* out_;
    Portfolio* p_;
    ReportType type_;
    bool v12_;
    int convert_;
    DateSerial date1_, date2_;
    int lots_ = 0;
    Totals lot_, report_;
    double irs_value_ = kCalcNoComparison;  // the lot's comparison
    double irs_accrual_ = kCalcNoComparison;
    double value_difference_ = 0;
    double accrual_difference_ = 0;
};

void OutputElement(std::string* out, const char* version) {
    const std::string application = std::string(Appl_GetShortName()) + "/" + Appl_GetVersion(0);
    Element(out, 0, "output")
        .Text("version", version)
        .Text("application", application.c_str())
        .Text("company", kMakerCompany)
        .Text("company-nickname", "")
        .Text("address", kMakerAddress)
        .Text("phone", kMakerPhone)
        .Text("site", kMakerWebAddress)
        .Text("href", kMakerWebAddress)
        .Text("mail", kMakerMail)
        .Text("mail-support", "")
        .Open();
}

void Disclaimers(std::string* out) {
    const struct {
        const char* key;
        const char* element;
    } parts[] = {
        {"Disclaim.Head", "header"},
        {"Disclaim.Bottom", "bottom"},
        {"Disclaim.Foot", "footer"},
    };
    std::string lines;
    for (const auto& part : parts) {
        const char* text = Setting_GetString("Report", part.key);
        if (!text || !*text) continue;
        Line(&lines, 2,
             std::string("<") + part.element + ">" + DisclaimerCdata(text) + "</" + part.element +
                 ">");
    }
    if (lines.empty()) return;
    Line(out, 1, "<disclaimers>");
    *out += lines;
    Line(out, 1, "</disclaimers>");
}

}  // namespace

StatusCode Export_WriteXmlReport(std::string* out, Portfolio* p, ReportType type,
                                 const char* version, int convert) {
    if (!out || !p) return kStatusBadArgument;
    if (!version) version = "1.0";
    if (std::strcmp(version, "1.0") != 0 && std::strcmp(version, "1.1") != 0 &&
        std::strcmp(version, "1.2") != 0) {
        Status_SetMessage("Unknown report version: %s", version);
        return kStatusAppError;
    }
    if (type < kReportDeath || type > kReportDeathClose) return kStatusBadArgument;
    DateSerial date1 = 0;
    DateSerial date2 = 0;
    const StatusCode dates = Report_GetDates(&date1, &date2, type, p);
    if (dates < 0) return dates;
    std::string text;
    Line(&text, 0, R"(<?xml version="1.0" encoding="utf-8" ?>)");
    OutputElement(&text, version);
    ReportElement(&text, *p, type, date1, date2);
    if (p->note[0]) Line(&text, 2, "<note>" + Cdata(p->note) + "</note>");
    Report report(&text, p, type, version, convert, date1, date2);
    const StatusCode status = report.Lots();
    if (status != kStatusOk) return status;
    Line(&text, 1, "</report>");
    Disclaimers(&text);
    Line(&text, 0, "</output>");
    *out += text;
    return kStatusOk;
}
