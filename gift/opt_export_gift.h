// COptExportGift: the Export page of brismel32 and quorrin32: only the two workbook formats
// (Export_GetTypeNamesGift), so the GEMS schedule and Trustware version rows never show, and OK
// stores only the type and the folder.
#pragma once

#include "valuation/opt_exchange.h"

class COptExportGift : public COptExport {
public:
    const OptionPageProfile& Profile() const override;
};
