// qmkdev show FILE: a portfolio read from an XML or legacy file as a stable dump.
// qmkdev save IN OUT: reads a portfolio and writes it as an XML file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/lots.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/numtext.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "tools/qmkdev/command.h"

namespace {

// A code page 1252 text as one UTF-8 column; tabs and line ends shown as \t, \r, \n.
std::string Col(const char* text) {
    std::string out;
    // A null text is treated as empty, so both show as an empty column.
    for (const char* c = Text_AnsiToUtf8(text ? text : ""); *c; ++c) {
        switch (*c) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            // The backslash is doubled so that the escapes stay unambiguous: a tab shows as \t,
            // while a backslash followed by the letter t shows as \\t.
            case '\\':
                out += "\\\\";
                break;
            default:
                out += *c;
        }
    }
    return out;
}

// The dump's floating-point columns go through this one function, so that equal values give equal
// text wherever they appear. A change here alters every dump that is kept for comparison.
std::string N(double value) {
    return Num_ToShortText(15, value);
}

// Gives six columns with no tab at either end. Callers put them last on their line, after a tab of
// their own.
std::string Override(const PortOverride& o) {
    return std::to_string(o.manual) + "\t" + N(o.value) + "\t" + N(o.accrual) + "\t" +
           std::to_string(o.value_basis) + "\t" + std::to_string(o.accrual_basis) + "\t" +
           std::to_string(o.currency);
}

// Leading blanks show the nesting: one for the inventory, which belongs to the lot line above, and
// two for each of its actions.
void PrintInventory(const char* name, const LotInventory& inv) {
    std::printf(" inventory\t%s\t%s\t%s\t%s\n", name, Col(inv.shares).c_str(),
                Col(inv.description).c_str(), Override(inv.override).c_str());
    for (const PortAction* a : List_Items<const PortAction>(inv.actions)) {
        std::printf("  action\t%d\t%s\t%s\t%s\t%d\t%s\t%d\t%s\n", a->kind,
                    Col(a->identifier).c_str(), Col(a->shares).c_str(), Col(a->description).c_str(),
                    a->acquisition_date, Col(a->other).c_str(), a->date,
                    Override(a->override).c_str());
    }
}

void PrintQuote(const char* name, const QsipQuote& q) {
    std::printf(" %s\t%d\t%s\t%s\t%d\t%d\t%s\n", name, q.date, N(q.low).c_str(), N(q.high).c_str(),
                q.kind, q.mode, N(q.split_factor).c_str());
}

