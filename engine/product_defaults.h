// Built-in default settings of the valuation programs, installed into the main settings layer
// (never saved) every time the layers are built, after the framework's defaults.
//
// One installer serves every product: the product code picks "Report"/"Name Text" ("Estate of"
// for 0, else "Portfolio of") and "Report"/"Title Default.0" ("Estate Valuation", "Basis
// Valuation", "Gift Valuation" for 0, 1, 3; empty for any other code). The gift and cost-basis
// programs take "Excel (XLSX)" as the default export type, and the cost-basis program installs
// only the three basic report layouts. The footer notice names the running program's short name
// and second version text (Appl_GetShortName, Appl_GetVersion(1)).
#pragma once

#include <optional>
#include <string>

#include "engine/report_layouts.h"
#include "foundation/status.h"

// The choices that differ between the programs' installers.
struct DefaultsFlavor {
    int code;                 // product code: 0 estate, 1 cost basis, 2 capital changes, 3 gift
    const char* export_type;  // default of "Export"/"Type"
    LayoutSet layouts;        // which report layouts are installed
};

// The installer choices of the program of a product code: 0 estate (every layout,
// "Cusip/Shares"), 1 cost basis (basic layouts, "Excel (XLSX)"), 3 gift (every layout,
// "Excel (XLSX)"); any other code but 2 takes the estate choices with that code. Null for 2: the
// capital-changes program installs none of these defaults.
std::optional<DefaultsFlavor> Defaults_ProgramFlavor(int code);

// Installs every default of the flavor; short_name and version fill the footer notice (null
// counts as empty). kStatusOk, or kStatusNoMemory when the layers are missing or a default could
// not be stored (the defaults installed so far stay).
StatusCode Defaults_InstallFlavor(const DefaultsFlavor& flavor, const char* short_name,
                                  const char* version);

// The footer notice "Report"/"Disclaim.Foot" for a program's short name and second version text.
std::string Defaults_FooterNotice(const char* short_name, const char* version);

// Every entry of the main layer, saved or not, as INI text ("[Section]", "key=value", CR LF
// line ends) in layer order; empty before Setting_Create.
std::string Defaults_DumpMainLayer();
