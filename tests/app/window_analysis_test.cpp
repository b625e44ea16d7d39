// The analysis run of step 1: results, failures, the order of what the
// window shows, and the run's work off the window's thread.
#include "window_fixture.hpp"

#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

using ReadResult = std::expected<PluginNameSet, std::string>;

// A reader that answers from a table (unlisted paths read as empty
// projects) and logs every path it was asked for.
ProjectReader table_reader(std::map<std::string, ReadResult> table, ReadLog& log)
{
    return [table = std::move(table), &log](const std::string& path) -> ReadResult {
        log.add(path);
        const auto found = table.find(path);
        return found == table.end() ? ReadResult(PluginNameSet{}) : found->second;
    };
}

std::vector<std::pair<std::string, PluginNameSet>> results(const RPPPluginExtractorApp& app)
{
    return {app.analyzed_plugins.begin(), app.analyzed_plugins.end()};
}

void add_projects(Window& w, const QStringList& paths)
{
    w.dialogs.answer_open_files(paths);
    w.button("Add RPP files")->click();
}

TEST(AnalysisRun, OneUnreadableProjectOfThree)
{
    ReadLog log;
    Window w(WindowOptions{}.with_reader(
        table_reader({{"/p/a.rpp", PluginNameSet{"ReaEQ", "Serum"}},
                      {"/p/b.rpp", std::unexpected(std::string("Permission denied"))},
                      {"/p/c.rpp", PluginNameSet{"Vital"}}},
                     log)));
    add_projects(w, {"/p/a.rpp", "/p/b.rpp", "/p/c.rpp"});

    std::vector<int> progress_values;
    QObject::connect(w->progress, &QProgressBar::valueChanged, [&](int v) { progress_values.push_back(v); });
    std::vector<std::string> status_at_box;
    w.dialogs.on_open = [&](const DialogCall&) {
        status_at_box.push_back(w->status_label->text().toStdString() + " | " +
                                std::to_string(w->progress->value()) + "/" +
                                std::to_string(w->progress->maximum()));
    };
    w->analyzed_plugins.insert_or_assign("/old.rpp", {"Old"});

    w->next_button->click();

    EXPECT_THAT(w.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Error, "Error", "Error reading b.rpp:\nPermission denied"},
                            Box{DialogKind::Warning, "Warning", "1 file(s) could not be analyzed"}));
    // The error box appears while b.rpp is the project shown, before c.rpp's
    // status; the warning after the switch to step 2.
    EXPECT_THAT(status_at_box, ElementsAre("Analyzing b.rpp... | 1/3",
                                           "2 RPP files analyzed - Select plugin folders | 0/3"));
    EXPECT_THAT(progress_values, ElementsAre(1, 2, 3, 0));
    EXPECT_THAT(results(*w), ElementsAre(Pair("/p/a.rpp", PluginNameSet{"ReaEQ", "Serum"}),
                                         Pair("/p/c.rpp", PluginNameSet{"Vital"})));
    EXPECT_THAT(log.paths(), UnorderedElementsAre("/p/a.rpp", "/p/b.rpp", "/p/c.rpp"));

    EXPECT_EQ(w->step, 2);
    EXPECT_EQ(w->status_label->text(), "2 RPP files analyzed - Select plugin folders");
    EXPECT_EQ(Window::text_colour(w->status_label), QColor("#00FF00"));
    EXPECT_EQ(w->count_label->text(), "0 plugin folder(s) selected");
    EXPECT_FALSE(w->next_button->isEnabled());
    EXPECT_EQ(w->next_button->text(), "Analyze");
    EXPECT_THAT(w->rpp_files, ElementsAre("/p/a.rpp", "/p/b.rpp", "/p/c.rpp"));
}

