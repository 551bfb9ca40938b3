// The form view the estate-valuation program's template makes, and what the application asks
// of the view: its Options sheet and the holdings print of the "-p" and "-pt" switches.
#pragma once

#include "foundation/status.h"

#include <memory>

namespace plat {
class View;
}
class CTvDoc;

// A new form view for the document template.
std::unique_ptr<plat::View> TvView_Create();

// The Options sheet of the document's first view (nothing without a document).
void TvView_ShowOptions(CTvDoc* doc);

// Prints the document's holdings without preview to the printer named (null: the default
// printer); the print's status.
[[nodiscard]] StatusCode TvView_PrintHoldings(CTvDoc* doc, const char* printer);
