// quorrin32's identity data: product code 1, "Quorrin" 9.2.0, its product page and menu
// images, and the cost-basis defaults.
#pragma once

#include "valuation/core/program_identity.h"

// The cost-basis program's menu commands drawn with images, ended by -1.
extern const int kBasisMenuBitmaps[];

// kind 1, "Quorrin", "/product/qr/index.html", Defaults_InstallCost(1).
const ProgramIdentity& ProgramIdentity_Cost();
