// Times the results view on this machine: opening 100,000 rows, each
// keystroke of a filter, a sort, and (with a folder argument) the sizes of a
// large tree measured while the window's thread keeps answering.
//
//   bench_results_view [rows] [TREE_FOLDER]
//
// TREE_FOLDER holds plug-in bundles (folders); each is one row whose size is
// measured after the window opens. Run offscreen: QT_QPA_PLATFORM=offscreen.
#include "app/dialogs.hpp"
#include "app/results/results_model.hpp"
#include "app/results/results_window.hpp"
#include "reaper/plugin_cache.hpp"
#include "results/usage_rows.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

using namespace vireloup;
using namespace vireloup::app;

namespace {

class NoDialogs final : public Dialogs {
public:
    QStringList open_files(const QString&, const QList<FileType>&) override { return {}; }
    QString open_file(const QString&, const QList<FileType>&) override { return {}; }
    QString save_file(const QString&, const QList<FileType>&, const QString&, const QString&) override
    {
        return {};
    }
    QString choose_folder(const QString&) override { return {}; }
    void show_info(const QString&, const QString&) override {}
    void show_warning(const QString&, const QString&) override {}
    void show_error(const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return false; }
};

const char* const words[] = {"Pro",   "Verb", "Comp",    "EQ",   "Synth",
                             "Delay", "Tape", "Vintage", "Bass", "Drum"};
const char* const vendors[] = {"FabFilter", "Valhalla", "u-he", "Waves", "Arturia", "Native Instruments"};

// A run's usage and Reaper's cache: each plug-in as a VST2, a VST3 and a
// CLAP file (one product, three rows), named by the cache ("Pro Verb 12"
// for ProVerb12_x64.dll); every 50th file a shell of 20 plug-ins.
struct SyntheticRun {
    PluginUsage usage;
    PluginCache cache;
};

SyntheticRun synthetic_run(std::size_t count)
{
    std::mt19937 random(42);
    SyntheticRun run;
    run.usage.plugins.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t product = i / 3;
        std::mt19937 named(static_cast<std::uint32_t>(product));
        const std::string first = words[named() % 10];
        const std::string second = words[named() % 10];
        const std::string vendor = vendors[named() % 6];
        const std::string shown = first + ' ' + second + ' ' + std::to_string(product);
        InstalledPluginUsage entry;
        switch (i % 3) {
        case 0:
            entry.plugin.format = PluginFormat::Vst2;
            entry.plugin.file = first + second + std::to_string(product) + "_x64.dll";
            break;
        case 1:
            entry.plugin.format = PluginFormat::Vst3;
            entry.plugin.file = shown + ".vst3";
            break;
        default:
            entry.plugin.format = PluginFormat::Clap;
            entry.plugin.file = shown + ".clap";
            break;
        }
        entry.plugin.path = "/home/user/plugins/" + vendor + '/' + entry.plugin.file;
        if (random() % 3 != 0) {
            for (std::uint32_t p = 0; p < random() % 4 + 1; ++p) {
                entry.used_by.push_back(
                    {"/music/song" + std::to_string(random() % 1000) + ".rpp", p + 1, MatchRule::FileName});
            }
        }
        CachedFile cached;
        cached.key = mangle_cache_key(entry.plugin.file);
        cached.format = entry.plugin.format;
        const std::size_t inside = i % 50 == 0 ? 20 : 1;
        for (std::size_t k = 0; k < inside; ++k) {
            CachedPlugin plugin;
            plugin.display_name =
                (inside == 1 ? shown : shown + " part " + std::to_string(k)) + " (" + vendor + ')';
            cached.plugins.push_back(std::move(plugin));
        }
        run.cache.files.push_back(std::move(cached));
        run.usage.plugins.push_back(std::move(entry));
    }
    return run;
}

