#include "app/results/holding_actions.hpp"
#include "app/results/results_window.hpp"
#include "app/rpp_plugin_extractor_app.hpp"

#include <QPushButton>

namespace vireloup::app {

namespace {

RunLists lists_of(const RPPPluginExtractorApp& app)
{
    return {app.rpp_files, app.plugin_folders, app.match_by_files,
            app.match_by_files ? app.chosen_resource_folder() : std::string()};
}

} // namespace

void RPPPluginExtractorApp::keep_results(std::shared_ptr<const ResultsData> data)
{
    // A run holds every command until it ends: the lists are still its own.
    last_results = std::move(data);
    results_lists = lists_of(*this);
    if (results_window != nullptr && results_window->isVisible() && last_results != nullptr) {
        // The open window would show the earlier run: this one takes its place.
        open_results_view();
    }
    update_results_offer();
}

void RPPPluginExtractorApp::update_results_offer()
{
    if (show_results_button == nullptr) {
        return;
    }
    const bool current = last_results != nullptr && results_lists == lists_of(*this);
    show_results_button->setVisible(step == 2 && current);
    if (results_window != nullptr && &results_window->data() == last_results.get()) {
        results_window->set_stale(!current);
    }
}

void RPPPluginExtractorApp::open_results_view()
{
    if (last_results == nullptr || results_lists != lists_of(*this)) {
        return;
    }
    if (results_window != nullptr && &results_window->data() == last_results.get()) {
        results_window->show();
        results_window->raise();
        results_window->activateWindow();
        return;
    }
    if (results_window != nullptr) {
        results_window->close();
    }
    ResultsServices view_services;
    view_services.dialogs = services.dialogs;
    view_services.platform = services.platform;
    view_services.start_program = services.start_program;
    view_services.settings_file = services.settings_file;
    view_services.measure = services.measure_results;
    view_services.read_references = services.read_references;
    results_window = new ResultsWindow(last_results, std::move(view_services), root);
    new HoldingActions(*results_window, results_window->dialogs(), services.settings_file);
    results_window->show();
}

} // namespace vireloup::app
