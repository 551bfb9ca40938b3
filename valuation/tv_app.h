// CTvApp: the estate-valuation program's application. It fills the framework application's
// hooks: the program's identity and command line, its switches after start-up, the document
// template (CTvDoc, CTvFrame and the form view) and the Options sheet of the form view; and the
// File menu's two Import commands.
#pragma once

#include "framework/app.h"
#include "valuation/tv_options.h"

#include <memory>

namespace plat {
class View;
}
struct ProgramIdentity;
struct VendorArgs;
struct TvResProfile;

class CTvApp : public CApp {
public:
    CTvApp();
    ~CTvApp() override;

    // Registers the identity of Identity() (for tolvane32 product 0, "Tolvane" 9.2.0) with the
    // shared values ("qmk" portfolios, the sample file, the status panes) and hands out the
    // command line. 0.
    [[nodiscard]] StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override;
    // Hands the crash reporter the support address of the settings. With a vendor word (when the
    // program runs the exchange) runs the vendor exchange with the program's folder as default
    // folder, posts the quit with its status and answers -4. With "-p FILE" or "-pt FILE
    // PRINTER" prints the holdings without preview to the default (named) printer, posts the
    // quit with the print's status and answers -4; else 0.
    [[nodiscard]] StatusCode ProcessSwitches(CSwitch& command_line) override;
    std::unique_ptr<plat::SingleDocTemplate> CreateDocTemplate() override;
    // The Options sheet of the first document's first view.
    void ShowOptions() override;
    // The Options sheet's pages that the programs vary: the estate program's here; the gift
    // and cost-basis programs' classes return their own.
    virtual TvOptionPages CreateOptionPages() const;

protected:
    // What makes the build one of the valuation programs, as data: its identity and the
    // resources of its main window. The estate program's here; the gift and cost-basis
    // programs' classes return their own.
    virtual const ProgramIdentity& Identity() const;
    virtual const TvResProfile& Resources() const;
    // The portfolio form view with its grid (the estate form here).
    virtual std::unique_ptr<plat::View> CreateFormView() const;
    // Whether the program answers the vendor exchange's words: only the estate program does.
    virtual bool RunsVendorExchange() const;

private:
    StatusCode RunVendorExchange(const VendorArgs& vendor);
};
