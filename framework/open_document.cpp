/*
 * Follows the chain from application to main frame to active document; a null at any step gives an
 * empty path.
 */
#include "framework/open_document.h"

#include "framework/app.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/frame_window.h"

std::string OpenDocumentPath() {
    const CApp* app = CApp::Instance();
    const plat::FrameWindow* frame = app ? app->MainFrame() : nullptr;
    const plat::Document* document = frame ? frame->GetActiveDocument() : nullptr;
    return document ? document->GetPathName() : std::string();
}
