#include "app/rpp_plugin_extractor_app.hpp"

#include "app/command_guard.hpp"
#include "app/path_row_delegate.hpp"
#include "app/window_content.hpp"
#include "app/window_size.hpp"
#include "app/window_style.hpp"
#include "common/path_text.hpp"
#include "project/extract_plugins.hpp"
#include "project/read_fx_references.hpp"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <utility>

namespace vireloup::app {

RPPPluginExtractorApp::RPPPluginExtractorApp(QWidget* root_window, AppServices app_services)
    : root(root_window), services(std::move(app_services)), work(services.reader_threads)
{
    if (!services.read_project_and_references && !services.read_project && !services.read_references) {
        services.read_project_and_references = [](const std::string& path) {
            auto read = read_names_and_references(path);
            if (!read) {
                return ProjectRead{std::unexpected(std::move(read.error())), std::nullopt};
            }
            return ProjectRead{std::move(read->names), std::move(read->references)};
        };
    }
    if (!services.read_project) {
        services.read_project = &extract_plugins;
    }
    if (!services.read_references) {
        services.read_references = &read_fx_references;
    }
    if (!services.list_projects) {
        services.list_projects = &list_project_folder;
    }
    work.stop_when_closed(root);

    root->setWindowTitle(QStringLiteral("Vireloup"));
    root->resize(initial_window_size(services.screen_area, usual_window_frame));

    bg_dark = QString::fromLatin1(style::bg_dark);
    bg_light = QString::fromLatin1(style::bg_light);
    btn_dark = QString::fromLatin1(style::btn_dark);
    btn_hover = QString::fromLatin1(style::btn_hover);
    text_light = QString::fromLatin1(style::text_light);
    text_dark = QString::fromLatin1(style::text_dark);

    const style::Colours colours{bg_dark, bg_light, btn_dark, btn_hover, text_light, text_dark};
    content = make_window_content(root, services.screen_area, usual_window_frame,
                                  style::scroll_bar_style_sheet(colours));
    content->setObjectName(QString::fromLatin1(style::content_name));
    content->setStyleSheet(style::window_style_sheet(colours));

    rpp_files.clear();
    plugin_folders.clear();
    analyzed_plugins.clear();
    step = 1;
    match_by_files = remembered_match_by_files();

    create_widgets();
    accept_list_drops();
    // The minimum size holds from the start, not only once the window shows.
    root->layout()->activate();
}

RPPPluginExtractorApp::~RPPPluginExtractorApp() = default;

void RPPPluginExtractorApp::run_command(const char* name, const std::function<void()>& command)
{
    const std::optional<std::string> failure = run_guarded(name, command, *services.errors);
    if (!failure || work.stop_requested()) {
        return;
    }
    // The run has put the window back; the user sees what went wrong.
    run_guarded(
        name,
        [&] {
            dialogs().show_error(QStringLiteral("Error"),
                                 QStringLiteral("Unexpected failure:\n") + QString::fromStdString(*failure));
        },
        *services.errors);
}

void RPPPluginExtractorApp::open_next_dialog_for(FileKind kind)
{
    dialogs().start_next_dialog_in(DialogFolders(services.settings_file).start_for(kind));
}

void RPPPluginExtractorApp::remember_choice(FileKind kind, const QString& chosen)
{
    DialogFolders(services.settings_file).remember(kind, chosen, services.platform);
}

QString RPPPluginExtractorApp::display_name(const std::string& path) const
{
    return QString::fromStdString(final_component(path, services.platform));
}

void RPPPluginExtractorApp::append_row(const std::string& path)
{
    auto* item = new QListWidgetItem(display_name(path), file_listbox);
    item->setToolTip(QString::fromStdString(path));
    item->setData(PathRowDelegate::path_role, QString::fromStdString(path));
}

void RPPPluginExtractorApp::fill_list(const std::vector<std::string>& entries)
{
    file_listbox->clear();
    for (const std::string& entry : entries) {
        append_row(entry);
    }
}

std::vector<std::string>& RPPPluginExtractorApp::current_list()
{
    return step == 1 ? rpp_files : plugin_folders;
}

void RPPPluginExtractorApp::place_in_grid(QWidget* widget, int row, QMargins padding, Qt::Alignment alignment)
{
    // A layout, not a wrapper widget, carries the padding: when the widget
    // is hidden the layout is empty and the grid gives the cell no space.
    auto* cell = new QVBoxLayout;
    cell->setContentsMargins(padding);
    cell->setSpacing(0);
    cell->addWidget(widget, 0, alignment);
    grid->addLayout(cell, row, 0);
}

void RPPPluginExtractorApp::set_status(const QString& text, const QString& colour)
{
    status_label->setText(text);
    status_label->setStyleSheet(style::status_style_sheet(colour, bg_dark));
}

void RPPPluginExtractorApp::set_status_font(const QFont& font)
{
    status_label->setFont(font);
}

RPPPluginExtractorApp::StatusLook RPPPluginExtractorApp::status_look() const
{
    return {status_label->text(), status_label->styleSheet(), status_label->font()};
}

void RPPPluginExtractorApp::restore_status(const StatusLook& look)
{
    status_label->setText(look.text);
    status_label->setStyleSheet(look.sheet);
    status_label->setFont(look.font);
}

RPPPluginExtractorApp::BusyScope::BusyScope(RPPPluginExtractorApp& app) : app_(app)
{
    if (app_.busy_depth_++ == 0) {
        app_.set_busy(true);
    }
}

RPPPluginExtractorApp::BusyScope::~BusyScope()
{
    if (--app_.busy_depth_ == 0) {
        app_.set_busy(false);
    }
}

void RPPPluginExtractorApp::set_busy(bool on)
{
    for (QPushButton* button : session_buttons) {
        button->setEnabled(!on);
    }
    for (QPushButton* button : button_frame->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        button->setEnabled(!on);
    }
    if (match_checkbox != nullptr) {
        match_checkbox->setEnabled(!on);
    }
    back_button->setEnabled(!on);
    show_results_button->setEnabled(!on);
    if (resource_folder_button != nullptr) {
        resource_folder_button->setEnabled(!on);
    }
    if (on) {
        next_button->setEnabled(false);
    } else {
        update_ui();
    }
}

bool RPPPluginExtractorApp::wait_until_idle(int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    while (busy() || work.waiting()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace vireloup::app
