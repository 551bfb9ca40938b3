// CSwitch: the framework's command line. "-LOGIN user password" logs in without the dialog
// (the next two plain words, whatever flags come between), "-NOPOPUPS" switches the pop-ups
// off for the run; every other word keeps the meaning the base gives it (the first other
// plain word is the file to open). Programs derive from it for words of their own.
#pragma once

#include "platform/ui/app.h"

#include <string>

// Longest user id and password the command line keeps; longer words are cut.
inline constexpr int kSwitchUserChars = 16;
inline constexpr int kSwitchPasswordChars = 34;

class CSwitch : public plat::CommandLineInfo {
public:
    CSwitch() = default;
    ~CSwitch() override;

    void ParseParam(const std::string& param, bool is_flag, bool is_last) override;

    std::string user_id;
    std::string password;
    // 0 none, 1 the next plain word is the user id, 2 the next plain word is the password.
    int login_state = 0;
};
