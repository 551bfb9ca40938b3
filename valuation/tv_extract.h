// Extract from File on the portfolio form: the privacy and accuracy warnings, the file, the
// exchange with the extraction service under the progress window, the Extracted Lots review
// (CTvExtract, 30034), the Password Required prompt (CTvPassword, 30320) and the insertion of
// the lots at the grid's current row through the grid's paste.
#pragma once

#include <string>
#include <vector>

#include "framework/control_button.h"
#include "framework/control_cols.h"
#include "framework/control_dialog.h"
#include "framework/control_static.h"
#include "valuation/core/extraction.h"

class CTvGrid;
class CTvGridForm;

inline constexpr int kDlgTvExtract = 30034;
inline constexpr int kDlgTvPassword = 30320;

class CTvExtract : public CControlDialog {
public:
    CTvExtract();
    // Shows the rows, a StatusCode: kStatusOk (0) with the rows to insert in *out after Insert,
    // kStatusUserAbort (-4) otherwise. The check
    // boxes go to their settings either way.
    int Run(const std::vector<ExtractedHolding>& rows, std::vector<ExtractRow>* out);
    // The rows the list shows now.
    const std::vector<ExtractRow>& Shown() const { return shown_; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    void Fill();

    CControlCols list_;
    CControlButton tickers_;
    CControlButton sum_;
    CControlStatic count_;
    const std::vector<ExtractedHolding>* rows_ = nullptr;
    std::vector<ExtractRow> shown_;
    std::vector<ExtractRow>* out_ = nullptr;
};

class CTvPassword : public CControlDialog {
public:
    CTvPassword();
    // kStatusOk (0) with the typed password, kStatusUserAbort (-4) on Cancel.
    int Run(const std::string& prompt, std::string* password);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string prompt_;
    std::string typed_;
};

// The whole operation; path empty: the file dialog asks. Inserts at the grid's current row.
void TvExtract_LotsFromFile(CTvGrid& grid, CTvGridForm* form, const std::string& path);

// The insertion itself: room check, renumbering and the paste; false with the room message
// shown when the rows do not fit.
bool TvExtract_Insert(CTvGrid& grid, const std::vector<ExtractRow>& rows, int state);
