// The identity a valuation program registers at start (Appl_SetIdentity), as data: what differs
// between tolvane32, brismel32 and quorrin32 is a ProgramIdentity, the rest is shared (help
// file "qmk.hlp", "qmk" portfolios named "QMK Portfolio", the sample "sample.qmk", the estate
// program's settings migration, no save routine, the status-bar panes). Qt-free, so that the
// tools register a program's identity exactly as the program does.
#pragma once

#include <string>

#include "foundation/appl.h"
#include "foundation/status.h"

struct ProgramIdentity {
    int kind;                  // ApplKind
    const char* product_name;  // also the short name
    const char* version;       // both version texts
    const char* notice;        // the maker's legal notice
    const char* web_path;      // the product page's path on the maker's web host, as it stands
    ApplDefaultsFn defaults;   // the defaults routine of the settings build
    const int* menu_bitmaps;   // menu commands drawn with small images, ended by -1
};

// The estate program's menu commands drawn with images, ended by -1 (the image strips' order).
extern const int kTvMenuBitmaps[];
// The status-bar panes of every valuation program: separator, Caps Lock, Num Lock, ended by -1.
extern const int kTvIndicators[];

// tolvane32: kind 0, "Tolvane" 9.2.0, "/product/tv/index.html", Defaults_Install(0).
const ProgramIdentity& ProgramIdentity_Estate();

// The product page: "https://", the maker's web host and the identity's path.
std::string ProgramIdentity_WebAddress(const ProgramIdentity& identity);

// Registers the identity through Appl_SetIdentity with the shared values. 0.
[[nodiscard]] StatusCode ProgramIdentity_Register(const ProgramIdentity& identity);
