#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vireloup::app {

// One entry of a file dialog's type list, such as ("Reaper files", "*.rpp").
struct FileType {
    QString label;
    QString pattern;
};

// Every file dialog, folder dialog and message box of the window goes through
// this interface: Qt's dialogs for people, a scripted fake for tests.
// A cancelled dialog returns an empty result.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual QStringList open_files(const QString& title, const QList<FileType>& types) = 0;
    virtual QString open_file(const QString& title, const QList<FileType>& types) = 0;
    // default_extension such as ".txt", added when the chosen name has none.
    virtual QString save_file(const QString& title, const QList<FileType>& types,
                              const QString& default_extension, const QString& initial_name) = 0;
    virtual QString choose_folder(const QString& title) = 0;
    // The folder the next file or folder dialog opens in; "" leaves it to
    // the toolkit. It holds for that one dialog only.
    virtual void start_next_dialog_in(const QString& folder) { (void)folder; }

    virtual void show_info(const QString& title, const QString& text) = 0;
    virtual void show_warning(const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
};

} // namespace vireloup::app
