// Shared by the lot dialog's tests: the controls of the sheet's active page, the tab widget and
// a text of everything a lot holds (for deep comparisons).
#pragma once

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/sheets.h"
#include "valuation/lot_sheet.h"

#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>
#include <string>

namespace lot_dialog_helpers {

inline plat::test::Probe PageItem(const CTvLot& dlg, int id) {
    plat::PropertyPage* page = dlg.Sheet() ? dlg.Sheet()->GetActivePage() : nullptr;
    return plat::test::Probe(page ? page->Window().Item(id).widget() : nullptr);
}

inline QTreeWidget* PageList(const CTvLot& dlg) {
    return qobject_cast<QTreeWidget*>(PageItem(dlg, 5405).widget());
}

inline QTabWidget* Tabs(const CTvLot& dlg) {
    return dlg.Sheet() ? dlg.Sheet()->TabControl() : nullptr;
}

// The row texts of the active page: "mark|Action|Identifier|Shares|Date" per row.
inline std::vector<std::string> Rows(const CTvLot& dlg) {
    std::vector<std::string> rows;
    QTreeWidget* tree = PageList(dlg);
    if (!tree) return rows;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = tree->topLevelItem(r);
        std::string row = item->icon(0).isNull() ? "-" : "!";
        for (int c = 1; c < tree->columnCount(); ++c) row += "|" + item->text(c).toStdString();
        rows.push_back(row);
    }
    return rows;
}

// Enabled states of Add, Delete, Up and Down as four digits.
inline std::string Buttons(const CTvLot& dlg) {
    std::string out;
    for (int id : {5406, 5407, 30208, 30209}) out += PageItem(dlg, id).isEnabled() ? "1" : "0";
    return out;
}

inline std::string Override(const PortOverride& o) {
    char text[160];
    std::snprintf(text, sizeof text, "%g/%g/%d/%d/%d/%d", o.value, o.accrual, o.manual,
                  o.value_basis, o.accrual_basis, o.currency);
    return text;
}

inline std::string Inventory(const LotInventory& inv) {
    std::string out =
        std::string(inv.shares) + "," + inv.description + "," + Override(inv.override);
    for (const PortAction* a : List_Items<const PortAction>(inv.actions)) {
        out += "\n    action " + std::to_string(a->kind) + "," + a->identifier + "," + a->shares +
               "," + std::to_string(a->acquisition_date) + "," + a->description + "," + a->other +
               "," + std::to_string(a->date) + "," + Override(a->override);
    }
    return out;
}

// Every field of every lot, in list order, with the lot's address (to see it was kept).
inline std::string Dump(const Portfolio* p, bool with_addresses = false) {
    std::string out;
    for (const PortLot* l : List_Items<const PortLot>(p->lots)) {
        char head[200];
        std::snprintf(head, sizeof head, "lot %d %p %d %g %d %d ", l->number,
                      with_addresses ? static_cast<const void*>(l) : nullptr, l->extraction,
                      l->cost, l->acquisition_date, l->legacy_code);
        out += head + std::string(l->identifier) + "," + l->description + "," + l->gift_basis +
               "," + l->irs_value + "," + l->irs_accrual + "," + l->name + "," +
               std::to_string(l->lookup_state) + "," + std::to_string(l->basis_date) + "\n";
        out += "  death " + Inventory(l->death) + "\n";
        out += "  alternate " + Inventory(l->alternate) + "\n";
        out += "  distribution " + Inventory(l->distribution) + "\n";
        out += "  appraisal " + Inventory(l->appraisal) + "\n";
    }
    return out;
}

}  // namespace lot_dialog_helpers
