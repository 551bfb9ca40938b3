// The valuation programs' commands (tolvane32, brismel32 and quorrin32 share them), beside the
// framework's (framework/command_ids.h). A command per report type is its range's first plus
// the type: ID_EVALUATE_FIRST + kReportGift is Evaluate, Date of Gift.
#pragma once

#include "framework/command_ids.h"

#define QMK_VALUATION_COMMANDS(X, RANGE)                           \
    X(ID_IMPORT_TOLVANE, 1000)                                     \
    /* File, Export, from the program, by report type. */          \
    RANGE(ID_EXPORT_FIRST, ID_EXPORT_LAST, 1001, 1006)             \
    X(ID_IMPORT_FILES, 1010)                                       \
    /* File, Export, from files, by report type. */                \
    RANGE(ID_EXPORT_FILES_FIRST, ID_EXPORT_FILES_LAST, 1011, 1016) \
    X(ID_MERGE, 1020)                                              \
    X(kCmdInsertRow, 1100)                                         \
    X(kCmdDeleteRow, 1101)                                         \
    X(kCmdRowUp, 1102)                                             \
    X(kCmdRowDown, 1103)                                           \
    X(ID_RESEARCH_DEATH, 1200)                                     \
    X(ID_RESEARCH_ALTERNATE, 1201)                                 \
    X(ID_RESEARCH_LIST, 1202)                                      \
    /* Evaluate, by report type. */                                \
    RANGE(ID_EVALUATE_FIRST, ID_EVALUATE_LAST, 1300, 1305)         \
    X(ID_REPORT_LIST, 1400)                                        \
    /* Report, by report type. */                                  \
    RANGE(ID_REPORT_FIRST, ID_REPORT_LAST, 1401, 1406)             \
    X(kCmdFind, 1500)                                              \
    X(ID_SORT_IDENTIFIER, 1511)                                    \
    X(ID_SORT_CUSIP, 1512)                                         \
    X(ID_SORT_NAME, 1513)                                          \
    X(ID_SORT_TYPE, 1514)                                          \
    X(kCmdLookupPutCall, 1521)                                     \
    X(kCmdLookupCurrency, 1522)                                    \
    X(kCmdLookupCrypto, 1523)                                      \
    X(kCmdLookupCommodity, 1524)                                   \
    /* Edit, Notes: notes 1 to 8. */                               \
    RANGE(kCmdNoteFirst, kCmdNoteLast, 1531, 1538)                 \
    X(kCmdTrainingMode, 1600)                                      \
    X(kCmdExtract, 19014)                                          \
    X(kCmdReadGrid, 19015)                                         \
    /* The tool bar's Read from Grid button. */                    \
    X(kCmdReadGridButton, 19016)                                   \
    /* The grid's context menu: the share sums. */                 \
    X(kCmdSumSelected, 19022)                                      \
    X(kCmdSumAll, 19023)

QMK_VALUATION_COMMANDS(PLAT_COMMAND_CONSTANT, PLAT_COMMAND_RANGE_CONSTANTS)

inline constexpr plat::CommandName kValuationCommands[] = {
    QMK_VALUATION_COMMANDS(PLAT_COMMAND_ROW, PLAT_COMMAND_RANGE_ROW)};
