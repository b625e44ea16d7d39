// Shows the window at step 2 after a run in the files mode, with the results
// window beside it, and saves a picture of the screen: the README's
// screenshot. Run under a virtual screen (scripts/screenshot-results.sh,
// scripts/screenshot-results-realworld.sh):
//
//   results_screenshot PICTURE.png [--reaper RESOURCE_FOLDER] [--select shell|group]
//                      PROJECT... -- PLUGIN_FOLDER...
//
// With a resource folder, Reaper's cache and FX folders there name and mark
// the rows. A screen narrower than 1600 pixels shows the results window
// alone, filling it. The row shown in the details is a shell file the
// projects load from (or with --select group a plug-in of several files),
// else the other kind, else the second row.
#include "app/app_services.hpp"
#include "app/dialogs.hpp"
#include "app/results/results_model.hpp"
#include "app/results/results_window.hpp"
#include "app/rpp_plugin_extractor_app.hpp"
#include "common/local_time.hpp"
#include "reaper/plugin_cache.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace vireloup;
using namespace vireloup::app;

namespace {

// Saves the report beside the picture and answers "no" to opening it.
class ScriptedDialogs final : public Dialogs {
public:
    explicit ScriptedDialogs(QString report) : report_(std::move(report)) {}
    QStringList open_files(const QString&, const QList<FileType>&) override { return {}; }
    QString open_file(const QString&, const QList<FileType>&) override { return {}; }
    // Answers with the path given to the constructor, which main places in the temporary folder,
    // so no file dialog waits for a user.
    QString save_file(const QString&, const QList<FileType>&, const QString&, const QString&) override
    {
        return report_;
    }
    QString choose_folder(const QString&) override { return {}; }
    void show_info(const QString&, const QString&) override {}
    void show_warning(const QString&, const QString&) override {}
    // With nobody there to close a message box, errors go to the terminal.
    void show_error(const QString&, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool ask_yes_no(const QString&, const QString&) override { return false; }

private:
    QString report_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: results_screenshot PICTURE.png PROJECT... -- PLUGIN_FOLDER...\n");
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[1]);
    std::vector<std::string> projects;
    std::vector<std::string> folders;
    std::string reaper;
    std::string select = "shell";
    bool after = false;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--reaper" && i + 1 < argc) {
            reaper = argv[++i];
        } else if (argument == "--select" && i + 1 < argc) {
            select = argv[++i];
        } else if (argument == "--") {
            after = true;
        } else {
            (after ? folders : projects).push_back(argument);
        }
    }
    const QDir temp = QDir::temp();
    ScriptedDialogs dialogs(temp.filePath(QStringLiteral("vireloup-screenshot-report.txt")));
    const SystemClock clock;
    AppServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    services.settings_file = temp.filePath(QStringLiteral("vireloup-screenshot.ini"));
    services.resource_dir = QString::fromLocal8Bit(VIRELOUP_ASSETS_DIR);
    QFile::remove(services.settings_file);
    if (!reaper.empty()) {
        services.find_resource_folder = [reaper] { return std::optional<std::string>(reaper); };
        services.read_cache = [](const std::string& folder) {
            return read_plugin_cache(folder).value_or(PluginCache{});
        };
    }

    QWidget root;
    RPPPluginExtractorApp window(&root, std::move(services));
    root.move(0, 0);
    root.show();
    window.set_match_by_files(true);
    window.add_entries(projects);
    window.analyze_rpp_files();
    window.add_entries(folders);
    window.compare_and_export();
    window.open_results_view();
    ResultsWindow& results = *window.results_window;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() < 1600) {
        results.setGeometry(screen);
    } else {
        results.move(root.width() + 20, 0);
        results.resize(screen.width() - root.width() - 20, std::min(screen.height(), 1000));
    }
    results.group_box->setChecked(true);
    const ResultsModel& model = results.model();
    int shell_row = -1;
    int group_row = -1;
    for (int r = 0; r < model.rowCount(); ++r) {
        const std::size_t at = model.row_index(r);
        const ResultRow& row = model.rows()[at];
        // A shell the projects load from, else the first shell.
        if (!row.shell.empty() &&
            (shell_row < 0 || (row.status == RowStatus::Used &&
                               model.rows()[model.row_index(shell_row)].status != RowStatus::Used))) {
            shell_row = r;
        }
        if (group_row < 0 && model.groups().members[model.groups().group_of[at]].size() > 1) {
            group_row = r;
        }
    }
    const int first = select == "group" ? group_row : shell_row;
    const int second = select == "group" ? shell_row : group_row;
    const int shown = first >= 0 ? first : (second >= 0 ? second : std::min(1, model.rowCount() - 1));
    results.table->selectRow(shown);
    results.table->scrollTo(model.index(shown, 0), QAbstractItemView::PositionAtCenter);

    QTimer::singleShot(3000, [&] {
        const int status = QProcess::execute(QStringLiteral("import"),
                                             {QStringLiteral("-window"), QStringLiteral("root"), picture});
        QApplication::exit(status);
    });
    return QApplication::exec();
}
