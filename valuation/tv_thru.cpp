/*
 * Lets the user pick a leaf from a fetched tree of codes. OnInitDialog loads the nodes into root_,
 * InsertTree mirrors them in the control with a node pointer in each item, and OnOK turns the
 * selected item's node into the path that Run hands out. Those pointers do not own the nodes, so
 * root_ must stay unchanged while the items are in use.
 */
#include "valuation/tv_thru.h"

#include <optional>
#include <utility>
#include <vector>

#include "comm/http.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "framework/interaction.h"
#include "valuation/doc_support.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tv_viewform.h"

CTvThru::CTvThru(QWidget* parent) : CControlDialog(kDlgThru, parent) {
    TvViewform_RegisterResources();
}

CTvThru::~CTvThru() = default;

int CTvThru::Run(std::string* text) {
    chosen_.clear();
    const int code = DoModal();
    // Tested before the general case, which would otherwise report Clear as a cancel.
    if (code == kThruClear) return kStatusNotFound;
    if (code != plat::res::IDOK) return kStatusUserAbort;
    if (text) *text = chosen_;
    return kStatusOk;
}

void CTvThru::DoDataExchange() {
    Bind(tree_, kThruTree);
}

bool CTvThru::OnInitDialog() {
    const bool result = CControlDialog::OnInitDialog();
    const char* href = Setting_GetString("Billing", "Passthrough Href");
    const std::string address = href ? href : "";
    BusyLevel level("Loading passthrough data...");
    const std::optional<std::string> body =
        Http_GetUrl(address.c_str(), Setting_GetBool("Billing", "Passthrough Use Proxy") != 0);
    std::string refused;
    root_.reset();
    if (!body) {
        refused = "Could not load passthorugh data from " + address + ".";
    } else {
        root_ =
            PassTree_Build(*body, Setting_GetBool("Billing", "Passthrough Skip") != 0, &refused);
    }
    // A failed fetch and a refused body both end here with their text in refused. Ending with
    // IDCANCEL makes Run return kStatusUserAbort.
    if (!root_) {
        level.Pop();
        CInteraction box(widget());
        box.Error("%s", refused.c_str());
        EndDialog(plat::res::IDCANCEL);
        return false;
    }
    InsertTree();
    level.Pop();
    // Sets the OK button for the starting selection, before any notification arrives.
    OnSelectionChanged();
    return result;
}

void CTvThru::InsertTree() {
    // Level by level from a list of (node, its item), without recursion.
    std::vector<std::pair<const PassNode*, plat::TreeCtl::Item>> pending = {{root_.get(), nullptr}};
    for (std::size_t next = 0; next < pending.size(); ++next) {
        // Copies the pair, because emplace_back below may move the vector's storage and leave a
        // reference dangling.
        const auto [node, parent] = pending[next];
        // The root itself gets no item: its children are inserted with a null parent and become
        // the top level.
        for (const auto& child : node->children) {
            plat::TreeCtl::Item item = tree_.InsertItem(child->name, parent);
            tree_.SetItemData(item, reinterpret_cast<intptr_t>(child.get()));
            pending.emplace_back(child.get(), item);
        }
    }
}

void CTvThru::OnSelectionChanged() {
    plat::TreeCtl::Item item = tree_.GetSelectedItem();
    const bool leaf = item && !tree_.ItemHasChildren(item);
    Item(plat::res::IDOK).Enable(leaf);
}

bool CTvThru::OnCommand(int id, int code) {
    if (id == kThruTree) {
        if (code == plat::TVN_SELCHANGED) OnSelectionChanged();
        return true;
    }
    if (id == kThruClear) {
        EndDialog(kThruClear);
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CTvThru::OnOK() {
    plat::TreeCtl::Item item = tree_.GetSelectedItem();
    // Checks the leaf rule again, so accepting never depends on the button's state alone.
    if (!item || tree_.ItemHasChildren(item)) return;
    const auto* node = reinterpret_cast<const PassNode*>(tree_.GetItemData(item));
    const std::string path = PassTree_Path(node);
    // A path of exactly kPassTextMax characters still passes; a longer one leaves the dialog open
    // for another choice.
    if (path.size() > static_cast<std::size_t>(kPassTextMax)) {
        CInteraction box(widget());
        box.Error("The passthrough code is longer than %d characters and cannot be used.",
                  kPassTextMax);
        return;
    }
    chosen_ = path;
    EndDialog(plat::res::IDOK);
}
