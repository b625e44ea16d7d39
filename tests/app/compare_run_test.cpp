// The comparison run behind Analyze: its dialog, its stages off the window's
// thread, the report, the results box and the offer to open the report.
#include "compare_test_support.hpp"
#include "window_fixture.hpp"

#include "app/window_style.hpp"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const QString results_title = QStringLiteral("Results");
const QString open_title = QStringLiteral("Open report");
const QString open_question = QStringLiteral("Do you want to open the report now?");

// A window in step 2 with analysis results and plug-in folders, the dialogs'
// record emptied, the clock stepping and the opener recorded.
struct Step2Window {
    explicit Step2Window(const AnalyzedPlugins& analyzed, const QStringList& folders,
                         int clock_throws_from = -1)
        : clock(clock_throws_from)
    {
        w->services.clock = &clock;
        w->services.open_report = [this](const std::string& path) -> std::expected<void, std::string> {
            opened.push_back(path);
            return {};
        };
        w->analyzed_plugins = analyzed;
        w->switch_to_step2();
        for (const QString& folder : folders) {
            w.dialogs.answer_folder(folder);
            w.button("Add plugin folder(s)")->click();
        }
        w.dialogs.clear_calls();
    }

    QList<QLabel*> patience_labels() const { return w.root.findChildren<QLabel*>("patience_label"); }

    Window w;
    SteppingClock clock;
    std::vector<std::string> opened;
};

AnalyzedPlugins analyzed(std::initializer_list<std::pair<std::string, PluginNameSet>> entries)
{
    AnalyzedPlugins result;
    for (const auto& [project, names] : entries) {
        result.insert_or_assign(project, names);
    }
    return result;
}

// "  • {label}: {value}" of the report's statistics, or -1.
QString report_value(const QString& report, const QString& label)
{
    const QRegularExpression line(QStringLiteral("^  \u2022 ") + QRegularExpression::escape(label) +
                                      QStringLiteral(": (.*)$"),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(report);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("(absent)");
}

// Where the window's grid holds widget: its row and column, and the layout
// of its cell (which carries the padding and the placement).
struct GridCell {
    int row = -1;
    int column = -1;
    QLayout* cell = nullptr;
};

GridCell cell_of(QGridLayout& grid, QWidget* widget)
{
    for (int i = 0; i < grid.count(); ++i) {
        QLayout* cell = grid.itemAt(i)->layout();
        if (grid.itemAt(i)->widget() == widget || (cell != nullptr && cell->indexOf(widget) >= 0)) {
            GridCell found;
            int row_span = 0, column_span = 0;
            grid.getItemPosition(i, &found.row, &found.column, &row_span, &column_span);
            found.cell = cell;
            return found;
        }
    }
    return {};
}

int items_in_row(QGridLayout& grid, int row)
{
    int count = 0;
    for (int i = 0; i < grid.count(); ++i) {
        int r = -1, c = -1, rs = 0, cs = 0;
        grid.getItemPosition(i, &r, &c, &rs, &cs);
        count += r == row ? 1 : 0;
    }
    return count;
}

void expect_window_put_back(Step2Window& s)
{
    EXPECT_THAT(s.patience_labels(), IsEmpty());
    EXPECT_FALSE(s.w->progress->isHidden());
    EXPECT_EQ(cell_of(*s.w->grid, s.w->progress).row, 6);
    EXPECT_EQ(items_in_row(*s.w->grid, 6), 1) << "the waiting label's cell is gone too";
    for (QPushButton* button : s.w.buttons()) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
}

TEST(CompareRun, NoFolderListedWarnsWithoutDialog)
{
    Step2Window s(analyzed({{"/p/a.rpp", {"Alpha"}}}), {});
    s.w->compare_and_export();
    EXPECT_THAT(s.w.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Warning, "Warning", "No plugin folders selected!"}));
    EXPECT_EQ(s.w.dialogs.calls().size(), 1u);
    EXPECT_EQ(s.clock.readings(), 0);
}

