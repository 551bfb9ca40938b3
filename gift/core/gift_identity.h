// brismel32's identity data: product code 3, "Brismel" 9.2.0, its product page and menu
// images, and the gift defaults.
#pragma once

#include "valuation/core/program_identity.h"

// The gift program's menu commands drawn with images, ended by -1.
extern const int kGiftMenuBitmaps[];

// kind 3, "Brismel", "//product/bm/index.html" (two slashes after the host),
// Defaults_InstallGift(3).
const ProgramIdentity& ProgramIdentity_Gift();
