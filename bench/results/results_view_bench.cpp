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

#include <QApplication>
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

std::shared_ptr<const ResultsData> synthetic_rows(std::size_t count)
{
    std::mt19937 random(42);
    auto data = std::make_shared<ResultsData>();
    data->rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        ResultRow row;
        row.status = static_cast<RowStatus>(random() % 3);
        row.name = std::string(words[random() % 10]) + words[random() % 10] + ' ' + std::to_string(i);
        row.format = i % 2 == 0 ? "vst3" : "vst2";
        row.vendor = vendors[random() % 6];
        if (row.status != RowStatus::Missing) {
            row.path = "/home/user/.vst3/" + row.vendor + '/' + row.name + (i % 2 == 0 ? ".vst3" : ".so");
            row.size = random() % 500'000'000;
        }
        row.file = row.name + ".vst3";
        for (std::uint32_t p = 0; p < (row.status == RowStatus::Unused ? 0 : random() % 4 + 1); ++p) {
            row.uses.push_back(
                {"/music/song" + std::to_string(random() % 1000) + ".rpp", p + 1, MatchRule::FileName});
        }
        row.last_used = 1'700'000'000 + static_cast<std::int64_t>(random() % 50'000'000);
        finish_row(row);
        data->rows.push_back(std::move(row));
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
    const auto data = synthetic_rows(count);

    ResultsServices services;
    services.dialogs = &dialogs;
    services.measure = false;
    services.settings_file = QDir::temp().filePath(QStringLiteral("vireloup-bench-results.ini"));

    QElapsedTimer timer;
    timer.start();
    long long cpu = cpu_ms();
    auto* window = new ResultsWindow(data, services);
    window->show();
    settle();
    std::printf("open %zu rows: %lld ms (processor: %lld ms)\n", count,
                static_cast<long long>(timer.elapsed()), cpu_ms() - cpu);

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

    for (const int column : {static_cast<int>(RowColumn::Size), static_cast<int>(RowColumn::Vendor)}) {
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
