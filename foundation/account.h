// The account identity: the user's account with the maker's service, as the installation's
// files configure it (section "Communication", keys "Account Code" and "Account Company"; the
// section is refused to server pushes, so a push cannot move the charges to another account).
// Both are empty when none is configured. The texts are the settings' own (code page 1252),
// copied into a buffer of the calling thread, valid until its next call of the same function.
#pragma once

// The account code that the log-on, the bills and the web requests ("acct") carry; "" when none.
const char* Account_GetCode();

// The account holder's company name; "" when none.
const char* Account_GetCompany();
