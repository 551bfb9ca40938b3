// Accrued income of a lot: bond interest by day-count basis, mortgage pool interest and
// principal paydowns by factors and payment delays, generic fund accruals and the discount
// accrual of securities valued at the user's price.
//
// Each step reads the security record and the lot's context and writes the bond, mortgage or
// accrual fields of the context; amounts go to the accrual total (paydowns to the value
// total), rounded to cents. Day counts are Cal_CountDays bases (0 actual, 2 30/360 US, 3
// actual without 29 February, 4 30E/360); dates move by whole months with the month end kept.
// A period without days, a missing factor or any other zero denominator gives no accrual
// (never NaN or infinity). Every step returns 0 unless stated.
#pragma once

#include "foundation/dates.h"
#include "foundation/status.h"

struct CalcContext;
struct List;
struct Qsip;

// Months per coupon period of a CouponFrequency code: 1 (annual) 12, 3 (quarterly) 3,
// 4 (monthly) 1, anything else 6.
int Calc_CouponMonths(int frequency);

// The coupon period of the record that contains date: its start (the accrual start when the
// bond began accruing within it or less than "Coupon Short" days before it), its end (start of
// the schedule's period + one period - 1 day) and its days by basis (+1). 0; -203 past the call
// date, or before the issue or first coupon date when past the maturity date; -202 when no
// schedule can be formed (no maturity and no issue date, or dates out of range).
[[nodiscard]] StatusCode Calc_PrevCoupon(const Qsip* record, DateSerial date, int basis,
                                         DateSerial* start, DateSerial* end, int* days);

// Bond interest on the accrual date for security types 3, 4, 5, 7 and 18.
[[nodiscard]] StatusCode Calc_BondAccrual(CalcContext* context, const Qsip* record);

// Pool interest for pool types 1-4 of a mortgage-backed security (type 6). A frequency outside
// 1-4 counts as monthly and is written back into the record.
[[nodiscard]] StatusCode Calc_MbsAccrual(CalcContext* context, Qsip* record);

// Pool interest for pool types 5 (CMO) and 6 (SBA) of a mortgage-backed security.
[[nodiscard]] StatusCode Calc_MbsAccrualCmo(CalcContext* context, const Qsip* record);

// Principal paydowns of a mortgage-backed security: within the recent periods from the
// factors of the accrual date's record, and between the two records' dates when they differ.
// A frequency outside 1-4 is written back as monthly into both records.
[[nodiscard]] StatusCode Calc_MbsPaydown(CalcContext* context, Qsip* accrual_record,
                                         Qsip* value_record);

// The record's generic accrual times the shares (types 2, 10-13, 16; type 15 as given), with
// its description ("Daily div. accrual as of <date>" for funds without one); -1 on a fund or a
// unit investment trust means none.
[[nodiscard]] StatusCode Calc_FundAccrual(CalcContext* context, const Qsip* record);

// Discount accrual of types 7-10, 17 and 18 valued at the user's price ("Calc"/"Use Price", a
// cost, not a distribution): the mean on the accrual date less the cost, per 100 of face. No
// accrual when there is no price on the accrual date.
[[nodiscard]] StatusCode Calc_UserPriceAccrual(CalcContext* context, const Qsip* record,
                                               List* rates);
