// COptComm: the Communication page of the Options sheet: the progress display during server
// work, the secure connections' proxy (or the system's, detected), the evaluation connection
// with its IPv6 switch and the classic connection's proxy. Every lock lies in section
// Communication; both proxy passwords are kept sealed at rest.
#pragma once

#include "framework/option_binder.h"
#include "framework/option_proxy.h"

#include <span>
#include <string>

class COptComm : public COptionPage {
public:
    COptComm();
    ~COptComm() override;

    static std::span<const OptRow> Rows();

    // The address the system proxy is detected for (see COptProxyLines).
    static std::string DetectionUrl() { return COptProxyLines::DetectionUrl(); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    COptProxyLines proxy_;
};
