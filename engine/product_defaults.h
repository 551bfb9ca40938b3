// Built-in default settings of the valuation programs, installed into the main settings layer
// (never saved) every time the layers are built, after the framework's defaults.
//
// One installer serves every product: the product code picks "Report"/"Name Text" ("Estate of"
// for 0, else "Portfolio of") and "Report"/"Title Default.0" ("Estate Valuation", "Basis
// Valuation", "Gift Valuation" for 0, 1, 3; empty for any other code). The gift and cost-basis
// programs take "Excel (XLSX)" as the default export type, and the cost-basis program installs
// only the three basic report layouts. The product is chosen at run time from the identity's
// kind (Defaults_InstallRunning), so one library serves every program.
#pragma once

#include <optional>
#include <string>

#include "engine/builtin_layouts.h"
#include "foundation/status.h"

// The choices that differ between the programs' installers.
struct DefaultsFlavor {
    int code;                 // product code: 0 estate, 1 cost basis, 2 capital changes, 3 gift
    const char* export_type;  // default of "Export"/"Type"
    LayoutSet layouts;        // which report layouts are installed
};

// The installer choices of the program of a product code: 0 estate (every layout,
// "Cusip/Shares"), 1 cost basis (basic layouts, "Excel (XLSX)"), 3 gift (every layout,
// "Excel (XLSX)"); any other code but 2 takes the estate choices with that code. std::nullopt for
// 2: the capital-changes program installs none of these defaults.
std::optional<DefaultsFlavor> Defaults_ProgramFlavor(int code);

// Installs every default of the flavor; short_name and version fill the footer notice (null
// counts as empty). kStatusOk, or kStatusNoMemory when the layers are missing or a default could
// not be stored (the defaults installed so far stay).
[[nodiscard]] StatusCode Defaults_InstallFlavor(const DefaultsFlavor& flavor,
                                                const char* short_name, const char* version);

// The estate program's installer for a product code: every layout, export type
// "Cusip/Shares"; the footer names the running program (Appl_GetShortName, Appl_GetVersion(1)).
// Results as Defaults_InstallFlavor.
[[nodiscard]] StatusCode Defaults_Install(int code);

// The gift program's installer: as Defaults_Install with export type "Excel (XLSX)".
[[nodiscard]] StatusCode Defaults_InstallGift(int code);

// The cost-basis program's installer: as Defaults_Install with export type "Excel (XLSX)" and
// without the "(Simple)" and "(CUSIP)" layouts.
[[nodiscard]] StatusCode Defaults_InstallCost(int code);

// The estate program's defaults callback: Defaults_Install(0).
[[nodiscard]] StatusCode Defaults_InstallCallback();

// The installer of the program with that product code (Defaults_ProgramFlavor); nothing and
// kStatusOk for the capital-changes program (2).
[[nodiscard]] StatusCode Defaults_InstallForKind(int kind);

// The defaults callback every program registers with its identity: the installer of the
// running program's kind (Appl_GetKind).
[[nodiscard]] StatusCode Defaults_InstallRunning();

// The migration callback every program registers with its identity: Defaults_Migrate for the
// valuation programs, nothing and kStatusOk for the capital-changes program.
[[nodiscard]] StatusCode Defaults_MigrateRunning();

// The footer notice "Report"/"Disclaim.Foot" for a program's short name and second version text.
std::string Defaults_FooterNotice(const char* short_name, const char* version);

// Every entry of the main layer, saved or not, as INI text ("[Section]", "key=value", CR LF
// line ends) in layer order; empty before Setting_Create.
std::string Defaults_DumpMainLayer();
