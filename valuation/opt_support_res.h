// The Support option page's template (6500) and its control ids.
#pragma once

inline constexpr int kDlgOptSupport = 6500;
inline constexpr int kOptSupportSendUser = 6800;
inline constexpr int kOptSupportSendUsage = 6801;
inline constexpr int kOptSupportEvaluationWarning = 6803;
inline constexpr int kOptSupportResearchWarning = 6804;
inline constexpr int kOptSupportOldFileDialog = 6805;
inline constexpr int kOptSupportVerifyHost = 6806;
inline constexpr int kOptSupportVerifyPeer = 6807;
inline constexpr int kOptSupportClearPortfolio = 6808;
inline constexpr int kOptSupportClearLot = 6809;
inline constexpr int kOptSupportLoad = 6810;
inline constexpr int kOptSupportExtractCache = 6811;

// Registers the template (again is harmless).
void OptSupportRes_Register();
