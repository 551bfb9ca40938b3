// The Billing option page's template (6000) and its control ids.
#pragma once

// These ids tie three things together: the controls in the template, the setting rows and the
// price rows of the page's profile. They have to be distinct within the dialog, but their numeric
// order says nothing about the order on screen.
inline constexpr int kDlgOptBilling = 6000;
inline constexpr int kOptBillPath = 6001;
// This id lies outside the run that starts at 6000, so a range test over that run would miss the
// control.
inline constexpr int kOptBillTo = 5902;
inline constexpr int kOptBillReverse = 6021;
inline constexpr int kOptBillPassthrough = 6022;
inline constexpr int kOptBillShowPrices = 6016;
// Price rows: label, then field.
inline constexpr int kOptBillDeathLabel = 6002;
inline constexpr int kOptBillDeath = 6003;
inline constexpr int kOptBillAlternateLabel = 6004;
inline constexpr int kOptBillAlternate = 6005;
inline constexpr int kOptBillDistributionLabel = 6006;
inline constexpr int kOptBillDistribution = 6007;
inline constexpr int kOptBillAppraisalLabel = 6008;
inline constexpr int kOptBillAppraisal = 6009;
inline constexpr int kOptBillUpdateLabel = 6010;
inline constexpr int kOptBillUpdate = 6011;
inline constexpr int kOptBillCmoLabel = 6012;
inline constexpr int kOptBillCmo = 6013;
inline constexpr int kOptBillBasisLabel = 6014;
inline constexpr int kOptBillBasis = 6015;
// Here the field comes before its label, unlike the other price pairs, so a field's id cannot be
// computed as its label's id plus one.
inline constexpr int kOptBillForeign = 6017;
inline constexpr int kOptBillForeignLabel = 6018;
inline constexpr int kOptBillGiftLabel = 6019;
inline constexpr int kOptBillGift = 6020;
inline constexpr int kOptBillResearchLabel = 6023;
inline constexpr int kOptBillResearch = 6024;
inline constexpr int kOptBillExtractionLabel = 6027;
inline constexpr int kOptBillExtraction = 6028;

// Registers the template (again is harmless).
void OptBillingRes_Register();
