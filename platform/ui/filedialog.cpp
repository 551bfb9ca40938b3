/*
 * Runs the open, save and folder dialogs, and holds a file choice back until AcceptChoice has
 * passed it. RunFileDialog has two routes: with the test hook installed, RunAnswered resolves the
 * scripted names and loops over answers; otherwise CheckedFileDialog shows a window and makes the
 * same checks in accept(). Both routes split the filter string with ParseFilter and report a
 * 1-based filter index. Names are handled as QString and handed out through Ansi, and converting
 * them back with Qs shows whether they survived. BrowseFolder makes only that last test.
 */
#include "platform/ui/filedialog.h"

#include "platform/ui/app.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace plat {
namespace {

struct FilterEntry {
    QString description;
    QString patterns;  // "*.csv;*.txt"
};

// Takes the parts in pairs. "A|*.a|B|*.b|" splits into five parts, the last one empty, and gives
// two entries; the leftover part has no partner and is dropped. A pair of two empty parts ends the
// list, so a doubled closing bar adds no entry.
std::vector<FilterEntry> ParseFilter(const std::string& filter) {
    const QStringList parts = Qs(filter).split(QLatin1Char('|'));
    std::vector<FilterEntry> entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
        entries.push_back({parts[i], parts[i + 1]});
    }
    return entries;
}

QStringList PatternList(const QString& patterns) {
    static const QRegularExpression separators(QStringLiteral("[; ]+"));
    return patterns.split(separators, Qt::SkipEmptyParts);
}

// Qt reads the patterns from the last parentheses of a name filter, separated by blanks. A
// description that already ends with its patterns ("Portfolio Files (*.qmk)") keeps its text
// and shows them once.
QString QtNameFilter(const FilterEntry& entry) {
    // Both pattern lists are brought to the same blank-separated form before they are compared, so
    // "Data (*.csv;*.txt)" with the patterns "*.csv;*.txt" becomes "Data (*.csv *.txt)" and not a
    // name with two pairs of parentheses.
    const QString patterns = PatternList(entry.patterns).join(QLatin1Char(' '));
    const QString description = entry.description.trimmed();
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) {
        const QString shown = description.mid(open + 1, description.size() - open - 2);
        if (PatternList(shown).join(QLatin1Char(' ')) == patterns)
            return description.left(open) + QLatin1Char('(') + patterns + QLatin1Char(')');
    }
    return entry.description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// Without a parent the dialog belongs to the main window; the result is null only when there is no
// application object or it has no main window.
QWidget* Owner(QWidget* parent) {
    if (parent) return parent;
    Application* app = Application::Instance();
    return app ? app->MainWindow() : nullptr;
}

// The dot must not be the first character, so ".profile" counts as having no extension, while
// "name." counts as having one. The name ".." passes the dot test and has to be excluded by
// itself.
bool HasExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name != QStringLiteral("..");
}

// The folder is searched for another spelling only when the exact name is missing. A folder
// holding several spellings of the name, none of them exact, counts as not existing, because
// StoredPathName then returns an empty string.
bool Exists(const std::string& path, bool ignore_case) {
    if (QFileInfo::exists(Qs(path))) return true;
    return ignore_case && !StoredPathName(path).empty();
}

