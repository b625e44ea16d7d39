#include "app/rpp_plugin_extractor_app.hpp"

namespace vireloup::app {

void RPPPluginExtractorApp::save_current_session() {}

void RPPPluginExtractorApp::load_saved_session() {}

void RPPPluginExtractorApp::show_help() {}

} // namespace vireloup::app
