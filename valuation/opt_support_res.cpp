/*
 * Lays out the Support option page as a static template, pairing each label with a list or button
 * through the helpers of opt_page_items.h, and registers it under its id.
 */
#include "valuation/opt_support_res.h"

#include "valuation/opt_page_items.h"

namespace {

using namespace plat::res;
using namespace opt_items;

// Lists follow each other every 15 units from 7 to 112, buttons every 17 from 127 to 161. A list
// shares its label's y, but a button is given a y 2 units less than its label, such as 127 against
// 129, so move both numbers together.
const DialogTemplate kSupport = {
    kDlgOptSupport,
    "Support",
    kPageStyle,
    {"MS Shell Dlg", 8},
    250,
    180,
    {
        Label(0, "Send User to QMK: ", 7),
        List(kOptSupportSendUser, 7, 50),
        Label(0, "Send Usage Data to QMK: ", 22),
        List(kOptSupportSendUsage, 22, 50),
        Label(0, "Show Evaluation Warning: ", 37),
        List(kOptSupportEvaluationWarning, 37, 50),
        Label(0, "Show Research Warning: ", 52),
        List(kOptSupportResearchWarning, 52, 50),
        Label(0, "Use Old-Style File Dialog: ", 67),
        List(kOptSupportOldFileDialog, 67, 50),
        Label(0, "Verify \"Secure\" SSL Host: ", 82),
        List(kOptSupportVerifyHost, 82, 50),
        Label(0, "Verify \"Secure\" SSL Peer : ", 97),
        List(kOptSupportVerifyPeer, 97, 50),
        Label(0, "Cache Extraction Results: ", 112),
        List(kOptSupportExtractCache, 112, 50),
        Label(0, "Clear Pricing from Portfolio: ", 129),
        Button(kOptSupportClearPortfolio, "Clear Portfolio", 127, 80),
        Label(0, "Clear Pricing from Lot: ", 146),
        Button(kOptSupportClearLot, "Clear Current Lot", 144, 80),
        Label(0, "Load Preferences from File: ", 163),
        Button(kOptSupportLoad, "Load Preferences", 161, 80),
    },
};

}  // namespace

// The template is private to this file, so this call is what makes it available by id.
void OptSupportRes_Register() {
    Register(kSupport);
}