std::string Replace(std::string text, const std::string& path) {
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

// The checks every choice passes before the dialog closes; false keeps it open.
bool AcceptChoice(const FileDialogOptions& options, const FileDialogCheck& check,
                  const std::vector<QString>& chosen, int index, std::vector<std::string>* out) {
    std::vector<std::string> paths;
    for (const QString& q : chosen) {
        const std::string path = Ansi(q);
        // A character lost in the conversion makes the way back differ from the original. Such a
        // path would name another file, so it is refused before any later check sees it.
        if (Qs(path) != q) {
            SystemMessageBox(options.title,
                             "The name " + path +
                                 " holds characters this program cannot use.\n\nPlease "
                                 "choose another name.",
                             MB_OK | MB_ICONWARNING);
            return false;
        }
        paths.push_back(path);
    }
    // Nothing chosen is refused without a message; the overwrite question below relies on there
    // being a first path.
    if (paths.empty()) return false;
    if (options.open && options.must_exist) {
        for (const std::string& path : paths) {
            // A folder does exist, but it is no file to open, so it is reported as not found too.
            if (QFileInfo(Qs(path)).isDir() || !Exists(path, options.ignore_case)) {
                SystemMessageBox(
                    options.title,
                    Replace("%s\nFile not found.\nCheck the file name and try again.", path),
                    MB_OK | MB_ICONWARNING);
                return false;
            }
        }
    }
    // The caller's check runs before the overwrite question, so the user is not asked to replace a
    // file whose name is then turned down.
    if (check && !check(paths, index)) return false;
    if (!options.open && options.overwrite_prompt && Exists(paths[0], options.ignore_case)) {
        const int answer = SystemMessageBox(
            options.title, Replace("%s already exists.\nDo you want to replace it?", paths[0]),
            MB_YESNO | MB_ICONWARNING);
        // Any answer but Yes refuses the choice, and the caller's list is left untouched, as it is
        // written only after the last check.
        if (answer != res::IDYES) return false;
    }
    *out = std::move(paths);
    return true;
}

test::FileDialogRequest RequestOf(const FileDialogOptions& options) {
    test::FileDialogRequest request;
    request.open = options.open;
    request.multi = options.multi;
    request.title = options.title;
    request.ok_text = options.ok_text;
    request.initial_folder = options.folder;
    request.initial_name = options.name;
    request.default_ext = options.default_ext;
    request.filter = options.filter;
    request.filter_index = options.filter_index;
    return request;
}

// Names as the dialog takes typed ones: in its folder, with the default extension.
QString Resolve(const std::string& name, const FileDialogOptions& options) {
    QString path = Qs(name);
    if (!QFileInfo(path).isAbsolute()) {
        const QString folder = options.folder.empty() ? QDir::currentPath() : Qs(options.folder);
        path = QDir(folder).absoluteFilePath(path);
    }
    // The path is cleaned before the extension test so that the test sees the real last part. With
    // the default extension "csv", "report" in "/data" becomes "/data/report.csv"; the name of an
    // existing folder gets no extension.
    path = QDir::cleanPath(path);
    if (!options.default_ext.empty() && !HasExtension(path) && !QFileInfo(path).isDir())
        path += QLatin1Char('.') + Qs(options.default_ext);
    return path;
}

// Plays the dialog without a window. Each pass takes one answer, and a refused one leads to the
// next, as a user would try again; the loop ends with an accepted choice, or with a missing or
// cancelling answer.
int RunAnswered(const FileDialogOptions& options, const FileDialogCheck& check,
                std::vector<std::string>* paths, int* filter_index) {
    const test::FileDialogRequest request = RequestOf(options);
    const int entries = static_cast<int>(ParseFilter(options.filter).size());
    int index = options.filter_index;
    for (;;) {
        std::optional<test::FileDialogAnswer> answer = test::AnswerFileDialogWithoutWindow(request);
        if (!answer || !answer->ok) return res::IDCANCEL;
        // An answer without an index of its own keeps the one in force, which may come from an
        // earlier, refused answer.
        if (answer->filter_index > 0) index = answer->filter_index;
        // The clamp needs at least one entry, since its upper bound would otherwise lie below 1.
        if (entries > 0) index = std::clamp(index, 1, entries);
        std::vector<QString> chosen;
        for (const std::string& name : answer->paths) chosen.push_back(Resolve(name, options));
        if (!options.multi && chosen.size() > 1) chosen.resize(1);
        if (AcceptChoice(options, check, chosen, index, paths)) {
            if (filter_index) *filter_index = index;
            return res::IDOK;
        }
    }
}

// Puts the checks between the user's OK and the closing of the dialog. It keeps references to the
// options, the check and the entries, so all three must outlive it.
class CheckedFileDialog : public QFileDialog {
public:
    CheckedFileDialog(QWidget* parent, const FileDialogOptions& options,
                      const FileDialogCheck& check, const std::vector<FilterEntry>& entries)
        : QFileDialog(parent), options_(options), check_(check), entries_(entries) {}

    // Filled only by an accept() whose checks passed; RunFileDialog reads it after exec().
    std::vector<std::string> chosen;

    // Qt reports the selected filter as text, so each entry is formatted again and compared.
    // Entries with the same text give the first one's index; with no match, as when there are no
    // filters, the starting index is returned.
    int SelectedIndex() const {
        const QString selected = selectedNameFilter();
        for (size_t i = 0; i < entries_.size(); ++i)
            if (QtNameFilter(entries_[i]) == selected) return static_cast<int>(i) + 1;
        return options_.filter_index;
    }

    void accept() override {
        const QStringList files = selectedFiles();
        for (const QString& file : files) {
            // A folder typed or chosen is opened, as the dialog does itself.
            if (QFileInfo(file).isDir()) {
                QFileDialog::accept();
                return;
            }
        }
        std::vector<QString> list(files.begin(), files.end());
        // Returning without calling the base class is what keeps the dialog open after a refusal.
        if (!AcceptChoice(options_, check_, list, SelectedIndex(), &chosen)) return;
        QFileDialog::accept();
    }

private:
    const FileDialogOptions& options_;
    const FileDialogCheck& check_;
    const std::vector<FilterEntry>& entries_;
};

}  // namespace