TEST(CompareRun, WritesTheReportAndShowsTheResults)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3", "beta.vst3", "Gamma.vst", "readme.txt"});
    make_files(dir.filePath("plugins/sub"), {"Delta.vst3"});
    Step2Window s(
        analyzed({{"/p/a.rpp", {"ALPHA"}}, {"/p/b.rpp", {"Beta (x64)", "ALPHA"}}, {"/p/c.rpp", {}}}),
        {dir.filePath("plugins")});
    const QString report = dir.filePath("report.txt");
    s.w.dialogs.answer_save_file(report).answer_yes_no(false);
    const QString status_before = s.w->status_label->text();

    s.w.button("Analyze")->click();

    // The dialog: its title, types, extension and a name from the clock's first reading.
    const std::vector<DialogCall> saves = s.w.dialogs.calls_of(DialogKind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].title, "Save report");
    ASSERT_EQ(saves[0].types.size(), 2);
    EXPECT_EQ(saves[0].types[0].label, "Text files");
    EXPECT_EQ(saves[0].types[0].pattern, "*.txt");
    EXPECT_EQ(saves[0].types[1].label, "All files");
    EXPECT_EQ(saves[0].types[1].pattern, "*.*");
    EXPECT_EQ(saves[0].default_extension, ".txt");
    EXPECT_EQ(saves[0].initial_name, "unused_plugins_20250307_140509.txt");
    EXPECT_NE(status_before, "Analysis complete!");

    // Installed: Alpha, beta, Gamma, Delta. Used: "ALPHA", "Beta (x64)" (which
    // matches nothing after normalisation). Unused: beta, Delta, Gamma.
    const QString expected_results = QString::fromUtf8("Analysis complete!\n\n"
                                                       "\xF0\x9F\x93\x8A Statistics:\n"
                                                       "  \xE2\x80\xA2 Installed plugins: 4\n"
                                                       "  \xE2\x80\xA2 Used plugins: 2\n"
                                                       "  \xE2\x80\xA2 UNUSED plugins: 3\n\n"
                                                       "  \xE2\x80\xA2 Percentage unused: 75.0%\n\n"
                                                       "\xF0\x9F\x93\x84 Report saved to:\n") +
                                     report;
    EXPECT_THAT(s.w.dialogs.boxes(), ElementsAre(Box{DialogKind::Info, results_title, expected_results},
                                                 Box{DialogKind::YesNo, open_title, open_question}));

    // The report agrees with the box.
    const QString text = read_text(report);
    EXPECT_EQ(report_value(text, "Total installed plugins"), "4");
    EXPECT_EQ(report_value(text, "Plugins used in your projects"), "2");
    EXPECT_EQ(report_value(text, "UNUSED plugins"), "3");
    EXPECT_EQ(report_value(text, "Percentage unused"), "75.0%");
    EXPECT_TRUE(text.contains("Report date: 03/07/2025 14:05:10")) << "the clock's second reading";

    EXPECT_EQ(s.w->status_label->text(), "Analysis complete!");
    EXPECT_EQ(Window::text_colour(s.w->status_label), QColor("#00FF00"));
    EXPECT_EQ(s.w->status_label->font().family(), "Arial");
    EXPECT_EQ(s.w->status_label->font().pointSize(), 10);
    EXPECT_TRUE(s.w->status_label->font().italic());
    EXPECT_FALSE(s.w->status_label->font().bold());
    expect_window_put_back(s);
    EXPECT_THAT(s.opened, IsEmpty()) << "answered no";
    // Nothing of the window's state changed.
    EXPECT_EQ(s.w->step, 2);
    EXPECT_EQ(s.w->plugin_folders.size(), 1u);
    EXPECT_EQ(s.w->analyzed_plugins.size(), 3u);
}

struct CountsCase {
    const char* name;
    QStringList installed;
    AnalyzedPlugins analyzed;
    const char* statistics; // the results text between "Statistics:\n" and the report line
};

