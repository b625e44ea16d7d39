#include "app/qt_dialogs.hpp"

#include "app/file_types.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vireloup::app {

namespace {

void apply_style(QFileDialog& dialog, QtDialogs::FileDialogStyle style)
{
    if (style == QtDialogs::FileDialogStyle::QtOwn) {
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    }
}

// The folder given for this dialog, used once.
void open_in(QFileDialog& dialog, QString& start)
{
    if (!start.isEmpty()) {
        dialog.setDirectory(start);
    }
    start.clear();
}

// File names, list rows and paths can look like markup: every box shows its
// text as it is.
QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton default_button)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_button);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QtDialogs::QtDialogs(QWidget* parent, FileDialogStyle style, Platform platform)
    : parent_(parent), style_(style), platform_(platform)
{
}

QStringList QtDialogs::open_files(const QString& title, const QList<FileType>& types)
{
    QFileDialog dialog(parent_, title);
    apply_style(dialog, style_);
    open_in(dialog, next_start_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(name_filters(types, platform_));
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    QStringList chosen = dialog.selectedFiles();
    for (QString& path : chosen) {
        path = system_path(path, platform_);
    }
    return chosen;
}

QString QtDialogs::open_file(const QString& title, const QList<FileType>& types)
{
    QFileDialog dialog(parent_, title);
    apply_style(dialog, style_);
    open_in(dialog, next_start_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters(types, platform_));
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return system_path(dialog.selectedFiles().value(0), platform_);
}

QString QtDialogs::save_file(const QString& title, const QList<FileType>& types,
                             const QString& default_extension, const QString& initial_name)
{
    QFileDialog dialog(parent_, title);
    apply_style(dialog, style_);
    open_in(dialog, next_start_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(name_filters(types, platform_));
    QString suffix = default_extension;
    if (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    dialog.setDefaultSuffix(suffix);
    if (!initial_name.isEmpty()) {
        dialog.selectFile(initial_name);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    // Native dialogs do not all honour the default suffix.
    return with_default_extension(system_path(dialog.selectedFiles().value(0), platform_), default_extension,
                                  platform_);
}

QString QtDialogs::choose_folder(const QString& title)
{
    QFileDialog dialog(parent_, title);
    apply_style(dialog, style_);
    open_in(dialog, next_start_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return system_path(dialog.selectedFiles().value(0), platform_);
}

void QtDialogs::show_info(const QString& title, const QString& text)
{
    show_box(parent_, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::show_warning(const QString& title, const QString& text)
{
    show_box(parent_, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::show_error(const QString& title, const QString& text)
{
    show_box(parent_, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text)
{
    return show_box(parent_, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtDialogs::ask_yes_no_default_no(const QString& title, const QString& text)
{
    return show_box(parent_, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) == QMessageBox::Yes;
}

QStringList QtDialogs::choose_items(const QString& title, const QString& text, const QStringList& items,
                                    const QList<bool>& checked)
{
    QDialog dialog(parent_);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text, &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    list->setAccessibleName(title);
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i], list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(i < checked.size() && checked[i] ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(items[i]);
    }
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* all = buttons->addButton(QStringLiteral("Check all"), QDialogButtonBox::ActionRole);
    auto* none = buttons->addButton(QStringLiteral("Check none"), QDialogButtonBox::ActionRole);
    const auto check_every = [list](Qt::CheckState state) {
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setCheckState(state);
        }
    };
    QObject::connect(all, &QPushButton::clicked, &dialog, [check_every] { check_every(Qt::Checked); });
    QObject::connect(none, &QPushButton::clicked, &dialog, [check_every] { check_every(Qt::Unchecked); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Room for long paths; the tooltip has the whole of each.
    dialog.resize(640, 400);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    QStringList chosen;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) {
            chosen.push_back(items[i]);
        }
    }
    return chosen;
}

std::unique_ptr<Dialogs> QtDialogs::over(QWidget* window)
{
    return std::make_unique<QtDialogs>(window, style_, platform_);
}

} // namespace vireloup::app
