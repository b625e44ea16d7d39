#pragma once

#include "app/dialogs.hpp"
#include "common/platform.hpp"

class QWidget;

namespace vireloup::app {

// The dialogs and message boxes of Qt, modal over the window. People get the
// platform's native file dialogs; tests ask for Qt's own, which they can drive
// (a native dialog lives outside the program's widgets).
class QtDialogs final : public Dialogs {
public:
    enum class FileDialogStyle { Native, QtOwn };

    explicit QtDialogs(QWidget* parent, FileDialogStyle style = FileDialogStyle::Native,
                       Platform platform = host_platform());

    // The window the dialogs are modal over (may be set after construction).
    void set_parent(QWidget* parent) noexcept { parent_ = parent; }

    QStringList open_files(const QString& title, const QList<FileType>& types) override;
    QString open_file(const QString& title, const QList<FileType>& types) override;
    QString save_file(const QString& title, const QList<FileType>& types, const QString& default_extension,
                      const QString& initial_name) override;
    QString choose_folder(const QString& title) override;
    void start_next_dialog_in(const QString& folder) override { next_start_ = folder; }

    void show_info(const QString& title, const QString& text) override;
    void show_warning(const QString& title, const QString& text) override;
    void show_error(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    bool ask_yes_no_default_no(const QString& title, const QString& text) override;
    QStringList choose_items(const QString& title, const QString& text, const QStringList& items,
                             const QList<bool>& checked) override;
    std::unique_ptr<Dialogs> over(QWidget* window) override;

private:
    QWidget* parent_;
    FileDialogStyle style_;
    Platform platform_;
    QString next_start_;
};

} // namespace vireloup::app
