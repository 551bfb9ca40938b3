// fendral32's option pages: Standard (program size), Communication (the secure and classic
// proxies and the evaluation connection), Billing (bill folder, where the bill goes at a
// session end, the user's prices) and Support (sending the user's details to the maker).
//
// Each page is one table of rows (label, control, key, kind): it fills the controls from the
// settings when its window is made, locks a control when its section holds "<key>.Readonly" or
// "Readonly" set to true, and writes the rows back on OK. A list value stored that is not in
// its list leaves no entry selected and is kept as it is.
#pragma once

#include "framework/control_page.h"
#include "framework/control_path.h"
#include "framework/control_spin.h"
#include "framework/control_string.h"

#include <memory>
#include <string>
#include <vector>

// Page templates.
inline constexpr int kDlgFdStandard = 30000;
inline constexpr int kDlgFdComm = 5200;
inline constexpr int kDlgFdBilling = 5300;
inline constexpr int kDlgFdSupport = 5400;

// How a row's control shows and stores its key.
enum class FdOptionKind {
    kNoYes,     // "No"/"Yes", a boolean
    kIndex,     // a list, the chosen index
    kListText,  // a list, the chosen text
    kSecure,    // "Classic"/"Secure", a boolean (true for "Secure")
    kZoom,      // the program size names, a scale factor
    kText,      // any text
    kHost,      // host-name characters
    kPort,      // 1 to 65,535
    kPassword,  // shown masked, sealed at rest
    kPrice,     // the user's price of the charge type the key names
};

struct FdOptionRow {
    int label_id;  // 0: a label without an id of its own
    int control_id;
    const char* key;
    FdOptionKind kind;
    int max_length = 0;
    const char* default_text = "";
    const char* const* (*items)() = nullptr;  // kIndex, kListText
};

class CFdOptionPage : public CControlPage {
public:
    CFdOptionPage(int template_id, const char* section, std::vector<FdOptionRow> rows,
                  bool lockable);
    ~CFdOptionPage() override;

    const std::vector<FdOptionRow>& Rows() const { return rows_; }
    // The controls of the rows, by control id (null for another id).
    CControlSpin* Spin(int id);
    CControlString* Field(int id);

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;

    // The row's control filled from its key again.
    void Fill(const FdOptionRow& row);
    // The chosen text of a list row ("" when nothing is chosen).
    std::string Chosen(int id);
    bool IsYes(int id) { return Chosen(id) == "Yes"; }
    // Shows or enables the controls of the ids.
    void Show(std::initializer_list<int> ids, bool show);
    void Enable(std::initializer_list<int> ids, bool enable);
    // Writes one row (the page's own rules may replace it).
    virtual void Write(const FdOptionRow& row);

    const char* section_;

private:
    bool Locked(const char* key) const;

    std::vector<FdOptionRow> rows_;
    bool lockable_;
    std::vector<std::unique_ptr<CControlSpin>> spins_;
    std::vector<std::unique_ptr<CControlString>> fields_;
};

class CFdOptionsStandard : public CFdOptionPage {
public:
    CFdOptionsStandard();

protected:
    bool OnCommand(int id, int code) override;
};

class CFdOptionsComm : public CFdOptionPage {
public:
    CFdOptionsComm();

    // Runs the system proxy detection for the secure message server and shows the result.
    void RefreshSystemProxy();
    void OnSelchangeSecure();
    void OnSelchangeClassicProxyType();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
};

class CFdOptionsBilling : public CFdOptionPage {
public:
    CFdOptionsBilling();
    // The window goes while the path field bound to it still exists.
    ~CFdOptionsBilling() override;

    // The price rows shown only while "Print User-Defined Prices" is Yes.
    void ShowPrices();
    CControlPath& PathField() { return path_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    void Write(const FdOptionRow& row) override;

private:
    CControlPath path_;
};

class CFdOptionsSupport : public CFdOptionPage {
public:
    CFdOptionsSupport();
};

// The page templates.
void FdOptions_Register();
