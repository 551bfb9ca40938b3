// What the valuation document's command files share: the scope guards every command takes
// and the report-type classes the commands tell apart. Internal to valuation/.
#pragma once

#include "engine/report_types.h"
#include "foundation/progress.h"
#include "valuation/form_ops.h"

// Pauses the name look-up for the length of a command, whatever way it ends.
class LookupPause {
public:
    explicit LookupPause(ValuationFormOps& form) : form_(form) { form_.SetLookupActive(false); }
    ~LookupPause() { form_.SetLookupActive(true); }
    LookupPause(const LookupPause&) = delete;
    LookupPause& operator=(const LookupPause&) = delete;

private:
    ValuationFormOps& form_;
};

// The busy window out of the way while the user answers something: hidden when the scope
// starts (kHide) or by a question inside that may come (kAsIs), shown again when the scope
// ends, whatever way it is left.
class ProgressPause {
public:
    enum Start { kHide, kAsIs };
    explicit ProgressPause(Start start = kHide) {
        if (start == kHide) (void)Progress_Hide();
    }
    ~ProgressPause() { (void)Progress_Show(); }
    ProgressPause(const ProgressPause&) = delete;
    ProgressPause& operator=(const ProgressPause&) = delete;
};

// A progress level that is popped once: early by Pop, else when the command ends.
class BusyLevel {
public:
    explicit BusyLevel(const char* text) {
        (void)Progress_Push(kProgressKeepPercent, 0, "%s", text);
    }
    ~BusyLevel() { Pop(); }
    void Pop() {
        if (open_) (void)Progress_Pop();
        open_ = false;
    }
    BusyLevel(const BusyLevel&) = delete;
    BusyLevel& operator=(const BusyLevel&) = delete;

private:
    bool open_ = true;
};

inline bool IsEvaluation(ReportType type) {
    return static_cast<int>(type) <= kReportGift;
}
inline bool IsResearch(ReportType type) {
    return type == kReportResearchDeath || type == kReportResearchAlternate;
}
