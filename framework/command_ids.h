// The framework's commands: the platform's standard ones (platform/ui/command_ids.h) and the
// shared commands every program's menus, keys and tool bar may carry. A program's own commands
// take ids that none of these use (the programs' command id tests check it).
#pragma once

#include "platform/ui/command_ids.h"

using plat::ID_APP_ABOUT;
using plat::ID_APP_EXIT;
using plat::ID_EDIT_CLEAR;
using plat::ID_EDIT_COPY;
using plat::ID_EDIT_CUT;
using plat::ID_EDIT_PASTE;
using plat::ID_EDIT_UNDO;
using plat::ID_FILE_CLOSE;
using plat::ID_FILE_MRU_FIRST;
using plat::ID_FILE_MRU_LAST;
using plat::ID_FILE_NEW;
using plat::ID_FILE_OPEN;
using plat::ID_FILE_PRINT;
using plat::ID_FILE_SAVE;
using plat::ID_FILE_SAVE_AS;
using plat::ID_SEPARATOR;
using plat::ID_VIEW_STATUS_BAR;
using plat::ID_VIEW_TOOLBAR;

#define QMK_FRAMEWORK_COMMANDS(X, RANGE)                                        \
    /* The Billing menu. */                                                     \
    X(kCmdBillingViewRecord, 19010)                                             \
    X(kCmdBillingPrintMonth, 19011)                                             \
    X(kCmdBillingExportMonth, 19012)                                            \
    X(kCmdOptions, 19013)                                                       \
    X(kCmdIdentity, 19017)                                                      \
    X(kCmdUpdateUser, 19018)                                                    \
    X(kCmdWebPage, 19100)                                                       \
    X(kCmdContact, 19101)                                                       \
    /* The tool bar's Message Center button and its drop-down's first items. */ \
    X(kCmdMessageCenter, 19200)                                                 \
    RANGE(ID_NEWS_FIRST, ID_NEWS_LAST, 19201, 19208)                            \
    X(kCmdUpgrade, 19210)                                                       \
    /* News items beyond the eighth (kept free for them). */                    \
    RANGE(ID_NEWS_MORE, ID_NEWS_MORE_LAST, 19301, 19399)

QMK_FRAMEWORK_COMMANDS(PLAT_COMMAND_CONSTANT, PLAT_COMMAND_RANGE_CONSTANTS)

inline constexpr plat::CommandName kFrameworkCommands[] = {
    QMK_FRAMEWORK_COMMANDS(PLAT_COMMAND_ROW, PLAT_COMMAND_RANGE_ROW)};
