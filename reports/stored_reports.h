// Stored reports across the three valuation programs: which history types a program's Report
// List offers, and which of them it leaves to the sibling program that makes them. One table
// for all three programs, so each program turns away exactly its siblings' reports.
#pragma once

// The refusal of a sibling's report: the program's name and the company's, as one message.
inline constexpr char kStoredReportRefusal[] =
    "The selected report was produced with %s, another product of %s.\r\rIf you would like to "
    "view it, please use that program.";
inline constexpr char kStoredReportCompany[] = "QMK Systems";

// The report types (ended by -1) of the program kind's Report List: 0 to 3 for the estate
// program; 0 to 6 for the gift and cost-basis programs, whose own reports are types 5 and 4.
// Any other kind has the estate program's list.
const int* Report_ListTypes(int kind);

// The sibling program that made a stored report of the type, when the program of the kind must
// not open it: "Tolvane", "Quorrin" or "Brismel"; null when the program opens it. The estate
// program refuses 4 and 5, the gift program 0, 1, 2 and 4, the cost-basis program 0 to 3 and
// 5; any other kind refuses as the estate program does.
const char* Report_RefusedBy(int kind, int type);