int RunFileDialog(QWidget* parent, const FileDialogOptions& options, const FileDialogCheck& check,
                  std::vector<std::string>* paths, int* filter_index) {
    std::vector<std::string> local;
    // A caller may pass null for the paths; the local list then takes them. Clearing at the start
    // means a cancelled dialog leaves the list empty.
    if (!paths) paths = &local;
    paths->clear();
    if (test::Installed()) return RunAnswered(options, check, paths, filter_index);

    const std::vector<FilterEntry> entries = ParseFilter(options.filter);
    CheckedFileDialog dialog(Owner(parent), options, check, entries);
    // The checks depend on accept() being able to leave the window open, which needs Qt's own
    // dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The overwrite question is asked after the caller's check.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(options.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(options.open && options.multi ? QFileDialog::ExistingFiles
                                                     : QFileDialog::AnyFile);
    if (!options.title.empty()) dialog.setWindowTitle(Qs(options.title));
    if (!options.ok_text.empty()) dialog.setLabelText(QFileDialog::Accept, Qs(options.ok_text));
    if (!options.default_ext.empty()) dialog.setDefaultSuffix(Qs(options.default_ext));
    QStringList filters;
    for (const FilterEntry& entry : entries) filters << QtNameFilter(entry);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index out of range picks the nearest entry: of three filters, 0 selects the first and
        // 7 the third.
        const int index = std::clamp(options.filter_index, 1, static_cast<int>(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    // The folder is set before the name, so a relative name is looked up in that folder.
    if (!options.folder.empty()) dialog.setDirectory(Qs(options.folder));
    if (!options.name.empty()) dialog.selectFile(Qs(options.name));
    if (dialog.exec() != QDialog::Accepted) return res::IDCANCEL;
    *paths = dialog.chosen;
    if (filter_index) *filter_index = dialog.SelectedIndex();
    return res::IDOK;
}

std::optional<std::string> BrowseFolder(QWidget* parent, std::string_view title) {
    const std::string caption = title.empty() ? "Select directory:" : std::string(title);
    QString folder;
    if (test::Installed()) {
        test::FileDialogRequest request;
        request.folder = true;
        request.title = caption;
        std::optional<test::FileDialogAnswer> answer = test::AnswerFileDialogWithoutWindow(request);
        // An answer without a path counts as cancelled, which also keeps front() from being called
        // on an empty list.
        if (!answer || !answer->ok || answer->paths.empty()) return std::nullopt;
        folder = Qs(answer->paths.front());
    } else {
        folder = QFileDialog::getExistingDirectory(
            Owner(parent), Qs(caption), QString(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (folder.isEmpty()) return std::nullopt;
    }
    const std::string path = Ansi(folder);
    // A name the code page cannot hold would name another folder.
    if (Qs(path) != folder) return std::nullopt;
    return path;
}

// Only the last part may differ in case; the folder part must exist as written. With just
// "report.csv" in "/data", "/data/REPORT.CSV" gives "/data/report.csv". If "Report.csv" is there
// as well, the result is empty, since neither can be preferred.
std::string StoredPathName(const std::string& path) {
    const QString q = Qs(path);
    if (path.empty()) return {};
    if (QFileInfo::exists(q)) return path;
    const QFileInfo info(q);
    const QDir folder = info.dir();
    if (!folder.exists()) return {};
    // Hidden and system entries are listed too, as they can be the match or make it ambiguous.
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    int matches = 0;
    for (const QString& name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) {
            found = name;
            ++matches;
        }
    }
    if (matches != 1) return {};
    return Ansi(folder.filePath(found));
}

}  // namespace plat