TEST(AnalysisRun, StatusNamesEachProjectInListOrderInBlue)
{
    Window w;
    add_projects(w, {"/p/one.rpp", "/p/two.rpp", "/p/three.rpp"});
    // Every project fails, so a box opens at each project: the status line
    // as it was at that moment.
    w->services.read_project = [](const std::string&) -> ReadResult {
        return std::unexpected(std::string("gone"));
    };
    std::vector<QString> statuses;
    std::vector<QColor> colours;
    w.dialogs.on_open = [&](const DialogCall& call) {
        if (call.kind == DialogKind::Error) {
            statuses.push_back(w->status_label->text());
            colours.push_back(Window::text_colour(w->status_label));
        }
    };
    const QFont font_before = w->status_label->font();

    w->next_button->click();

    EXPECT_THAT(statuses,
                ElementsAre("Analyzing one.rpp...", "Analyzing two.rpp...", "Analyzing three.rpp..."));
    EXPECT_THAT(colours, ElementsAre(QColor("#0066FF"), QColor("#0066FF"), QColor("#0066FF")));
    EXPECT_EQ(w->status_label->font(), font_before);
}

TEST(AnalysisRun, EveryProjectFailing)
{
    Window w(WindowOptions{}.with_reader(
        [](const std::string&) -> ReadResult { return std::unexpected(std::string("No such file")); }));
    add_projects(w, {"/p/a.rpp", "/p/b.rpp", "/p/c.rpp"});
    w->next_button->click();

    const std::vector<Box> boxes = w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[3], (Box{DialogKind::Warning, "Warning", "3 file(s) could not be analyzed"}));
    EXPECT_EQ(w->step, 2);
    EXPECT_EQ(w->status_label->text(), "0 RPP files analyzed - Select plugin folders");
    EXPECT_TRUE(w->analyzed_plugins.empty());
}

TEST(AnalysisRun, ProjectWithoutPluginsCountsAsAnalysed)
{
    Window w;
    add_projects(w, {"/p/empty.rpp"});
    w->next_button->click();
    EXPECT_THAT(results(*w), ElementsAre(Pair("/p/empty.rpp", IsEmpty())));
    EXPECT_THAT(w.dialogs.boxes(), IsEmpty());
    EXPECT_EQ(w->status_label->text(), "1 RPP files analyzed - Select plugin folders");
}

TEST(AnalysisRun, SameFileUnderTwoSpellingsIsReadTwiceAndStoredTwice)
{
    ReadLog log;
    Window w(WindowOptions{}.with_reader(table_reader({}, log)));
    add_projects(w, {"/p/Song.rpp", "/p/song.rpp"});
    w->next_button->click();
    EXPECT_THAT(log.paths(), UnorderedElementsAre("/p/Song.rpp", "/p/song.rpp"));
    EXPECT_THAT(results(*w), ElementsAre(Pair("/p/Song.rpp", IsEmpty()), Pair("/p/song.rpp", IsEmpty())));
}

TEST(AnalysisRun, ReadsProjectFilesWithTheProgramsOwnReader)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("mix.rpp");
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<REAPER_PROJECT 0.1 \"6.0\"\n  <TRACK\n    <FXCHAIN\n"
        "      <VST \"VST: ReaEQ (Cockos)\" reaeq.dll 0 \"\" 1919247729<56535472>\n      >\n    >\n  >\n>\n");
    file.close();
    const QString missing = dir.filePath("missing.rpp");

    Window w(WindowOptions{}.with_real_reader());
    add_projects(w, {project, missing});
    w->next_button->click();

    EXPECT_THAT(results(*w), ElementsAre(Pair(project.toStdString(), PluginNameSet{"ReaEQ"})));
    const std::vector<Box> boxes = w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_THAT(boxes[0].text.toStdString(), ::testing::StartsWith("Error reading missing.rpp:\n"));
    EXPECT_GT(boxes[0].text.size(), QString("Error reading missing.rpp:\n").size());
    EXPECT_EQ(boxes[1], (Box{DialogKind::Warning, "Warning", "1 file(s) could not be analyzed"}));
}

