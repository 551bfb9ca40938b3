// fendral32's option pages: Standard (program size), Communication (the secure and classic
// proxies and the evaluation connection), Billing (bill folder, where the bill goes at a
// session end, the user's prices) and Support (sending the user's details to the maker).
//
// Each page is one table of option rows bound by the framework's binder: filled when its window
// is made, a control locked when its section holds "<key>.Readonly" or "Readonly" set to true,
// written back on OK. The proxy passwords are sealed at rest.
#pragma once

#include "framework/control_string.h"
#include "framework/option_binder.h"
#include "framework/option_proxy.h"

#include <array>
#include <span>

// Page templates.
inline constexpr int kDlgFdStandard = 30000;
inline constexpr int kDlgFdComm = 5200;
inline constexpr int kDlgFdBilling = 5300;
inline constexpr int kDlgFdSupport = 5400;

class CFdOptionsStandard : public COptionPage {
public:
    CFdOptionsStandard();
    static std::span<const OptRow> Rows();
};

class CFdOptionsComm : public COptionPage {
public:
    CFdOptionsComm();
    static std::span<const OptRow> Rows();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    COptProxyLines proxy_;
};

class CFdOptionsBilling : public COptionPage {
public:
    CFdOptionsBilling();
    // The window goes while the price fields bound to it still exist.
    ~CFdOptionsBilling() override;
    static std::span<const OptRow> Rows();

    // The price rows shown only while "Print User-Defined Prices" is Yes.
    void ShowPrices();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    // The action and detail query prices, by the price rows' order.
    std::array<CControlString, 2> prices_;
};

class CFdOptionsSupport : public COptionPage {
public:
    CFdOptionsSupport();
    static std::span<const OptRow> Rows();
};

// The page templates.
void FdOptions_Register();
