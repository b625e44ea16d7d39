// Shows the window at step 2 after a run in the files mode, with the results
// window beside it, and saves a picture of the screen: the README's
// screenshot. Run under a virtual screen (scripts/screenshot-results.sh):
//
//   results_screenshot PICTURE.png PROJECT... -- PLUGIN_FOLDER...
#include "app/app_services.hpp"
#include "app/dialogs.hpp"
#include "app/results/results_window.hpp"
#include "app/rpp_plugin_extractor_app.hpp"
#include "common/local_time.hpp"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <cstdio>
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
    QString save_file(const QString&, const QList<FileType>&, const QString&, const QString&) override
    {
        return report_;
    }
    QString choose_folder(const QString&) override { return {}; }
    void show_info(const QString&, const QString&) override {}
    void show_warning(const QString&, const QString&) override {}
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
    bool after = false;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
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
    window.results_window->move(root.width() + 20, 0);
    window.results_window->resize(1000, root.height());
    window.results_window->table->selectRow(1);

    QTimer::singleShot(3000, [&] {
        const int status = QProcess::execute(QStringLiteral("import"),
                                             {QStringLiteral("-window"), QStringLiteral("root"), picture});
        QApplication::exit(status);
    });
    return QApplication::exec();
}
