// CControlFile: the framework's file dialog for opening and saving one or several files, with
// the debug-log record of each request, letter-case normalisation of the chosen name and a
// check of its extension against the selected filter entry that keeps the dialog open.
//
// Filters read "description|patterns|description|patterns|", patterns separated by ';'
// ("Excel Files (*.xlsx)|*.xlsx|Text (*.csv;*.txt)|*.csv;*.txt|"). Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QWidget;
struct List;

// Flags of the request (the values of the Windows dialog's OFN_ flags, so the log reads the
// same).
inline constexpr uint32_t OFN_READONLY = 0x1;
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x4;
inline constexpr uint32_t OFN_NOCHANGEDIR = 0x8;
inline constexpr uint32_t OFN_ALLOWMULTISELECT = 0x200;
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;
inline constexpr uint32_t OFN_EXPLORER = 0x80000;

class CControlFile {
public:
    // open: an open dialog, else save. old_style: the older look (callers pass the setting
    // "Controls"/"Old File Dialog"); Qt's dialog has one look, so it only shows in the log.
    // A null parent means the main window.
    CControlFile(bool open, bool old_style, QWidget* parent = nullptr);

    // Asks for one file. path: in, the initial name; out, the chosen full path. folder: the
    // initial folder (a file's path opens its folder), or null. flags add to the dialog's own
    // (OFN_FILEMUSTEXIST). A StatusCode: kStatusOk (0) when a file was chosen, kStatusUserAbort
    // (-4) when cancelled.
    int Run(int normalise, uint32_t flags, const char* title, const char* ok_text,
            const char* filter, const char* default_ext, std::string& path, const char* folder);

    // Asks for several files of one folder. kStatusOk (0) with *list created (List_Create) and
    // holding the chosen full paths as owned texts (the caller frees it with List_Free);
    // kStatusUserAbort (-4) when cancelled (no list is created); kStatusNoMemory (-100).
    int RunMultiple(int normalise, uint32_t flags, const char* title, const char* ok_text,
                    const char* filter, const char* default_ext, const char* initial_name,
                    const char* folder, List** list);

    // The extension check of a chosen path against entry `index` (1-based) of the filter:
    // empty when the path is accepted, else the message that says why.
    static std::string CheckExtension(const char* filter, int index, const char* path);

    // The message for a file another program holds open.
    static std::string InUseMessage(const char* path);

    // The folder the dialog opens in for a requested initial folder (empty for none).
    static std::string InitialFolder(const char* folder);

    // The filter entry selected when the dialog closed (1-based).
    int FilterIndex() const { return filter_index_; }

private:
    int RunDialog(uint32_t flags, const char* title, const char* ok_text, const char* filter,
                  const char* default_ext, const std::string& name, const char* folder, bool multi,
                  std::vector<std::string>* paths);

    bool open_;
    bool old_style_;
    QWidget* parent_;
    int normalise_ = 0;
    uint32_t flags_ = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    int filter_index_ = 1;
};