TEST(AnalysisRun, ProjectsOfOtherDawsAreReadWithTheBoxOnAndNamedWhenUnreadable)
{
    QTemporaryDir dir;
    const QString set = dir.filePath("Song.als");
    QFile file(set);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ableton "
               "MinorVersion=\"11.0_433\"><LiveSet><PluginDevice>"
               "<PluginDesc><VstPluginInfo><PlugName Value=\"Massive\" /><UniqueId Value=\"1315523937\" />"
               "</VstPluginInfo></PluginDesc></PluginDevice></LiveSet></Ableton>\n");
    file.close();
    const QString junk = dir.filePath("junk.als");
    QFile junk_file(junk);
    ASSERT_TRUE(junk_file.open(QIODevice::WriteOnly));
    junk_file.write("junk\n");
    junk_file.close();

    Window w(WindowOptions{}.with_real_reader());
    w->set_match_by_files(true);
    add_projects(w, {set, junk});
    w->next_button->click();

    EXPECT_THAT(results(*w), ElementsAre(Pair(set.toStdString(), PluginNameSet{"Massive"})));
    ASSERT_EQ(w->project_references.size(), 1u);
    const std::vector<FxReference>& references = w->project_references.begin()->second;
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].format, ProjectFormat::AbletonLive);
    EXPECT_EQ(references[0].unique_id, "1315523937");
    EXPECT_THAT(
        w.dialogs.boxes(),
        ElementsAre(Box{DialogKind::Error, "Error",
                        "Error reading junk.als:\nNot an Ableton Live set: neither gzip-compressed nor XML"},
                    Box{DialogKind::Warning, "Warning", "1 file(s) could not be analyzed"}));

    // With the box off the set is not taken for one without plug-ins: it is
    // named, as a project that could not be read.
    Window off(WindowOptions{}.with_real_reader());
    add_projects(off, {set});
    off->next_button->click();
    EXPECT_TRUE(results(*off).empty());
    EXPECT_THAT(off.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Error, "Error",
                                "Error reading Song.als:\nA project of another DAW: it is read with "
                                "\"Identify plug-ins by their files (more accurate)\" on"},
                            Box{DialogKind::Warning, "Warning", "1 file(s) could not be analyzed"}));
}

TEST(AnalysisRun, EmptyListIsRefused)
{
    Window w;
    w->analyzed_plugins.insert_or_assign("/p/kept.rpp", {"X"});
    w->analyze_rpp_files();
    EXPECT_THAT(w.dialogs.boxes(), ElementsAre(Box{DialogKind::Warning, "Warning", "No files selected!"}));
    EXPECT_EQ(w->step, 1);
    EXPECT_EQ(w->analyzed_plugins.size(), 1u);
}

TEST(AnalysisRun, FoldersAlreadyListedAreShownAfterTheSwitch)
{
    // A step-1 session that holds folders, analysed: the list shows them.
    Window w;
    add_projects(w, {"/p/a.rpp"});
    w->plugin_folders = {"/x/VST", "/x/VST3"};
    w->next_button->click();
    EXPECT_THAT(w.rows(), ElementsAre("VST", "VST3"));
    EXPECT_EQ(w->count_label->text(), "2 plugin folder(s) selected");
    EXPECT_TRUE(w->next_button->isEnabled());
}

TEST(AnalysisRun, CommandButtonsAreDisabledDuringTheRunAndRestoredAfter)
{
    Gate gate;
    Window w(WindowOptions{}.with_reader([&gate](const std::string&) -> ReadResult {
        gate.wait();
        return PluginNameSet{};
    }));
    add_projects(w, {"/p/a.rpp", "/p/b.rpp"});
    std::vector<QString> enabled_during;
    bool checked = false;
    QTimer::singleShot(0, [&] {
        checked = true;
        EXPECT_TRUE(w->busy());
        EXPECT_EQ(w->status_label->text(), "Analyzing a.rpp...");
        for (QPushButton* b : w.buttons()) {
            if (b->isEnabled()) {
                enabled_during.push_back(b->text());
            }
        }
        gate.open();
    });
    w->next_button->click();

    EXPECT_TRUE(checked);
    EXPECT_THAT(enabled_during, IsEmpty());
    EXPECT_FALSE(w->busy());
    EXPECT_EQ(w->step, 2);
    for (QPushButton* b : w.buttons()) {
        // Analyze stays disabled: no folder is listed yet.
        EXPECT_EQ(b->isEnabled(), b != w->next_button) << b->text().toStdString();
    }
}

