#include "app/file_types.hpp"
#include "app/rpp_plugin_extractor_app.hpp"

#include "app/window_style.hpp"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSizePolicy>

#include <algorithm>
#include <ranges>

namespace vireloup::app {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& entry)
{
    return std::ranges::find(list, entry) != list.end();
}

} // namespace

void RPPPluginExtractorApp::add_entries(const std::vector<std::string>& entries)
{
    std::vector<std::string>& list = current_list();
    for (const std::string& entry : entries) {
        if (!contains(list, entry)) {
            list.push_back(entry);
            append_row(entry);
        }
    }
    update_ui();
}

void RPPPluginExtractorApp::add_rpp_files()
{
    const QStringList chosen =
        dialogs().open_files(QStringLiteral("Select RPP files"),
                             match_by_files ? files_mode_project_file_types() : project_file_types());
    std::vector<std::string> entries;
    for (const QString& path : chosen) {
        entries.push_back(path.toStdString());
    }
    add_entries(entries);
}

void RPPPluginExtractorApp::add_plugin_folder()
{
    const QString folder = dialogs().choose_folder(QStringLiteral("Select plugin folder"));
    std::vector<std::string> entries;
    if (!folder.isEmpty()) {
        entries.push_back(folder.toStdString());
    }
    add_entries(entries);
}

void RPPPluginExtractorApp::remove_items()
{
    std::vector<int> selected;
    for (const QModelIndex& index : file_listbox->selectionModel()->selectedIndexes()) {
        selected.push_back(index.row());
    }
    std::ranges::sort(selected);
    std::vector<std::string>& list = current_list();
    for (int row : std::views::reverse(selected)) {
        delete file_listbox->takeItem(row);
        if (static_cast<std::size_t>(row) < list.size()) {
            list.erase(list.begin() + row);
        }
    }
    update_ui();
}

void RPPPluginExtractorApp::clear_all()
{
    file_listbox->clear();
    current_list().clear();
    update_ui();
}

void RPPPluginExtractorApp::update_ui()
{
    std::size_t count = 0;
    if (step == 1) {
        count = rpp_files.size();
        count_label->setText(QStringLiteral("%1 RPP file(s) selected").arg(count));
    } else {
        count = plugin_folders.size();
        count_label->setText(QStringLiteral("%1 plugin folder(s) selected").arg(count));
    }
    // During a run every command stays disabled; the run's end refreshes.
    next_button->setEnabled(count > 0 && !busy());
    update_resource_folder_row();
}

void RPPPluginExtractorApp::next_step()
{
    if (step == 1) {
        analyze_rpp_files();
    } else if (step == 2) {
        compare_and_export();
    }
}

void RPPPluginExtractorApp::switch_to_step2()
{
    step = 2;
    title_label->setText(QStringLiteral("Step 2: Select plugin folders"));
    list_frame->setTitle(QStringLiteral("Selected plugin folders"));
    file_listbox->clear();
    rebuild_step_buttons(2);
    next_button->setText(QStringLiteral("Analyze"));
    show_step2_side_buttons(true);
    next_button->setEnabled(false);
    set_status(QStringLiteral("%1 RPP files analyzed - Select plugin folders").arg(analyzed_plugins.size()),
               QString::fromLatin1(style::status_ready));
    progress->setValue(0);
    update_ui();
}

void RPPPluginExtractorApp::switch_to_step1()
{
    step = 1;
    title_label->setText(QStringLiteral("Step 1: Select RPP files"));
    list_frame->setTitle(QStringLiteral("Selected RPP files"));
    file_listbox->clear();
    rebuild_step_buttons(1);
    next_button->setText(QStringLiteral("Next"));
    show_step2_side_buttons(false);
    update_ui();
}

void RPPPluginExtractorApp::show_step2_side_buttons(bool on)
{
    // One width for both, and the space of a hidden Show results kept at
    // step 2, so that Next stays centred; at step 1 Next is alone.
    back_button->setMinimumWidth(0);
    show_results_button->setMinimumWidth(0);
    const int width = std::max(back_button->sizeHint().width(), show_results_button->sizeHint().width());
    back_button->setMinimumWidth(width);
    show_results_button->setMinimumWidth(width);
    QSizePolicy policy = show_results_button->sizePolicy();
    policy.setRetainSizeWhenHidden(on);
    show_results_button->setSizePolicy(policy);
    back_button->setVisible(on);
    show_results_button->setVisible(on && last_results != nullptr);
}

void RPPPluginExtractorApp::go_back()
{
    switch_to_step1();
    fill_list(rpp_files);
}

void RPPPluginExtractorApp::remove_with_key()
{
    if (!busy() && !file_listbox->selectedItems().isEmpty()) {
        remove_items();
    }
}

} // namespace vireloup::app