TEST(CompareRun, ResultsTextCounts)
{
    const CountsCase cases[] = {
        {"used greater than installed",
         {"Alpha.vst3"},
         analyzed({{"/p/a.rpp", {"Alpha", "Beta", "Gamma"}}, {"/p/b.rpp", {"alpha"}}}),
         "  \xE2\x80\xA2 Installed plugins: 1\n  \xE2\x80\xA2 Used plugins: 4\n  \xE2\x80\xA2 UNUSED "
         "plugins: 0\n\n"
         "  \xE2\x80\xA2 Percentage unused: 0.0%\n\n"},
        {"no plug-in installed: no percentage line",
         {"notes.txt"},
         analyzed({{"/p/a.rpp", {"Alpha"}}}),
         "  \xE2\x80\xA2 Installed plugins: 0\n  \xE2\x80\xA2 Used plugins: 1\n  \xE2\x80\xA2 UNUSED "
         "plugins: 0\n\n"},
        {"no analysis results: everything unused",
         {"A.vst3", "B.vst3", "C.vst3"},
         {},
         "  \xE2\x80\xA2 Installed plugins: 3\n  \xE2\x80\xA2 Used plugins: 0\n  \xE2\x80\xA2 UNUSED "
         "plugins: 3\n\n"
         "  \xE2\x80\xA2 Percentage unused: 100.0%\n\n"},
        {"one of three unused",
         {"A.vst3", "B.vst3", "C.vst3"},
         analyzed({{"/p/a.rpp", {"a", "b"}}}),
         "  \xE2\x80\xA2 Installed plugins: 3\n  \xE2\x80\xA2 Used plugins: 2\n  \xE2\x80\xA2 UNUSED "
         "plugins: 1\n\n"
         "  \xE2\x80\xA2 Percentage unused: 33.3%\n\n"},
    };
    for (const CountsCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        make_files(dir.filePath("plugins"), c.installed);
        Step2Window s(c.analyzed, {dir.filePath("plugins")});
        const QString report = dir.filePath("report.txt");
        s.w.dialogs.answer_save_file(report).answer_yes_no(false);
        s.w->compare_and_export();

        const std::vector<Box> boxes = s.w.dialogs.boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8("Analysis complete!\n\n\xF0\x9F\x93\x8A Statistics:\n") +
                                     QString::fromUtf8(c.statistics) +
                                     QString::fromUtf8("\xF0\x9F\x93\x84 Report saved to:\n") + report);
        // The report is written in every case, with the same numbers.
        const QString text = read_text(report);
        ASSERT_FALSE(text.isEmpty());
        for (const auto& [box_label, report_label] :
             {std::pair{"Installed plugins", "Total installed plugins"},
              std::pair{"Used plugins", "Plugins used in your projects"},
              std::pair{"UNUSED plugins", "UNUSED plugins"},
              std::pair{"Percentage unused", "Percentage unused"}}) {
            EXPECT_EQ(report_value(boxes[0].text, box_label), report_value(text, report_label)) << box_label;
        }
    }
}

TEST(CompareRun, CancelledDialogChangesNothing)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3"});
    Step2Window s(analyzed({{"/p/a.rpp", {"Alpha"}}}), {dir.filePath("plugins")});
    s.w->progress->setMaximum(7);
    s.w->progress->setValue(3);
    const QString status = s.w->status_label->text();
    const QString status_sheet = s.w->status_label->styleSheet();
    s.w.dialogs.answer_save_file("");

    s.w->compare_and_export();

    EXPECT_THAT(s.w.dialogs.boxes(), IsEmpty());
    EXPECT_THAT(QDir(dir.path()).entryList(QDir::Files), IsEmpty());
    EXPECT_EQ(s.w->status_label->text(), status);
    EXPECT_EQ(s.w->status_label->styleSheet(), status_sheet);
    EXPECT_FALSE(s.w->progress->isHidden());
    EXPECT_EQ(s.w->progress->value(), 3);
    EXPECT_THAT(s.patience_labels(), IsEmpty());
}

TEST(CompareRun, WaitingLabelStandsInForTheProgressBarWhileTheRunWorks)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3"});
    Step2Window s(analyzed({{"/p/a.rpp", {"Alpha"}}}), {dir.filePath("plugins")});
    s.w->progress->setMaximum(5);
    s.w->progress->setValue(2);
    // The report cannot be written (its folder does not exist): the error box
    // comes while the run still shows its waiting state.
    const QString report = dir.filePath("missing/report.txt");
    bool looked = false;
    s.w.dialogs.on_open = [&](const DialogCall& call) {
        if (call.kind != DialogKind::Error) {
            return;
        }
        looked = true;
        const QList<QLabel*> labels = s.patience_labels();
        ASSERT_EQ(labels.size(), 1);
        QLabel* label = labels[0];
        EXPECT_EQ(label->text(),
                  QString::fromUtf8("\xE2\x8F\xB3 Please wait, it's coming! \xF0\x9F\x99\x82"));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->font().family(), "Arial");
        EXPECT_EQ(label->font().pointSize(), 18);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(Window::text_colour(label), QColor("#FFD700"));
        const GridCell cell = cell_of(*s.w->grid, label);
        EXPECT_EQ(cell.row, 6);
        EXPECT_EQ(cell.column, 0);
        ASSERT_NE(cell.cell, nullptr);
        EXPECT_EQ(cell.cell->contentsMargins(), QMargins(0, 20, 0, 20));
        EXPECT_EQ(cell.cell->itemAt(cell.cell->indexOf(label))->alignment(), Qt::AlignCenter);
        EXPECT_TRUE(s.w->progress->isHidden());

        EXPECT_EQ(s.w->status_label->text(), "Comparison in progress...");
        EXPECT_EQ(Window::text_colour(s.w->status_label), QColor("#00D4FF"));
        EXPECT_EQ(s.w->status_label->font().pointSize(), 14);
        EXPECT_TRUE(s.w->status_label->font().bold());
        EXPECT_FALSE(s.w->status_label->font().italic());
        for (QPushButton* button : s.w.buttons()) {
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        }
    };
    s.w.dialogs.answer_save_file(report);

    s.w->compare_and_export();

    EXPECT_TRUE(looked);
    const std::vector<Box> boxes = s.w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 1u) << "the error box is the only box";
    EXPECT_EQ(boxes[0].kind, DialogKind::Error);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_THAT(boxes[0].text.toStdString(), StartsWith("Unable to write output file:\n"));
    EXPECT_GT(boxes[0].text.size(), QStringLiteral("Unable to write output file:\n").size());
    EXPECT_FALSE(QFileInfo::exists(report));

    expect_window_put_back(s);
    EXPECT_EQ(s.w->progress->maximum(), 5);
    EXPECT_EQ(s.w->progress->value(), 2);
    EXPECT_EQ(s.w->status_label->text(), "Report not written");
    EXPECT_EQ(Window::text_colour(s.w->status_label), QColor("#FF6B6B"));
    EXPECT_EQ(s.w->status_label->font().pointSize(), 10);
}

