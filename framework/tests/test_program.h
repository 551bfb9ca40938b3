// A small program for the framework's tests (not a product): it derives a document, a view and
// a frame from the framework bases, with a menu, accelerators, a tool bar with the two text
// buttons and a status bar, so the frame and document can be driven end to end offscreen.
// The document keeps lines of text and records every hook the framework calls.
#pragma once

#include "framework/app_hooks.h"
#include "framework/doc.h"
#include "framework/frame.h"
#include "platform/ui/doc_view.h"

#include <memory>
#include <string>
#include <vector>

namespace tp {

constexpr int kResource = 100;
// The tester's own commands; its application target handles ID_APP_ABOUT.
constexpr plat::CommandId ID_ADD_LINE{32770};  // handled by the view: adds a line to the document
constexpr plat::CommandId ID_TOOLS_COUNT{32771};  // handled by the frame
// A status bar pane.
constexpr int ID_INDICATOR_LINES = 32790;

// Every hook call, in order ("create", "clear", "destroy", "load <path>", "save <path>",
// "query").
std::vector<std::string>& Calls();

class TpDoc : public CValuationDoc {
public:
    TpDoc();
    ~TpDoc() override;

    std::vector<std::string> lines;
    // Answers of the hooks that tests set.
    StatusCode create_result = kStatusOk;
    StatusCode load_result = kStatusOk;  // other than 0: LoadFile answers it
    StatusCode save_result = kStatusOk;  // other than 0: SaveFile answers it without writing
    StatusCode query_result = kStatusNotFound;

    StatusCode CreateContents() override;
    void ClearContents() override;
    void DestroyContents() override;
    StatusCode LoadFile(const char* path) override;
    StatusCode SaveFile(const char* path) override;
    StatusCode QuerySave() override;

    // The content as written to a file.
    std::string Bytes() const;
};

class TpView : public plat::View {
public:
    TpView();
    bool Create(QWidget* parent) override;
    void OnUpdate(plat::View* sender, long hint) override;
    // What the view shows.
    std::string Shown() const;
    TpDoc* Doc() const { return static_cast<TpDoc*>(GetDocument()); }
};

class TpFrame : public CFrame {
public:
    TpFrame();
    int min_width = -1;  // -1: the base minimum
    int min_height = -1;
    int max_width = -1;
    int max_height = -1;
    int counted = 0;
    int default_width = 0;  // 0: leaves the size alone
    int default_height = 0;
    void GetMinimumSize(int* min_w, int* min_h, int* max_w, int* max_h) override;
    void GetDefaultSize(int* width, int* height) override;
};

// The application target: last in the route.
class TpApp : public plat::CmdTarget {
public:
    TpApp();
    int abouts = 0;
};

// Expects the next modal to be a framework message box whose message is message (line ends
// and the wrapping ignored) and ends it with button (IDOK: the first button).
void ExpectBox(const std::string& message, int button);

// Sets the program's identity, settings layers and resources (once per process is enough;
// again is harmless).
void Setup();

// A template of the three classes.
std::unique_ptr<plat::SingleDocTemplate> MakeTemplate();

}  // namespace tp
