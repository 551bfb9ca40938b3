// The fixed columns of the Import settings as the fixed-column import readers take them, and
// right-trimmed slices of a line.
//
// Positions here count from 0 (Import_GetColumn); the Import settings count columns from 1.
#pragma once

#include <string>

// "Import"/"Fixed Cusip Column" and "Fixed Cusip Length", "Fixed Shares Column" and "Fixed
// Shares Length", read once when a reader starts (columns from 1; 0 or less reads nothing).
struct ImportFixedColumns {
    int cusip_column;
    int cusip_length;
    int shares_column;
    int shares_length;
};
ImportFixedColumns Import_GetFixedColumns();

// At most length characters of the line from position start (from 0), trailing blanks removed.
std::string Import_Slice(const char* line, int start, int length);

// The fixed cusip and shares columns of the line, trailing blanks removed.
std::string Import_FixedCusip(const char* line, const ImportFixedColumns& columns);
std::string Import_FixedShares(const char* line, const ImportFixedColumns& columns);

// Whether the line holds anything but blanks: a blank line is no holding.
bool Import_HasText(const char* line);
