// CSelect: the pick-one-item dialog (template 20800): instructions above a list, OK and
// Cancel; a double-click on an item acts as OK.
#pragma once

#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_list.h"
#include "framework/control_static.h"

#include <string>

struct List;

class CSelect : public CControlDialog {
public:
    // A null parent means the main window.
    explicit CSelect(QWidget* parent = nullptr);
    ~CSelect() override;

    // Shows the items (a List of texts) with the caption and instructions and *index selected
    // (clamped to the list). With skip_single and exactly one item nothing shows and *index
    // becomes 0. A StatusCode: kStatusOk (0) with *index the chosen row (-1 for an empty
    // list); kStatusUserAbort (-4) when cancelled (*index unchanged).
    int Run(const char* caption, const char* instructions, List* items, int* index,
            int skip_single);

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    CControlButton cancel_;
    CControlButton ok_;
    CControlStatic instructions_;
    CControlList list_;
    std::string caption_;
    std::string instructions_text_;
    const char* const* items_ = nullptr;
    int index_ = 0;
};
