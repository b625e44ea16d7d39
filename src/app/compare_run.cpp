#include "app/rpp_plugin_extractor_app.hpp"

namespace vireloup::app {

void RPPPluginExtractorApp::compare_and_export() {}

} // namespace vireloup::app
