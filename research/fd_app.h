// CFdApp: fendral32's application object. The framework runs the start-up; the program gives
// its identity (no document type, so no file type is registered), a plain command line, the
// document template (empty document, CFdFrame, CFdViewform) with its menu, tool bar and
// prompts, and its Options sheet.
#pragma once

#include "framework/app.h"

class CFdApp : public CApp {
public:
    CFdApp();
    ~CFdApp() override;

    [[nodiscard]] StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override;
    // The program has no switches of its own: 0.
    [[nodiscard]] StatusCode ProcessSwitches(CSwitch& command_line) override;
    std::unique_ptr<plat::SingleDocTemplate> CreateDocTemplate() override;
    // The Options sheet: Standard, Communication, Billing, and Support while Ctrl is held.
    // Turning "Send User" on fetches the news at once.
    void ShowOptions() override;
};

// The program's menu, tool bar, strings and templates (the template hook calls it).
void FdApp_RegisterResources();
