// Built-in report layouts and field formats, installed as defaults of the main settings layer.
//
// A layout is the settings section "Report." + its name. Variant sections append a report-kind
// suffix (".Dod", ".Alt", ".Dst", ".Apr", ".Cst", ".Gft", ".Dod.Close"), ".Irs", or both (kind
// first). "136 Columns, Portrait" is complete; every other layout and every variant holds only
// its differences, which the report builder resolves through its look-up chain (variant over
// layout, then the same over "136 Columns, Portrait"). Line keys are n".X"/".Y"/".Z", element keys
// name".X"/".Y"/".Format", headings "Column.Text."n".X"/".Y"/".Format". The field format sections
// are "Format", "Format.Default", "Format.Small" and "Format.Tiny".
#pragma once

#include "foundation/status.h"

// Which layouts an installer puts in: all seven, or the three without the "(Simple)" and
// "(CUSIP)" layouts.
enum class LayoutSet { kAll, kBasic };

// The layout that every look-up ends in.
inline constexpr const char* kLayoutBaseName = "136 Columns, Portrait";

// Installs the layouts of the set with their variants, then the field format sections, into the
// main layer (never saved). The landscape CUSIP layout is copied from the portrait one as the
// main layer then holds it (a user's override never becomes a default). kStatusOk, or
// kStatusNoMemory when the layers are missing or a default could not be stored.
[[nodiscard]] StatusCode Layouts_InstallDefaults(LayoutSet set);
