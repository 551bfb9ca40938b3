/*
 * Edits one date on a property page: Setup stores the texts and the date before the window exists,
 * and OnInitDialog moves them into the bound controls.
 */
#include "valuation/tv_view_date.h"

#include "valuation/res/viewform_ids.h"
#include "valuation/tv_viewform.h"

CTvViewDate::CTvViewDate() : CControlPage(kDlgViewDate) {
    TvViewform_RegisterResources();
    SetHasHelp(false);
}

CTvViewDate::~CTvViewDate() = default;

void CTvViewDate::Setup(const char* title, const char* label, DateSerial date) {
    SetTitle(title ? title : "");
    label_text_ = label ? label : "";
    date_ = date;
}

DateSerial CTvViewDate::GetDate() const {
    // The field holds nothing until OnInitDialog fills it, so shown_ picks the source.
    return shown_ ? date_field_.GetDate() : date_;
}

void CTvViewDate::DoDataExchange() {
    Bind(label_, kViewDateLabel);
    Bind(date_field_, kViewDateField);
}

bool CTvViewDate::OnInitDialog() {
    const bool result = CControlPage::OnInitDialog();
    SetCaption("");
    label_.SetText(label_text_.c_str());
    date_field_.InitDate(date_);
    shown_ = true;
    return result;
}