TEST(CompareRun, YesHandsTheReportToTheOpenerOnce)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3"});
    Step2Window s(analyzed({{"/p/a.rpp", {"Beta"}}}), {dir.filePath("plugins")});
    const QString report = dir.filePath("my report.txt");
    s.w.dialogs.answer_save_file(report).answer_yes_no(true);
    s.w->compare_and_export();
    EXPECT_THAT(s.opened, ElementsAre(report.toStdString()));
    EXPECT_EQ(s.w.dialogs.boxes().size(), 2u);
    EXPECT_EQ(s.w->status_label->text(), "Analysis complete!");
}

TEST(CompareRun, OpenerThatCannotStartSaysWhereTheReportIs)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3"});
    Step2Window s(analyzed({{"/p/a.rpp", {"Beta"}}}), {dir.filePath("plugins")});
    s.w->services.open_report = [](const std::string&) -> std::expected<void, std::string> {
        return std::unexpected(std::string("xdg-open could not be started"));
    };
    const QString report = dir.filePath("report.txt");
    s.w.dialogs.answer_save_file(report).answer_yes_no(true);
    s.w->compare_and_export();

    const std::vector<Box> boxes = s.w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].kind, DialogKind::YesNo);
    EXPECT_EQ(boxes[2], (Box{DialogKind::Warning, "Open report",
                             "The report could not be opened (xdg-open could not be started).\n"
                             "It is saved at:\n" +
                                 report}));
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_EQ(s.w->status_label->text(), "Analysis complete!");
}

TEST(CompareRun, LaterRunsTakeNewNamesAndShowOneWaitingLabel)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3"});
    Step2Window s(analyzed({{"/p/a.rpp", {"Beta"}}}), {dir.filePath("plugins")});
    s.w.dialogs.answer_save_file(dir.filePath("first.txt")).answer_yes_no(false);
    s.w->compare_and_export();
    EXPECT_THAT(s.patience_labels(), IsEmpty());

    // The second run fails to write: its error box comes while its waiting
    // label stands, and only one stands.
    int labels_during_second_run = -1;
    s.w.dialogs.on_open = [&](const DialogCall& call) {
        if (call.kind == DialogKind::Error) {
            labels_during_second_run = static_cast<int>(s.patience_labels().size());
        }
    };
    s.w.dialogs.answer_save_file(dir.filePath("missing/second.txt"));
    s.w->compare_and_export();
    EXPECT_EQ(labels_during_second_run, 1);
    s.w.dialogs.on_open = nullptr;

    // Between the runs a folder is added; the third run scans afresh.
    make_files(dir.filePath("more"), {"Beta.vst3", "Gamma.vst3"});
    s.w.dialogs.answer_folder(dir.filePath("more"));
    s.w.button("Add plugin folder(s)")->click();
    s.w.dialogs.answer_save_file(dir.filePath("third.txt")).answer_yes_no(false);
    s.w->compare_and_export();

    const std::vector<DialogCall> saves = s.w.dialogs.calls_of(DialogKind::SaveFile);
    ASSERT_EQ(saves.size(), 3u);
    // Each run reads the clock for the name, then the writer reads it again.
    EXPECT_EQ(saves[0].initial_name, "unused_plugins_20250307_140509.txt");
    EXPECT_EQ(saves[1].initial_name, "unused_plugins_20250307_140511.txt");
    EXPECT_EQ(saves[2].initial_name, "unused_plugins_20250307_140513.txt");
    EXPECT_THAT(s.patience_labels(), IsEmpty());
    expect_window_put_back(s);
    EXPECT_EQ(report_value(read_text(dir.filePath("first.txt")), "Total installed plugins"), "1");
    EXPECT_EQ(report_value(read_text(dir.filePath("third.txt")), "Total installed plugins"), "3");
}

