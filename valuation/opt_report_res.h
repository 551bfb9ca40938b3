// The Report option page's template (6700) and its control ids.
#pragma once

inline constexpr int kDlgOptReport = 6700;
inline constexpr int kOptReportName = 6701;
inline constexpr int kOptReportTitle0 = 6702;
inline constexpr int kOptReportTitle1 = 6723;
inline constexpr int kOptReportTitle2 = 6724;
inline constexpr int kOptReportTitleAll = 6703;
inline constexpr int kOptReportType = 6704;
inline constexpr int kOptReportFilename = 6705;
inline constexpr int kOptReportWeight = 6706;
inline constexpr int kOptReportCover = 6707;
inline constexpr int kOptReportDriver = 6708;
inline constexpr int kOptReportNoteFeed = 6709;
inline constexpr int kOptReportZeroLabel = 6710;
inline constexpr int kOptReportZero = 6711;
inline constexpr int kOptReportResearchGroup = 6712;
// The "Evaluation" group box: an id of its own so that a program can frame it anew.
inline constexpr int kOptReportEvaluationGroup = 6727;
inline constexpr int kOptReportStyleLabel = 6713;
inline constexpr int kOptReportStyle = 6714;
inline constexpr int kOptReportAdditionalLabel = 6715;
inline constexpr int kOptReportAdditional = 6716;
inline constexpr int kOptReportHistoricalLabel = 6717;
inline constexpr int kOptReportHistorical = 6718;
inline constexpr int kOptReportDividendsLabel = 6719;
inline constexpr int kOptReportDividends = 6720;
inline constexpr int kOptReportAccrualsLabel = 6721;
inline constexpr int kOptReportAccruals = 6722;
inline constexpr int kOptReportWholeLabel = 6725;
inline constexpr int kOptReportWhole = 6726;

// Registers the template (again is harmless).
void OptReportRes_Register();
