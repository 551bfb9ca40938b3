// The Methodology option page's template (6100) and its control ids.
#pragma once

inline constexpr int kDlgOptCalc = 6100;
inline constexpr int kOptCalcStale = 6101;
inline constexpr int kOptCalcMortgage = 6102;
inline constexpr int kOptCalcCouponLabel = 6103;
inline constexpr int kOptCalcCoupon = 6104;
inline constexpr int kOptCalcTrustLabel = 6105;
inline constexpr int kOptCalcTrust = 6106;
inline constexpr int kOptCalcExtraLabel = 6107;
inline constexpr int kOptCalcExtra = 6108;
inline constexpr int kOptCalcHiloLabel = 30227;
inline constexpr int kOptCalcHilo = 6113;
inline constexpr int kOptCalcUserLabel = 6114;
inline constexpr int kOptCalcUser = 6115;
inline constexpr int kOptCalcPaymentLabel = 6116;
inline constexpr int kOptCalcPayment = 6117;

// Registers the template (again is harmless).
void OptCalcRes_Register();
