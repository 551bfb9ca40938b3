/*
 * Builds the communication dialog in code rather than as a fixed table, so that the group boxes
 * and the page height follow from a running y position. A small line description is turned into a
 * label and a control by one helper, used once for each of the two groups.
 */
#include "valuation/opt_comm_res.h"

#include "valuation/opt_page_items.h"

#include <vector>

namespace {

using namespace plat::res;
using namespace opt_items;

constexpr int kStep = 15;
constexpr int kWidth = 118;
constexpr int kLineField = 122;  // fields of the grouped lines

// The list flag picks a list or an edit field; style is used only for an edit field.
struct Line {
    int label_id;
    const char* label;
    int id;
    bool list;
    uint32_t style;
};

// Lines of label and control from y, kStep apart; y ends below the last.
void AddLines(std::vector<ItemTemplate>& items, std::initializer_list<Line> lines, int& y) {
    for (const Line& line : lines) {
        // The label starts at 9 and is 111 wide, so it ends at 120, just before the field column
        // at 122.
        items.push_back(Label(line.label_id, line.label, y, 9, 111));
        items.push_back(line.list ? List(line.id, y, kWidth, kLineField)
                                  : Edit(line.id, y, kWidth, line.style, kLineField));
        y += kStep;
    }
}

// The position runs from 26 for the first box to 37 for its first line, 172 after nine lines, 180
// for the second box, 191 for its first line and 266 after five more. The page height becomes 276.
DialogTemplate CommTemplate() {
    DialogTemplate tpl = {kDlgOptComm, "Communication", kPageStyle, {"MS Shell Dlg", 8}, 250, 0,
                          {}};
    auto& items = tpl.items;
    items.push_back(Label(kOptCommBusyLabel, "Progress Messages: ", 7, 9, 111));
    items.push_back(List(kOptCommBusy, 7, kWidth, kLineField));
    int y = 26;
    // The factor 9 must equal the number of lines added below, or the frame no longer encloses
    // them. The same holds for the 5 in the classic box.
    items.push_back({Kind::GroupBox, kOptCommProxyGroup, "Proxy", 5, y, 240, 14 + 9 * kStep});
    y += 11;
    AddLines(items,
             {{kOptCommAutoLabel, "Use System Proxy: ", kOptCommAuto, true, 0},
              {kOptCommTypeLabel, "Proxy Type: ", kOptCommType, true, 0},
              {kOptCommHostLabel, "Proxy Host: ", kOptCommHost, false, 0},
              {kOptCommPortLabel, "Proxy Port: ", kOptCommPort, false, 0},
              {kOptCommSspiLabel, "Use System Credentials: ", kOptCommSspi, true, 0},
              {kOptCommUserLabel, "Proxy User (Optional): ", kOptCommUser, false, 0},
              {kOptCommPassLabel, "Proxy Password (Optional): ", kOptCommPass, false, ES_PASSWORD},
              {kOptCommSecureLabel, "Evaluation Connection Type: ", kOptCommSecure, true, 0},
              {kOptCommIpv6Label, "Force IPv6: ", kOptCommIpv6, true, 0}},
             y);
    y += 8;
    items.push_back({Kind::GroupBox, kOptCommClassicGroup, "Classic Evaluation Proxy", 5, y, 240,
                     14 + 5 * kStep});
    y += 11;
    AddLines(
        items,
        {{kOptCommClassicTypeLabel, "Proxy Type: ", kOptCommClassicType, true, 0},
         {kOptCommClassicHostLabel, "Proxy Host: ", kOptCommClassicHost, false, 0},
         {kOptCommClassicPortLabel, "Proxy Port: ", kOptCommClassicPort, false, 0},
         {kOptCommClassicUserLabel, "Proxy User: ", kOptCommClassicUser, false, 0},
         {kOptCommClassicPassLabel, "Proxy Password: ", kOptCommClassicPass, false, ES_PASSWORD}},
        y);
    // The height was left at 0 above because it is known only once the last line is placed.
    tpl.cy = y + 10;
    return tpl;
}

}  // namespace

void OptCommRes_Register() {
    // The template is built on the first call and then kept until the program ends, so later calls
    // register the same object.
    static const DialogTemplate comm = CommTemplate();
    Register(comm);
}
