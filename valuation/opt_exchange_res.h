// The Import (6400) and Export (6300) option pages' templates and their control ids.
#pragma once

// Gives each page its own block of numbers, shared by the template that creates the controls and
// the row tables that fill them. A row that can be hidden has two ids, the label's directly before
// its field's, as in 6404 and 6405. The numbers do not follow the screen order: the header list is
// 6417 but stands above the identifier field, 6405.
inline constexpr int kDlgOptImport = 6400;
inline constexpr int kOptImportType = 6401;
inline constexpr int kOptImportExtension = 6402;
inline constexpr int kOptImportPath = 6403;
inline constexpr int kOptFieldCusipLabel = 6404;
inline constexpr int kOptFieldCusip = 6405;
inline constexpr int kOptFieldSharesLabel = 6406;
inline constexpr int kOptFieldShares = 6407;
inline constexpr int kOptFixedCusipColumnLabel = 6408;
inline constexpr int kOptFixedCusipColumn = 6409;
inline constexpr int kOptFixedCusipLengthLabel = 6410;
inline constexpr int kOptFixedCusipLength = 6411;
inline constexpr int kOptFixedSharesColumnLabel = 6412;
inline constexpr int kOptFixedSharesColumn = 6413;
inline constexpr int kOptFixedSharesLengthLabel = 6414;
inline constexpr int kOptFixedSharesLength = 6415;
inline constexpr int kOptImportHeaderLabel = 6416;
inline constexpr int kOptImportHeader = 6417;
inline constexpr int kOptImportNameLabel = 6418;
inline constexpr int kOptImportName = 6419;
inline constexpr int kOptFieldDelimiterLabel = 6420;
inline constexpr int kOptFieldDelimiter = 6421;
inline constexpr int kOptFixedSharesDecimalLabel = 6422;
inline constexpr int kOptFixedSharesDecimal = 6423;

// The Export block lies wholly below the Import block, so the two pages share no id. Type and Path
// have no label id because their labels are never hidden.
inline constexpr int kDlgOptExport = 6300;
inline constexpr int kOptExportType = 6301;
inline constexpr int kOptExportPath = 6302;
inline constexpr int kOptScheduleLabel = 6303;
inline constexpr int kOptSchedule = 6304;
inline constexpr int kOptUseVersionLabel = 6305;
inline constexpr int kOptUseVersion = 6306;

// Registers both templates (again is harmless).
void OptExchangeRes_Register();
