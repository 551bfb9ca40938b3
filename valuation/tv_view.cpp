/*
 * Gives the application a minimal view that holds only an empty label, and passes a document's
 * form and portfolio on to the Options sheet.
 */
#include "valuation/tv_view.h"

#include "framework/app.h"
#include "platform/ui/app.h"
#include "platform/ui/doc_view.h"
#include "valuation/tv_doc.h"
#include "valuation/tv_options.h"

#include <QLabel>

namespace {

class StandInView : public plat::View {
public:
    bool Create(QWidget* parent) override {
        SetWidget(new QLabel(parent));
        return true;
    }
};

}  // namespace

std::unique_ptr<plat::View> TvView_Create() {
    return std::make_unique<StandInView>();
}

void TvView_ShowOptions(CTvDoc* doc) {
    if (!doc) return;
    plat::Application* app = plat::Application::Instance();
    // The sheet gets a null owner when there is no application object.
    TvOptions_Show(app ? app->MainWindow() : nullptr, doc->Form(), doc->GetPortfolio(), {});
}

StatusCode TvView_PrintHoldings(CTvDoc* doc, const char* printer) {
    return doc ? kStatusOk : kStatusNotFound;
}
