// COptComm: the Communication page of the Options sheet: the progress display during server
// work, the secure connections' proxy (or the system's, detected), the evaluation connection
// with its IPv6 switch and the classic connection's proxy. Every lock lies in section
// Communication; both proxy passwords are kept sealed at rest.
#pragma once

#include "framework/option_binder.h"

#include <span>
#include <string>

class COptComm : public COptionPage {
public:
    COptComm();
    ~COptComm() override;

    static std::span<const OptRow> Rows();

    // The address the system proxy is detected for: "https://" + Communication/"Internet
    // Secure Host" + ":443"; empty without a host.
    static std::string DetectionUrl();

    // Shows, hides and enables the secure proxy's lines by its type, the system credentials
    // and the system proxy switch.
    void UpdateSecureProxy();
    // Shows or hides the classic group by the connection type and its lines by the classic
    // type; "Force IPv6: " only for the secure connection.
    void UpdateClassicProxy();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    // Detects the system proxy on a worker (the page keeps painting), then shows the secure
    // type, host and port it stored.
    void DetectSystemProxy();
    std::string Chosen(int id);
};