TEST(CompareRun, FailureInsideAStageEndsTheRunInAnErrorBox)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3"});
    // The first reading names the file; the report writer's reading throws.
    Step2Window s(analyzed({{"/p/a.rpp", {"Beta"}}}), {dir.filePath("plugins")}, 1);
    const QString report = dir.filePath("report.txt");
    s.w.dialogs.answer_save_file(report);

    QString status_at_box;
    s.w.dialogs.on_open = [&](const DialogCall&) { status_at_box = s.w->status_label->text(); };

    s.w.button("Analyze")->click();

    EXPECT_THAT(s.w.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Error, "Error",
                                "Unexpected failure:\nwriting the report: the clock broke"}));
    EXPECT_EQ(status_at_box, "Report not written");
    EXPECT_FALSE(QFileInfo::exists(report));
    EXPECT_THAT(s.w.errors.str(), ::testing::HasSubstr("the clock broke"));
    expect_window_put_back(s);
    EXPECT_EQ(s.w->status_label->text(), "Report not written");
}

TEST(CompareRun, ClosingTheWindowStopsTheRun)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3"});
    Step2Window s(analyzed({{"/p/a.rpp", {"Beta"}}}), {dir.filePath("plugins")});
    s.w.root.show();
    const QString report = dir.filePath("report.txt");
    s.w.dialogs.answer_save_file(report);
    // The window is closed while the save dialog is open, so the run meets
    // the stop request at its first stage.
    s.w.dialogs.on_open = [&](const DialogCall&) { s.w.root.close(); };

    s.w->compare_and_export();

    EXPECT_TRUE(s.w->work.stop_requested());
    EXPECT_THAT(s.w.dialogs.boxes(), IsEmpty());
    EXPECT_FALSE(QFileInfo::exists(report));
    EXPECT_EQ(s.w.dialogs.unused_answers(), 0u);
}

// A clock whose second reading (the report writer's, on a worker thread)
// waits until the gate is opened.
class GatedClock final : public Clock {
public:
    [[nodiscard]] LocalDateTime now() const override
    {
        if (readings_++ == 1) {
            writer_reached_ = true;
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        }
        return SteppingClock::at(0);
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    [[nodiscard]] bool writer_reached() const { return writer_reached_; }

private:
    mutable std::atomic<int> readings_{0};
    mutable std::atomic<bool> writer_reached_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    bool open_ = false;
};

// In both modes: by name, and by plug-in file and ID.
TEST(CompareRun, ClosingTheWindowWhileTheReportIsWrittenLetsTheWriteFinish)
{
    for (const bool by_files : {false, true}) {
        SCOPED_TRACE(by_files ? "by file and ID" : "by name");
        QTemporaryDir dir;
        make_files(dir.filePath("plugins"), {"Alpha.vst3"});
        Step2Window s(analyzed({{"/p/a.rpp", {"Beta"}}}), {dir.filePath("plugins")});
        s.w->set_match_by_files(by_files);
        GatedClock clock;
        s.w->services.clock = &clock;
        s.w.root.show();
        const QString report = dir.filePath("report.txt");
        s.w.dialogs.answer_save_file(report);
        // The window is closed once the writer has begun.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (clock.writer_reached()) {
                poll.stop();
                s.w.root.close();
            }
        });
        poll.start(5);

        s.w->compare_and_export();

        EXPECT_TRUE(s.w->work.stop_requested());
        EXPECT_THAT(s.w.dialogs.boxes(), IsEmpty());
        // Nothing that the program would end at once for: the write is
        // finished first, as the program does before it ends.
        EXPECT_FALSE(s.w->work.jobs_running());
        std::thread opener([&clock] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            clock.open();
        });
        s.w->work.finish_writes();
        opener.join();
        const QString text = read_text(report);
        EXPECT_TRUE(text.contains("\nEND OF REPORT\n")) << text.toStdString();
        EXPECT_TRUE(text.endsWith('\n'));
        EXPECT_EQ(text.contains("Matching: by plug-in file and ID\n"), by_files);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"plugins", "report.txt"}));
    }
}

} // namespace
} // namespace vireloup::app::testing
