#include "app/results/holding_actions.hpp"
#include "app/results/results_window.hpp"
#include "app/rpp_plugin_extractor_app.hpp"

#include <QPushButton>

namespace vireloup::app {

void RPPPluginExtractorApp::keep_results(std::shared_ptr<const ResultsData> data)
{
    last_results = std::move(data);
    show_results_button->setVisible(step == 2 && last_results != nullptr);
}

void RPPPluginExtractorApp::open_results_view()
{
    if (last_results == nullptr) {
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
    results_window = new ResultsWindow(last_results, std::move(view_services), root);
    new HoldingActions(*results_window, *services.dialogs, services.settings_file);
    results_window->show();
}

} // namespace vireloup::app
