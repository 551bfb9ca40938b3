// Template and control ids of the lot dialog (5300), its inventory pages (5400), the inventory
// dialog (5600) and the security dialog (5800).
#pragma once

// Lot dialog.
inline constexpr int kDlgLot = 5300;
inline constexpr int kLotDescription = 5301;
inline constexpr int kLotPrice = 5302;
inline constexpr int kLotAcqDate = 5303;
// Names the area kept for the inventory pages, not an input control: the template gives it as a
// placeholder.
inline constexpr int kLotSheet = 5304;

// One inventory page.
inline constexpr int kDlgLotPage = 5400;
inline constexpr int kLotPageList = 5405;
inline constexpr int kLotPageAdd = 5406;
inline constexpr int kLotPageDelete = 5407;
inline constexpr int kLotPageEdit = 5408;
inline constexpr int kLotPageAdvanced = 5409;
inline constexpr int kLotPageMessage = 5410;
// Up and Down are numbered far from the page's other controls, so a range check on 5405 to 5410
// would miss them.
inline constexpr int kLotPageUp = 30208;
inline constexpr int kLotPageDown = 30209;

// Inventory dialog.
inline constexpr int kDlgInv = 5600;
inline constexpr int kInvIdentifier = 5601;
inline constexpr int kInvShares = 5602;
inline constexpr int kInvActionLabel = 5603;
inline constexpr int kInvAction = 5604;
inline constexpr int kInvDate = 5605;
inline constexpr int kInvDescription = 5606;
inline constexpr int kInvAcqDateLabel = 5607;
inline constexpr int kInvAcqDate = 5608;
inline constexpr int kInvUseUserDefined = 5609;
// This field starts hidden, and its label has an id outside this block, so showing the pair takes
// both constants.
inline constexpr int kInvActionText = 5610;
inline constexpr int kInvActionTextLabel = 30286;
inline constexpr int kInvTypeLabel = 30229;
inline constexpr int kInvType = 30230;
// From here to 5709 the ids belong to the rows below the Use User-Defined Information box: name,
// description, value, accrual and currency.
inline constexpr int kInvName = 5700;
inline constexpr int kInvSecDescription = 5701;
inline constexpr int kInvValueLabel = 5702;
inline constexpr int kInvValue = 5703;
inline constexpr int kInvAccrualLabel = 5704;
inline constexpr int kInvAccrual = 5705;
inline constexpr int kInvValueKind = 5706;
inline constexpr int kInvAccrualKind = 5707;
inline constexpr int kInvCurrencyLabel = 5708;
inline constexpr int kInvCurrency = 5709;
inline constexpr int kInvAdvanced = 5710;

