// The control ids of the portfolio form (template 19000), the additional dates page (5200)
// and the pass-through picker (30027); the form view's commands are in command_ids.h.
#pragma once

#include "valuation/res/command_ids.h"

// Form controls.
inline constexpr int kFormDeathLabel = 5001;
inline constexpr int kFormDeath = 5002;
inline constexpr int kFormAlternateLabel = 5003;
inline constexpr int kFormAlternate = 5004;
inline constexpr int kFormEditDates = 5005;
inline constexpr int kFormAsOfLabel = 5006;
inline constexpr int kFormAsOf = 5007;
inline constexpr int kFormNameLabel = 5009;
inline constexpr int kFormName = 5010;
inline constexpr int kFormGeneralLabel = 5011;
inline constexpr int kFormGeneral = 5012;
inline constexpr int kFormExtraLabel = 5013;
inline constexpr int kFormExtra = 5014;
inline constexpr int kFormTitleLabel = 5015;
inline constexpr int kFormTitle0 = 5016;
inline constexpr int kFormTitle1 = 5017;
inline constexpr int kFormTitle2 = 5018;
inline constexpr int kFormNotesLabel = 5019;
inline constexpr int kFormNotes = 5020;
inline constexpr int kFormGrid = 5021;
inline constexpr int kFormCountLabel = 5022;
inline constexpr int kFormCount = 5023;
inline constexpr int kFormAdjust = 5024;
inline constexpr int kFormPassLabel = 5025;
inline constexpr int kFormPass = 5026;
inline constexpr int kFormPassPick = 5027;

// The additional dates page.
inline constexpr int kDlgViewDate = 5200;
inline constexpr int kViewDateField = 5201;
inline constexpr int kViewDateLabel = 5202;

// The pass-through picker.
inline constexpr int kDlgThru = 30027;
inline constexpr int kThruTree = 30289;
inline constexpr int kThruClear = 30291;

// The Training Mode background tile.
inline constexpr int kImageTrainingTile = 30028;
