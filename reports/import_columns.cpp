/*
 * Cuts the identifier and shares columns out of fixed-width lines. A reader fetches the settings
 * once and passes them back with each line.
 */
#include "reports/import_columns.h"

#include "foundation/settings.h"
#include "reports/import_file.h"
#include "reports/import_support.h"

ImportFixedColumns Import_GetFixedColumns() {
    return {
        .cusip_column = Setting_GetInt("Import", "Fixed Cusip Column"),
        .cusip_length = Setting_GetInt("Import", "Fixed Cusip Length"),
        .shares_column = Setting_GetInt("Import", "Fixed Shares Column"),
        .shares_length = Setting_GetInt("Import", "Fixed Shares Length"),
    };
}

std::string Import_Slice(const char* line, int start, int length) {
    return Import_TrimRight(Import_GetColumn(line, start, length));
}

std::string Import_FixedCusip(const char* line, const ImportFixedColumns& columns) {
    // The setting counts from 1 and the slice from 0: column 10 starts at position 9.
    return Import_Slice(line, columns.cusip_column - 1, columns.cusip_length);
}

std::string Import_FixedShares(const char* line, const ImportFixedColumns& columns) {
    return Import_Slice(line, columns.shares_column - 1, columns.shares_length);
}

bool Import_HasText(const char* line) {
    // A null line counts as blank, like one of only spaces and tabs.
    for (const char* p = line; p && *p; ++p)
        if (*p != ' ' && *p != '\t') return true;
    return false;
}
