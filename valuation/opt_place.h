// Moving a label and its field of an option page to a row given in dialog units: the field to
// 107, the label's box to end where the field starts (its text right-aligned), each keeping
// its size.
#pragma once

namespace plat {
class Dialog;
}

// The label's top sits 2 units below the field's, as in the templates.
void OptPage_PlaceRow(plat::Dialog& page, int label_id, int field_id, int top);
