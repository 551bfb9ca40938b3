// A dialog that holds only the portfolio grid, for tests of what the grid does on its own.
#pragma once

#include "platform/ui/dialogs.h"
#include "platform/ui/resources.h"
#include "valuation/tv_grid.h"

namespace tv_test {

namespace grid_host_detail {
using namespace plat::res;
inline const DialogTemplate kTemplate = {
    64210,
    "Portfolio",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    420,
    260,
    {
        {Kind::Placeholder, kTvGridPlaceholder, "", 7, 7, 400, 220},
        {Kind::DefPush, IDOK, "OK", 360, 240, 50, 14, WS_TABSTOP},
    }};
}  // namespace grid_host_detail

// Grid: CTvGrid or a program's grid derived from it.
template <class Grid>
class BasicGridHost : public plat::Dialog, public CTvGridForm {
public:
    BasicGridHost(Portfolio* portfolio, int rows)
        : Dialog(grid_host_detail::kTemplate), portfolio_(portfolio), rows_(rows) {}
    Grid grid;

protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        grid.Setup(portfolio_, rows_, this, this, kTvGridPlaceholder, {});
        return true;
    }

private:
    Portfolio* portfolio_;
    int rows_;
};

class GridHost : public BasicGridHost<CTvGrid> {
public:
    using BasicGridHost::BasicGridHost;
};

}  // namespace tv_test