// Prints one "security" line and then lines indented by one blank that belong to it. The columns
// have no names, so a reader of the dump relies on their order.
void PrintRecord(const Qsip& r) {
    std::printf("security\t%s\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", Col(r.identifier).c_str(),
                r.date, r.sec_type, Col(r.cusip).c_str(), Col(r.name).c_str(),
                Col(r.description[0]).c_str(), Col(r.description[1]).c_str(),
                Col(r.description[2]).c_str(), Col(r.source).c_str(), Col(r.note).c_str());
    std::printf(" markers");
    for (int marker : r.markers) std::printf("\t%d", marker);
    std::printf("\n");
    std::printf(" codes\t%d\t%d\t%d\t%s\n", r.country, r.currency, r.div_currency,
                N(r.income).c_str());
    std::printf(" bond\t%d\t%d\t%d\t%d\t%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\n", r.issue_date,
                r.maturity_date, r.call_date, r.first_coupon_date, r.prev_coupon_date,
                N(r.rate).c_str(), r.frequency, r.status, r.pool_type, r.delay, r.accrual_type,
                r.put_option);
    std::printf(" factors\t%s\t%s\t%s\n", N(r.factors[0]).c_str(), N(r.factors[1]).c_str(),
                N(r.factors[2]).c_str());
    std::printf(" price\t%d\n", r.price.currency);
    PrintQuote("last", r.price.last);
    PrintQuote("next", r.price.next);
    std::printf(" close\t%d\t%s\t%s\t%d\n", r.close.date, N(r.close.price).c_str(),
                N(r.close.split_factor).c_str(), r.close.currency);
    // Every slot is printed, even one that was never filled, so each security has the same number
    // of dividend lines. The slot number comes first, which shows when a dividend sits in another
    // slot.
    for (int i = 0; i < kQsipDividendSlots; ++i) {
        const QsipDividend& d = r.dividends[i];
        std::printf(" dividend\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%d\t%s\t%d\t%s\n", i, d.date,
                    d.ex_date, d.record_date, d.pay_date, d.kind, N(d.amount).c_str(),
                    N(d.principal).c_str(), d.currency, N(d.split_factor).c_str(), d.flag,
                    Col(d.note).c_str());
    }
    // The undated record's split date is not kept by the file.
    std::printf(" generic\t%s\t%s\t%s\t%s\t%d\t%s\n", N(r.generic_value).c_str(),
                N(r.generic_accrual).c_str(), Col(r.generic_accrual_text).c_str(),
                N(r.paydown).c_str(), r.date ? r.split_date : 0, N(r.split_factor).c_str());
    for (const QsipResearch* item : List_Items<const QsipResearch>(r.research)) {
        // Here a null text shows as "(none)", so it can be told from an empty one. Col alone would
        // make both an empty column.
        std::printf(" research\t%d\t%d\t%s\t%s\n", item->number, item->date,
                    item->type ? Col(item->type).c_str() : "(none)",
                    item->text ? Col(item->text).c_str() : "(none)");
    }
}

// The lots come out in list order, which Load has already sorted by number. The securities are
// sorted here instead, and the rates, history and actions keep the order they have in their lists.
void Print(Portfolio* p) {
    std::printf("portfolio\t%s\t%s\t%s\t%s\t%d\t%d\t%d\t%d\t%d\n", Col(p->name).c_str(),
                Col(p->account).c_str(), Col(p->extra).c_str(), Col(p->passthrough).c_str(),
                p->date, p->kind, p->distribution_date, p->appraisal_date, p->date_mode);
    for (int i = 0; i < kPortTitleLines; ++i)
        std::printf("title\t%d\t%s\n", i, Col(p->titles[i]).c_str());
    std::printf("note\t%s\n", Col(p->note).c_str());
    for (const PortLot* lot : List_Items<const PortLot>(p->lots)) {
        std::printf("lot\t%d\t%s\t%s\t%d\t%s\t%d\t%d\t%d\t%d\t%s\t%s\t%s\n", lot->number,
                    Col(lot->identifier).c_str(), Col(lot->description).c_str(),
                    lot->acquisition_date, N(lot->cost).c_str(), lot->extraction, lot->legacy_code,
                    lot->basis_date, lot->gift_accrual, Col(lot->gift_basis).c_str(),
                    Col(lot->irs_value).c_str(), Col(lot->irs_accrual).c_str());
        PrintInventory("death", lot->death);
        PrintInventory("alternate", lot->alternate);
        PrintInventory("distribution", lot->distribution);
        PrintInventory("appraisal", lot->appraisal);
    }
    // Key order, whatever order the reader appended them in.
    std::vector<const Qsip*> sorted = List_Items<const Qsip>(p->securities);
    // Only the vector of pointers is sorted, so the portfolio's own list keeps its order. The
    // stable sort leaves records with equal keys in list order, which keeps the dump the same from
    // run to run.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Qsip* a, const Qsip* b) {
        // The key of b is copied into a string before the key of a is made, so the comparison
        // holds even if both calls hand back the same buffer. strcmp compares plain bytes, so the
        // order does not depend on the locale.
        const std::string key_b = Qsip_MakeKey(b->identifier, b->date);
        return std::strcmp(Qsip_MakeKey(a->identifier, a->date), key_b.c_str()) < 0;
    });
    for (const Qsip* r : sorted) PrintRecord(*r);
    for (const CurrRate* rate : List_Items<const CurrRate>(p->rates)) {
        std::printf("rate\t%d\t%d\t%s\n", rate->currency, rate->date, N(rate->rate).c_str());
    }
    for (const PortHistory* h : List_Items<const PortHistory>(p->history)) {
        std::printf("history\t%d\t%d\t%d\t%d\n", h->type, h->date1, h->date2, h->run_date);
    }
}

