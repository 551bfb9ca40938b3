/*
 * Handles command-line words one at a time, with login_state carrying over between calls which
 * plain word is awaited; words not taken here go to the base class.
 */
#include "framework/switch.h"

#include "foundation/window_settings.h"

#include <strings.h>

CSwitch::~CSwitch() = default;

void CSwitch::ParseParam(const std::string& param, bool is_flag, bool is_last) {
    if (is_flag && strcasecmp(param.c_str(), "LOGIN") == 0) {
        // A repeated LOGIN starts over with the user id, even while the password is awaited.
        login_state = 1;
        return;
    }
    if (is_flag && strcasecmp(param.c_str(), "NOPOPUPS") == 0) {
        Popups_Enable(0);
        return;
    }
    if (!is_flag && login_state == 1) {
        user_id = param.substr(0, kSwitchUserChars);
        login_state = 2;
        return;
    }
    if (!is_flag && login_state == 2) {
        password = param.substr(0, kSwitchPasswordChars);
        login_state = 0;
        return;
    }
    plat::CommandLineInfo::ParseParam(param, is_flag, is_last);
}
