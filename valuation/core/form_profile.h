// What a product's portfolio form shows of its dates and its lot button, as data. The estate
// form's view returns the estate profile; the gift and cost-basis forms' views return theirs.
#pragma once

struct FormProfile {
    // Label 5001 above the portfolio's date field 5002.
    const char* date_label = "Date of Death:";
    // The alternate date and Edit Dates (5003 to 5005), shown while a date is entered.
    bool alternate_date = true;
    // The date-mode label and combo (5006, 5007).
    bool date_mode = false;
    // The text of button 5024, the command on the grid's current lot.
    const char* lot_button = "Adjust Inventories";
    // The Put/Call look-up refuses without the form's date and starts the adjustment date with
    // it; otherwise it goes on without a date and the adjustment date starts empty.
    bool putcall_needs_date = true;
};
