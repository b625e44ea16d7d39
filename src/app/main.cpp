// The vireloup program: the wizard window.
#include "app/app_services.hpp"
#include "app/image_support.hpp"
#include "app/qt_dialogs.hpp"
#include "app/report_opener.hpp"
#include "app/resource_dir.hpp"
#include "app/rpp_plugin_extractor_app.hpp"
#include "app/system_fonts.hpp"
#include "common/local_time.hpp"
#include "reaper/existing_resource_folder.hpp"
#include "reaper/plugin_cache.hpp"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <iostream>
#include <vector>

// Both parameters, unused: on Windows Qt's entry point calls main(argc, argv)
// from WinMain.
int main(int /*argc*/, char** /*argv*/)
{
    using namespace vireloup;
    using namespace vireloup::app;

    // Qt gets only the program's name: the window reads no command line, and
    // Qt's own options (-style, -platform...) are not taken from it either.
    // The one exception: under Wine, the font engine that works there.
    static char program_name[] = "vireloup";
    static std::vector<char*> qt_argv = {program_name};
    for (const char* argument : platform_arguments()) {
        qt_argv.push_back(const_cast<char*>(argument));
    }
    qt_argv.push_back(nullptr);
    static int qt_argc = static_cast<int>(qt_argv.size()) - 1;
    QApplication application(qt_argc, qt_argv.data());
    fill_in_missing_fonts();
    // Where QSettings keeps the window's remembered choices.
    QCoreApplication::setOrganizationName(QStringLiteral("Vireloup"));
    QCoreApplication::setApplicationName(QStringLiteral("vireloup"));

    IMAGE_SUPPORT_AVAILABLE = decide_image_support(QImageReader::supportedImageFormats(), std::cout);

    QWidget root;
    QtDialogs dialogs(&root);
    const SystemClock clock;

    AppServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    services.open_report = make_report_opener(host_platform(), std::cerr);
    services.image_support_available = IMAGE_SUPPORT_AVAILABLE;
    // The files mode identifies plug-ins with Reaper's cache, when Reaper is
    // set up on this machine; a cache folder that cannot be read is named as
    // a cache file that cannot be.
    services.read_cache = [](const std::string& folder) -> PluginCache {
        if (folder.empty()) {
            return PluginCache{};
        }
        auto cache = read_plugin_cache(folder);
        if (!cache) {
            PluginCache none;
            none.unread_files.push_back(std::move(cache.error()));
            return none;
        }
        return std::move(*cache);
    };
    services.find_resource_folder = existing_default_resource_folder;
    // The window fits the screen it opens on: the one under the pointer,
    // where window managers usually place a new window.
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos()); screen != nullptr) {
        services.screen_area = screen->availableGeometry().size();
    } else if (const QScreen* primary = QGuiApplication::primaryScreen(); primary != nullptr) {
        services.screen_area = primary->availableGeometry().size();
    }
    services.resource_dir = program_files_dir(QCoreApplication::applicationDirPath(), host_platform());

    RPPPluginExtractorApp window(&root, std::move(services));
    root.show();
    const int status = QApplication::exec();
    // A report that was being written when the window closed is finished
    // first: the program never ends in the middle of writing a file.
    window.work.finish_writes();
    if (window.work.jobs_running()) {
        // The window was closed during a run: a project that is being read
        // cannot be interrupted and its result is no longer wanted. End now
        // rather than wait for it; nothing is left to save.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(status);
    }
    return status;
}