// Security dialog.
inline constexpr int kDlgSec = 5800;
inline constexpr int kSecIdentifier = 5801;
inline constexpr int kSecCusipLabel = 5802;
inline constexpr int kSecCusip = 5803;
inline constexpr int kSecDate = 5804;
inline constexpr int kSecType = 5805;
inline constexpr int kSecName = 5806;
// The template reaches the second and third description lines as this id + 1 and + 2, so 5808 and
// 5809 must stay unused by other controls of the dialog.
inline constexpr int kSecDescription1 = 5807;  // to 5809
inline constexpr int kSecSource = 5810;
inline constexpr int kSecCurrency = 5811;
inline constexpr int kSecIncomeLabel = 5812;
inline constexpr int kSecIncome = 5813;
inline constexpr int kSecValueLabel = 5814;
inline constexpr int kSecValue = 5815;
inline constexpr int kSecHeadDate = 5816;
inline constexpr int kSecHeadHigh = 5817;
inline constexpr int kSecHeadLow = 5818;
inline constexpr int kSecLastLabel = 5819;
inline constexpr int kSecLastDate = 5820;
inline constexpr int kSecLastHigh = 5821;
inline constexpr int kSecLastLow = 5822;
inline constexpr int kSecLastKind = 5823;
inline constexpr int kSecHeadClose = 5824;
inline constexpr int kSecClose = 5825;
// The next quote repeats the last quote's order 7 numbers on: label 5819 becomes 5826, date 5820
// becomes 5827 and kind 5823 becomes 5830.
inline constexpr int kSecNextLabel = 5826;
inline constexpr int kSecNextDate = 5827;
inline constexpr int kSecNextHigh = 5828;
inline constexpr int kSecNextLow = 5829;
inline constexpr int kSecNextKind = 5830;
inline constexpr int kSecDividendsLabel = 5831;
inline constexpr int kSecHeadExDate = 5832;
inline constexpr int kSecHeadRecDate = 5833;
inline constexpr int kSecHeadPayDate = 5834;
inline constexpr int kSecHeadIncome = 5835;
inline constexpr int kSecHeadPrincipal = 5836;
inline constexpr int kSecHeadType = 5837;
// Dividend n (0 to 3): ex-date, record date, pay date, income, principal, type at
// kSecDividend + 6 n + 0..5; its currency at kSecDividendCurrency + n, its note at
// kSecDividendNotes[n].
inline constexpr int kSecDividend = 5838;
// Dividend 3 has its currency at 6806. The Support option page uses 6803 to 6806 too, which works
// because a control id need only be unique within its own dialog.
inline constexpr int kSecDividendCurrency = 6803;
// The notes are unevenly spaced, so they need this table instead of arithmetic. The index must
// stay within 0 to 3.
inline constexpr int kSecDividendNotes[4] = {5898, 5901, 5903, 5905};
inline constexpr int kSecHeadCurrency = 6802;
// Lies between the ids of the first and second notes, so those cannot be treated as a range.
inline constexpr int kSecHeadNote = 5899;
// First number after the dividend block, which ends at 5838 + 6 * 3 + 5 = 5861. A fifth dividend
// by the same formula would run into the bond fields from here on.
inline constexpr int kSecDatedLabel = 5862;
inline constexpr int kSecDated = 5863;
inline constexpr int kSecMaturityLabel = 5864;
inline constexpr int kSecMaturity = 5865;
inline constexpr int kSecFirstCouponLabel = 5866;
inline constexpr int kSecFirstCoupon = 5867;
inline constexpr int kSecCallLabel = 5868;
inline constexpr int kSecCall = 5869;
inline constexpr int kSecRateLabel = 5870;
inline constexpr int kSecRate = 5871;
inline constexpr int kSecStatusLabel = 5872;
inline constexpr int kSecStatus = 5873;
inline constexpr int kSecFrequencyLabel = 5874;
inline constexpr int kSecFrequency = 5875;
inline constexpr int kSecMbsTypeLabel = 5876;
inline constexpr int kSecMbsType = 5877;
// Labels and fields alternate, so factor k has its label at 5879 + 2k and its field at 5880 + 2k,
// for k from 0 to 2. A fourth pair would collide with 5885, the generic accrual label.
inline constexpr int kSecFactorLabel0 = 5879;  // labels 5879, 5881, 5883
// Adding 1 here gives 5881, the second factor's label; step by 2 to reach the next field.
inline constexpr int kSecFactor0 = 5880;       // fields 5880, 5882, 5884
inline constexpr int kSecGenericAccrualLabel = 5885;
inline constexpr int kSecGenericAccrual = 5886;
inline constexpr int kSecGenericDescriptionLabel = 5887;
inline constexpr int kSecGenericDescription = 5888;
inline constexpr int kSecPaydownLabel = 5889;
inline constexpr int kSecPaydown = 5890;
inline constexpr int kSecCountry = 5891;
inline constexpr int kSecPriceCurrency = 5892;
inline constexpr int kSecHeadPriceCurrency = 5893;
inline constexpr int kSecAccrualTypeLabel = 5894;
inline constexpr int kSecAccrualType = 5895;
inline constexpr int kSecPutLabel = 5896;
inline constexpr int kSecPut = 5897;
inline constexpr int kSecNoteLabel = 5906;
inline constexpr int kSecNote = 5907;
inline constexpr int kSecDelayLabel = 30204;
inline constexpr int kSecDelay = 30205;
// Here the field comes before its label, the reverse of the delay pair above, so label + 1 does
// not find this field.
inline constexpr int kSecCurrentCoupon = 30206;
inline constexpr int kSecCurrentCouponLabel = 30207;
// The country field itself is 5891, so this label cannot be derived from it.
inline constexpr int kSecCountryLabel = 30210;
inline constexpr int kSecMode = 30228;
// The security's currency field is 5811; this label stands apart from it, next to the dividend
// currency ids.
inline constexpr int kSecCurrencyLabel = 6801;
