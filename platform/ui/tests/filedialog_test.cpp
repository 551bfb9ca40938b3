// The real file dialog, shown without the modal test hook: the filter entries it lists.
#include "platform/ui/filedialog.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Drives the real file dialog and reads back what it shows. The test fills the options and calls
// RunRealDialog, which starts a poll timer and then blocks in RunFileDialog; the timer's callback
// works inside the dialog's own event loop, fills Shown and presses Escape so that the call can
// return. The filter texts and the picture flag come back in Shown, the dialog's result through
// the code pointer. The modal hook is shared by the whole process, so each run takes it off first
// and puts it back last.
struct Shown {
    std::vector<std::string> filters;
    bool saved = false;
};

// Runs the dialog with the hook removed, reads the filter list of the open window, saves its
// picture and closes it with Escape as a user would.
Shown RunRealDialog(const FileDialogOptions& options, const std::string& shot, int* code) {
    Shown shown;
    test::Uninstall();
    QTimer poll;
    poll.setInterval(20);
    // The callback must be connected and running before RunFileDialog is called, because that call
    // does not return until the window closes. It may capture the locals by reference since the
    // timer dies with this function.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Early ticks find no modal window, or one not yet on screen, and simply wait for the next
        // tick 20 ms later.
        if (!dialog || !dialog->isVisible()) return;
        // Stopping first keeps a later tick from appending the filters a second time.
        poll.stop();
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                shown.filters.push_back(combo->itemText(i).toStdString());
        const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
        QDir().mkpath(dir);
        shown.saved = dialog->grab().save(dir + "/" + QString::fromStdString(shot) + ".png");
        test::Probe(dialog->focusWidget() ? dialog->focusWidget() : dialog).key(Qt::Key_Escape);
    });
    poll.start();
    // A dialog that never showed is closed by the test's time-out rather than hanging it.
    QTimer::singleShot(10000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    std::vector<std::string> paths;
    *code = RunFileDialog(nullptr, options, {}, &paths);
    test::Install();
    return shown;
}

TEST(FileDialogFilter, PatternsAlreadyInTheDescriptionAreShownOnce) {
    struct Row {
        const char* name;
        const char* filter;
        std::vector<std::string> shown;
    };
    // A description without patterns gets them appended with spaces for semicolons, so "Text
    // Files" with "*.txt;*.csv" becomes "Text Files (*.txt *.csv)". One that already names the
    // same patterns is not given them twice, while "Data (*.dat)" with "*.csv" keeps its own and
    // gains the real one.
    const Row rows[] = {
        {"portfolio", "QMK Portfolio Files (*.qmk)|*.qmk|", {"QMK Portfolio Files (*.qmk)"}},
        {"bare description", "Text Files|*.txt;*.csv|", {"Text Files (*.txt *.csv)"}},
        {"two patterns written with a semicolon",
         "Text Files (*.txt; *.csv)|*.txt;*.csv|",
         {"Text Files (*.txt *.csv)"}},
        {"other patterns in the description", "Data (*.dat)|*.csv|", {"Data (*.dat) (*.csv)"}},
        {"two entries",
         "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||",
         {"PDF Files (*.pdf)", "All Files (*.*)"}},
    };
    const QString folder = QDir::tempPath();
    for (const Row& row : rows) {
        FileDialogOptions options;
        options.open = true;
        options.title = "Open";
        options.folder = folder.toStdString();
        options.filter = row.filter;
        int code = 0;
        // The picture name depends on the number of entries, so the rows with one entry share a
        // file and the last of them stays on disk.
        const Shown shown = RunRealDialog(
            options, std::string("file-dialog-") + (row.shown.size() > 1 ? "two" : "one"), &code);
        EXPECT_EQ(shown.filters, row.shown) << row.name;
        EXPECT_TRUE(shown.saved) << row.name;
        EXPECT_EQ(code, res::IDCANCEL) << row.name;
    }
    // The save dialog lists the same.
    FileDialogOptions save;
    save.open = false;
    save.title = "Save As";
    save.folder = folder.toStdString();
    save.filter = "QMK Portfolio Files (*.qmk)|*.qmk|";
    int code = 0;
    const Shown shown = RunRealDialog(save, "file-dialog-save", &code);
    EXPECT_EQ(shown.filters, std::vector<std::string>{"QMK Portfolio Files (*.qmk)"});
    EXPECT_EQ(code, res::IDCANCEL);
}

}  // namespace
