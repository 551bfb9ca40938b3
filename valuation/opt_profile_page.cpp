/*
 * Applies a program's profile around the base page's own filling and saving.
 */
#include "valuation/opt_profile_page.h"

#include "framework/dpi.h"
#include "valuation/opt_place.h"

#include <QRect>

COptProfilePage::COptProfilePage(int template_id, std::span<const OptRow> rows,
                                 const char* help_path)
    : COptionPage(template_id, rows, help_path) {}

COptProfilePage::~COptProfilePage() = default;

bool COptProfilePage::OnInitDialog() {
    const OptionPageProfile& profile = Profile();
    // Names go in before the base call, which fills the lists from them; hiding and moving need
    // the finished controls and so come after.
    for (const OptionListNames& list : profile.lists) Binder().SetNames(list.id, list.names);
    const bool result = COptionPage::OnInitDialog();
    for (int id : profile.hidden) Item(id).Show(false);
    for (const OptionRowPlace& place : profile.placed)
        OptPage_PlaceRow(*this, place.label_id, place.field_id, place.y);
    for (const OptionBox& box : profile.boxes)
        Item(box.id).Move(QRect(Dpi_DialogUnitsToPixelsX(box.x), Dpi_DialogUnitsToPixelsY(box.y),
                                Dpi_DialogUnitsToPixelsX(box.width),
                                Dpi_DialogUnitsToPixelsY(box.height)));
    return result;
}

void COptProfilePage::OnOK() {
    const OptionPageProfile& profile = Profile();
    // Tests whether a key list was given, not whether it has entries: a given but empty list still
    // takes the WriteOnly branch.
    if (profile.written)
        Binder().WriteOnly(*profile.written);
    else
        COptionPage::OnOK();
}