std::shared_ptr<const ResultsData> synthetic_rows(const SyntheticRun& run)
{
    std::mt19937 random(7);
    auto data = std::make_shared<ResultsData>();
    data->rows = rows_from_usage(run.usage, run.cache);
    for (ResultRow& row : data->rows) {
        row.size = random() % 500'000'000;
        row.last_used = 1'700'000'000 + static_cast<std::int64_t>(random() % 50'000'000);
    }
    return data;
}

// The process's processor time in ms: the wall clock on a loaded machine
// counts other programs' time too.
long long cpu_ms()
{
    return static_cast<long long>(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 100'000;
    NoDialogs dialogs;
    QElapsedTimer timer;
    timer.start();
    const SyntheticRun run = synthetic_run(count);
    timer.restart();
    const auto data = synthetic_rows(run);
    std::printf("rows of %zu entries with the cache's display names: %lld ms\n", count,
                static_cast<long long>(timer.elapsed()));

    ResultsServices services;
    services.dialogs = &dialogs;
    services.measure = false;
    services.settings_file = QDir::temp().filePath(QStringLiteral("vireloup-bench-results.ini"));

    timer.restart();
    long long cpu = cpu_ms();
    auto* window = new ResultsWindow(data, services);
    window->group_box->setChecked(true);
    window->show();
    settle();
    std::printf("open %zu rows, grouped by plug-in: %lld ms (processor: %lld ms)\n", count,
                static_cast<long long>(timer.elapsed()), cpu_ms() - cpu);
    std::printf("  %s\n", qPrintable(window->summary_label->text()));

    qint64 slowest = 0;
    qint64 total = 0;
    long long slowest_cpu = 0;
    const QString typed = QStringLiteral("vintage");
    for (qsizetype i = 1; i <= typed.size(); ++i) {
        timer.restart();
        cpu = cpu_ms();
        window->filter_edit->setText(typed.left(i));
        settle();
        slowest = std::max(slowest, timer.elapsed());
        slowest_cpu = std::max(slowest_cpu, cpu_ms() - cpu);
        total += timer.elapsed();
        std::printf("  keystroke \"%s\": %lld ms, %d rows shown\n", qPrintable(typed.left(i)),
                    static_cast<long long>(timer.elapsed()), window->model().rowCount());
    }
    for (qsizetype i = typed.size() - 1; i >= 0; --i) {
        timer.restart();
        window->filter_edit->setText(typed.left(i));
        settle();
        slowest = std::max(slowest, timer.elapsed());
    }
    std::printf("filter keystroke: slowest %lld ms (processor: %lld ms) (typing and erasing \"vintage\")\n",
                static_cast<long long>(slowest), slowest_cpu);

    for (const int column : {static_cast<int>(RowColumn::Size), static_cast<int>(RowColumn::Vendor),
                             static_cast<int>(RowColumn::SamePlugin)}) {
        timer.restart();
        window->table->sortByColumn(column, Qt::DescendingOrder);
        settle();
        std::printf("sort by column %d: %lld ms\n", column, static_cast<long long>(timer.elapsed()));
    }
    delete window;

    if (argc > 2) {
        // Every bundle below the folder is one row; the window's thread
        // ticks every 10 ms while the sizes are measured.
        auto tree = std::make_shared<ResultsData>();
        const QDir folder(QString::fromLocal8Bit(argv[2]));
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            ResultRow row;
            row.name = name.toStdString();
            row.path = folder.filePath(name).toStdString();
            finish_row(row);
            tree->rows.push_back(std::move(row));
        }
        services.measure = true;
        timer.restart();
        auto* measured = new ResultsWindow(tree, services);
        measured->show();
        QElapsedTimer gap;
        gap.start();
        qint64 longest_gap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { longest_gap = std::max(longest_gap, gap.restart()); });
        tick.start(10);
        measured->wait_for_facts(600'000);
        std::printf("sizes of %zu bundles: %lld ms; longest pause of the window's thread: %lld ms\n",
                    tree->rows.size(), static_cast<long long>(timer.elapsed()),
                    static_cast<long long>(longest_gap));
        std::printf("  %s\n", qPrintable(measured->summary_label->text()));
        delete measured;
    }
    return 0;
}
