// The research view's form template (19000) and its control ids; the commands are in
// fd_command_ids.h.
#pragma once

#include "research/fd_command_ids.h"

inline constexpr int kFdSearchLabel = 5001;
inline constexpr int kFdSearchField = 5002;
inline constexpr int kFdSearchButton = 5003;
inline constexpr int kFdTitleField = 5004;
inline constexpr int kFdTitleLabel = 5005;
inline constexpr int kFdTitleOptional = 5006;
inline constexpr int kFdTitleChange = 5007;
inline constexpr int kFdResultList = 5008;
inline constexpr int kFdGetActions = 5009;
inline constexpr int kFdActionList = 5010;
inline constexpr int kFdGetDetails = 5011;
inline constexpr int kFdPrintActions = 5012;
inline constexpr int kFdDetailList = 5013;
inline constexpr int kFdPrintDetails = 5014;
inline constexpr int kFdSymbolText = 5015;
inline constexpr int kFdNameText = 5016;
inline constexpr int kFdGoBack = 2;

// Registers the form template 19000.
void FdRes_Register();