TEST(AnalysisRun, ClosingTheWindowStopsTheRun)
{
    Gate gate;
    ReadLog log;
    auto window =
        std::make_unique<Window>(WindowOptions{}.with_reader([&](const std::string& path) -> ReadResult {
            log.add(path);
            gate.wait();
            return PluginNameSet{};
        }));
    Window& w = *window;
    QStringList many;
    for (int i = 0; i < 20; ++i) {
        many << QStringLiteral("/p/%1.rpp").arg(i);
    }
    add_projects(w, many);
    w.root.show();
    QTimer::singleShot(0, [&] {
        w.root.close();
        gate.open();
    });
    w->next_button->click();

    // The run ended at once: no switch, no box, and the projects still
    // queued were never read.
    EXPECT_EQ(w->step, 1);
    EXPECT_THAT(w.dialogs.boxes(), IsEmpty());
    window.reset(); // waits for the reads in flight
    EXPECT_LE(log.paths().size(), 2u);
}

TEST(AnalysisRun, FailureInsideTheReaderEndsTheRunInAnErrorBox)
{
    Window w(WindowOptions{}.with_reader([](const std::string& path) -> ReadResult {
        if (path == "/p/b.rpp") {
            throw std::runtime_error("reader exploded");
        }
        return PluginNameSet{};
    }));
    add_projects(w, {"/p/a.rpp", "/p/b.rpp", "/p/c.rpp"});
    const QFont font_before = w->status_label->font();
    // When the box opens the window is back as it was before the run.
    QString status_at_box;
    bool busy_at_box = true;
    w.dialogs.on_open = [&](const DialogCall&) {
        status_at_box = w->status_label->text();
        busy_at_box = w->busy();
    };

    w->next_button->click();

    EXPECT_THAT(w.dialogs.boxes(), ElementsAre(Box{DialogKind::Error, "Error",
                                                   "Unexpected failure:\nreading b.rpp: reader exploded"}));
    EXPECT_EQ(status_at_box, "Ready");
    EXPECT_FALSE(busy_at_box);
    EXPECT_THAT(w.errors.str(), ::testing::HasSubstr("reader exploded"));
    EXPECT_EQ(w->status_label->text(), "Ready");
    EXPECT_EQ(Window::text_colour(w->status_label), QColor("#00FF00"));
    EXPECT_EQ(w->status_label->font(), font_before);
    EXPECT_EQ(w->step, 1);
    for (QPushButton* b : w.buttons()) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    }
}

TEST(AnalysisRun, FailureEndingTheRunCallsOffTheQueuedReads)
{
    // The first project fails at once; the reads begun beside it wait until
    // the run has ended. The twenty others queued behind are never read.
    Gate gate;
    ReadLog log;
    Window w(WindowOptions{}.with_reader([&](const std::string& path) -> ReadResult {
        log.add(path);
        if (path == "/p/0.rpp") {
            throw std::runtime_error("reader exploded");
        }
        gate.wait();
        return PluginNameSet{};
    }));
    QStringList many;
    for (int i = 0; i < 22; ++i) {
        many << QStringLiteral("/p/%1.rpp").arg(i);
    }
    add_projects(w, many);

    w->next_button->click();
    gate.open();
    ASSERT_TRUE(w->wait_until_idle(10000));
    while (w->work.jobs_running()) {
        QThread::msleep(1);
    }

    EXPECT_EQ(w.dialogs.boxes().size(), 1u);
    EXPECT_LE(log.paths().size(), 3u) << log.paths().size();

    // The next run is not held up behind the first one's reads.
    w->services.read_project = [&](const std::string& path) -> ReadResult {
        log.add(path);
        return PluginNameSet{};
    };
    w->next_button->click();
    EXPECT_EQ(w->step, 2);
    EXPECT_EQ(w->analyzed_plugins.size(), 22u);
}

} // namespace
} // namespace vireloup::app::testing
