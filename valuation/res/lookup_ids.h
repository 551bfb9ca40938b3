// The control ids of the Find dialog (30018), the identifier look-up (30025) and the put/call
// look-up (30020).
#pragma once

// The Find dialog.
inline constexpr int kDlgFind = 30018;
inline constexpr int kFindCriterionCombo = 30231;
inline constexpr int kFindTextField = 30232;
inline constexpr int kFindResultLine = 30233;
inline constexpr int kFindScopeCombo = 30234;

// The currency, crypto-currency and commodity look-up.
inline constexpr int kDlgLookup = 30025;
inline constexpr int kLookupSearch = 30282;
inline constexpr int kLookupList = 30283;
inline constexpr int kLookupSearchLabel = 30284;
inline constexpr int kLookupListLabel = 30285;

// The put/call look-up.
inline constexpr int kDlgPutcall = 30020;
inline constexpr int kPutcallTicker = 30300;
inline constexpr int kPutcallExpiration = 30301;
inline constexpr int kPutcallType = 30302;
inline constexpr int kPutcallStrike = 30303;
inline constexpr int kPutcallOptions = 30304;
inline constexpr int kPutcallShares = 30241;
inline constexpr int kPutcallAdjustLabel = 30305;
inline constexpr int kPutcallAdjust = 30306;
inline constexpr int kPutcallAdvanced = 30307;
