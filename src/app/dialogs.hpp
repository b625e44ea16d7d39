#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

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

    // The same question with No as the default button, for a Yes that risks
    // something; as ask_yes_no where the dialogs have no default button.
    virtual bool ask_yes_no_default_no(const QString& title, const QString& text)
    {
        return ask_yes_no(title, text);
    }

    // Some of `items` chosen in a list of check boxes, those of `checked`
    // checked at first; the chosen ones in the list's order, none when
    // cancelled. Where the dialogs have no such list: the list in the text
    // of a yes/no question, Yes taking those checked.
    virtual QStringList choose_items(const QString& title, const QString& text, const QStringList& items,
                                     const QList<bool>& checked)
    {
        QString question = text;
        QStringList taken;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i < checked.size() && checked[i]) {
                question += QStringLiteral("\n") + items[i];
                taken.push_back(items[i]);
            }
        }
        return ask_yes_no(title, question) ? taken : QStringList();
    }

    // The same dialogs modal over another window, so that a second window's
    // boxes belong to it and never bring the first to the front; nothing
    // when these have no window to be modal over (then these serve).
    virtual std::unique_ptr<Dialogs> over(QWidget* window)
    {
        (void)window;
        return nullptr;
    }
};

} // namespace vireloup::app
