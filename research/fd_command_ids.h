// fendral32's own commands, beside the framework's (framework/command_ids.h).
#pragma once

#include "framework/command_ids.h"

// One list feeds both the constants below and kResearchCommands, so a command added here gets its
// id and its name row together.
#define QMK_RESEARCH_COMMANDS(X, RANGE) \
    X(kFdCmdConnect, 1100)              \
    X(kFdCmdDisclaimer, 1400)

QMK_RESEARCH_COMMANDS(PLAT_COMMAND_CONSTANT, PLAT_COMMAND_RANGE_CONSTANTS)

inline constexpr plat::CommandName kResearchCommands[] = {
    QMK_RESEARCH_COMMANDS(PLAT_COMMAND_ROW, PLAT_COMMAND_RANGE_ROW)};
