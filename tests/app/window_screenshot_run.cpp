// The step window as the README pictures it, shown on a screen of the
// caller's choosing for scripts/screenshot-steps.sh, which photographs that
// screen. Not a CTest test: it takes its step and how long to stay up,
//   window_screenshot_run STEP SECONDS   (QT_QPA_PLATFORM=xcb)
// Step 1 lists a user's projects (two named alike); step 2 has them analysed
// and lists three folders named "plugins", the files mode on and the
// keyboard focus on Analyze.
#include "window_fixture.hpp"

#include "app/image_support.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace vireloup::app::testing {
namespace {

TEST(WindowScreenshotRun, ShowsTheStep)
{
    const QStringList arguments = QCoreApplication::arguments();
    ASSERT_GE(arguments.size(), 3) << "usage: window_screenshot_run STEP SECONDS";
    const int step = arguments[1].toInt();
    const int seconds = arguments[2].toInt();

    QTemporaryDir settings;
    WindowOptions options;
    options.with_resource_dir(QStringLiteral(VIRELOUP_ASSETS_DIR)).on(Platform::Linux);
    options.image_support = decide_image_support(QImageReader::supportedImageFormats(), std::cout);
    options.settings_file = settings.filePath(QStringLiteral("settings.ini"));
    options.screen_area = QGuiApplication::primaryScreen()->availableGeometry().size();
    Window w(options);
    w->services.find_resource_folder = [] { return std::optional<std::string>("/home/ana/.config/REAPER"); };

    // A user's library, two of its projects named alike.
    const std::vector<std::string> projects = {
        "/home/ana/Music/Reaper/Ballad/ballad.rpp",
        "/home/ana/Music/Reaper/Live set 2024/live-set.rpp",
        "/home/ana/Music/Reaper/Live set 2024/Templates/Drums.RTrackTemplate",
        "/home/ana/Music/Reaper/Band/Demo/mix.rpp",
        "/home/ana/Music/Reaper/Band/Album/Track 03 - a song whose folder has a long name/mix.rpp",
    };
    w->set_match_by_files(true);
    w->add_entries(projects);
    if (step == 2) {
        for (const std::string& project : projects) {
            w->analyzed_plugins.insert_or_assign(project, PluginNameSet{});
        }
        w->switch_to_step2();
        w->add_entries(
            {"/usr/lib/vst/plugins", "/home/ana/.vst3/plugins", "/home/ana/Audio/Bundles/Waves/plugins"});
    }
    w.root.show();
    if (step == 2) {
        // As Tab does it: the focus on Analyze, scrolled into view.
        w.root.activateWindow();
        w->next_button->setFocus(Qt::TabFocusReason);
        if (auto* area = w.root.findChild<QScrollArea*>()) {
            area->ensureWidgetVisible(w->next_button);
        }
    }
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace
} // namespace vireloup::app::testing
