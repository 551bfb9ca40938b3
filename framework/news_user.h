// The user-information step: shows the form the maker asked for, filled with the data the status
// service holds, and posts what the user confirmed back to the status endpoint.
#pragma once

#include "framework/user_dialogs.h"

struct UserInfo;

// Runs the full form (request 2) or the short form (any other request) with intro_html above
// the fields; on OK posts the edited data (comm/user_info.h) and, when that fails, shows "Could
// not save user information! (%s)" with the failure's text. Cancel sends and shows nothing.
void News_UpdateUser(int request, const char* intro_html);

// The status data in the dialogs' form and back (the list names stay in the status).
UserContact NewsUser_ToContact(const UserInfo& info);
void NewsUser_FromContact(const UserContact& contact, UserInfo* info);