// Options before the files: --training (the program runs in Training Mode), --extract-save.
bool Setup(QmkdevArgs* args) {
    // The settings are created first because the options below write into them. Both callers run
    // this before Load, so the file is read with the options in force.
    Setting_Create();
    // Options are taken off the front until an argument does not begin with "--". What stays in
    // args is the file names, which the callers count. An option placed after the first file is
    // left in args and makes that count wrong, which gives the usage text.
    while (!args->empty() && args->front().rfind("--", 0) == 0) {
        if (args->front() == "--training") {
            Setting_SetString("Input", "Portfolio Kind", "training");
        } else if (args->front() == "--extract-save") {
            Setting_SetBool("Input", "Extract Save", 1);
        } else {
            return false;
        }
        args->erase(args->begin());
    }
    return true;
}

// XML first, then the legacy format, lots in number order.
StatusCode Load(const std::string& path, Portfolio* p, PortFileInfo* info = nullptr) {
    // Only kStatusBadArgument from the XML reader leads to the legacy reader; any other failure is
    // returned as it is. The legacy reader is not given info, so after a legacy file info holds no
    // root texts from it.
    StatusCode status = Port_ReadXml(path.c_str(), info, p);
    if (status == kStatusBadArgument) status = Port_ReadLegacy(p, path.c_str());
    // Sorting is done only after a successful read, and its own result does not change the status
    // returned.
    if (status == kStatusOk) (void)Port_SortByNumber(p);
    return status;
}

std::string Failure(StatusCode status) {
    return std::string(Status_GetText(status));
}

// The arguments are copied because Setup erases the options it has used. Once Port_Create has
// succeeded, each way out destroys the portfolio.
int Show(const QmkdevArgs& given) {
    QmkdevArgs args = given;
    if (!Setup(&args) || args.size() != 1) return Qmkdev_Fail("usage: show [--training] FILE");
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return Qmkdev_Fail("out of memory");
    const StatusCode status = Load(args[0], p);
    if (status != kStatusOk) {
        (void)Port_Destroy(&p);
        return Qmkdev_Fail(args[0] + ": " + Failure(status));
    }
    Print(p);
    (void)Port_Destroy(&p);
    // printf may only fill a buffer, so a full disk or closed pipe can first show up at this
    // flush. It then gives exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Save(const QmkdevArgs& given) {
    QmkdevArgs args = given;
    if (!Setup(&args) || args.size() != 2) {
        return Qmkdev_Fail("usage: save [--training] [--extract-save] IN OUT");
    }
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return Qmkdev_Fail("out of memory");
    PortFileInfo info;
    // The input's root texts go on, so that copies of copies compare byte for byte.
    StatusCode status = Load(args[0], p, &info);
    // The file is written only after a successful read, so an input that cannot be read leaves an
    // existing OUT as it was.
    if (status == kStatusOk) status = Port_WriteXml(args[1].c_str(), info, p);
    (void)Port_Destroy(&p);
    // The portfolio is already destroyed at this point, which is why only the status and the
    // argument texts are used.
    return status == kStatusOk ? 0 : Qmkdev_Fail(args[1] + ": " + Failure(status));
}

const QmkdevRegistrar kShow("show", "  show [--training] FILE        a portfolio file as a dump\n",
                            Show);
const QmkdevRegistrar kSave(
    "save", "  save [--training] [--extract-save] IN OUT   reads a portfolio, writes it as XML\n",
    Save);

}  // namespace
