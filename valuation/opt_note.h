// COptNote: the Note page of the Options sheet: eight lines of standing note text for the
// reports (section Note, keys "1" to "8"), stored without leading and trailing blanks.
#pragma once

#include "framework/option_binder.h"

#include <span>

class COptNote : public COptionPage {
public:
    COptNote();
    ~COptNote() override;

    static std::span<const OptRow> Rows();
};
