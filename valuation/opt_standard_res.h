// The Standard option page's template (5900) and its control ids.
#pragma once

// Numbers the Standard page's template and controls, so that the layout and the code behind the
// page mean the same control by the same constant.
inline constexpr int kDlgOptStandard = 5900;
inline constexpr int kOptPath = 5901;
inline constexpr int kOptCheckDigit = 5903;
inline constexpr int kOptBadBell = 5904;
inline constexpr int kOptDuplicateBell = 5905;
inline constexpr int kOptBadAlert = 5906;
inline constexpr int kOptUserBell = 5907;
inline constexpr int kOptUserAlert = 5908;
inline constexpr int kOptAdvance = 5909;
// This label has an id of its own because labels sharing IDC_STATIC cannot be told apart by id.
inline constexpr int kOptIrsLabel = 5910;
inline constexpr int kOptIrs = 5911;
inline constexpr int kOptMaximum = 5912;
inline constexpr int kOptStatusLabel = 5913;
inline constexpr int kOptStatus = 5914;
inline constexpr int kOptNameLabel = 5915;
inline constexpr int kOptName = 5916;
inline constexpr int kOptScaleLabel = 5917;
inline constexpr int kOptScale = 5918;
inline constexpr int kOptDuplicateVisual = 5919;
inline constexpr int kOptReadField = 5922;
inline constexpr int kOptReadSpeed = 5924;

// Registers the template (again is harmless).
void OptStandardRes_Register();
