// The step-2 choice of matching by plug-in file and ID: the checkbox, its
// remembered value, the session member, and Analyze in that mode.
#include "compare_test_support.hpp"
#include "window_fixture.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const QString box_text = QStringLiteral("Identify plug-ins by their files (more accurate)");

// Null when there is no checkbox and also when there are several, so a duplicate fails the test
// too. Call it again after a change of step instead of keeping the pointer, as the box is gone in
// step 1.
QCheckBox* checkbox(Window& w)
{
    const QList<QCheckBox*> boxes = w.root.findChildren<QCheckBox*>();
    return boxes.size() == 1 ? boxes.front() : nullptr;
}

// Builds a reference with one name for both file fields. The tag is VST for VST3 plug-ins as well;
// only the description tells them apart.
FxReference vst(std::size_t line, const std::string& description, const std::string& file)
{
    FxReference reference;
    reference.line = line;
    reference.tag = "VST";
    reference.description = description;
    reference.file = file;
    reference.file_name = file;
    return reference;
}

TEST(MatchChoice, StepTwoCheckboxOffByDefaultInTheButtonRowAndRemembered)
{
    QTemporaryDir dir;
    WindowOptions options;
    // All windows of this test share this file. With the default, each would have a new one in its
    // own temporary folder and remember nothing.
    options.settings_file = dir.filePath("settings.ini");
    {
        Window w(options);
        EXPECT_EQ(checkbox(w), nullptr) << "step 1 has none";
        w->switch_to_step2();
        QCheckBox* box = checkbox(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), box_text);
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(box->parentWidget(), w->button_frame) << "no row of its own";
        EXPECT_FALSE(w->match_by_files);

        box->click();
        EXPECT_TRUE(w->match_by_files);
        w->switch_to_step1();
        EXPECT_EQ(checkbox(w), nullptr);
        EXPECT_TRUE(w->match_by_files) << "the choice outlives the step";
    }
    // The first window is gone by now, so the choice can only come from the settings file.
    Window again(options);
    EXPECT_TRUE(again->match_by_files);
    again->switch_to_step2();
    ASSERT_NE(checkbox(again), nullptr);
    EXPECT_TRUE(checkbox(again)->isChecked());
    checkbox(again)->click();
    // A third window, opened while the second is still there: the choice has to be written at the
    // click, not when the window closes.
    EXPECT_FALSE(Window(options)->match_by_files);
}

// Files mode adds a member to the session, names mode adds none, so a session without it means
// names mode. The test saves one of each and then loads both.
TEST(MatchChoice, SessionRecordsTheFilesModeOnly)
{
    QTemporaryDir dir;
    Window w;
    w->rpp_files = {"/p/a.rpp"};
    w->switch_to_step2();
    const QString names_session = dir.filePath("names.vrl");
    const QString files_session = dir.filePath("files.vrl");
    w.dialogs.answer_save_file(names_session);
    w->save_current_session();
    checkbox(w)->click();
    w.dialogs.answer_save_file(files_session);
    w->save_current_session();

    EXPECT_FALSE(read_text(names_session).contains("match"));
    EXPECT_THAT(read_text(files_session).toStdString(), HasSubstr("\"match\": \"files\""));

    // Loading sets the box from the file: off without the member.
    w.dialogs.answer_open_file(names_session);
    w->load_saved_session();
    EXPECT_FALSE(w->match_by_files);
    EXPECT_FALSE(checkbox(w)->isChecked());
    w.dialogs.answer_open_file(files_session);
    w->load_saved_session();
    EXPECT_TRUE(w->match_by_files);
    EXPECT_TRUE(checkbox(w)->isChecked());
}

// Runs the whole path with the box on before the analysis: the references are read along with the
// names, kept in project_references, and used by Analyze without opening the project again. The
// plug-in names are chosen so that matching by name and by file give different results.
TEST(MatchChoice, AnalyzeMatchesByFileWithReferencesKeptByTheAnalysis)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"FabFilter Pro-Q 3.vst3", "Pro-Q 3.vst3", "Other.vst3"});
    std::mutex mutex;
    std::vector<std::string> reads;
    WindowOptions options;
    options.reader = [](const std::string&) {
        return std::expected<PluginNameSet, std::string>(PluginNameSet{"Pro-Q 3"});
    };
    options.references = [&](const std::string& path) {
        // Readers may run on worker threads, so the list is locked while it is written. The checks
        // read it without the lock because analyze_rpp_files() has finished by then.
        const std::lock_guard lock(mutex);
        reads.push_back(path);
        return std::expected<std::vector<FxReference>, std::string>(
            std::vector<FxReference>{vst(3, "VST3: Pro-Q 3 (FabFilter)", "FabFilter Pro-Q 3.vst3"),
                                     vst(9, "VST: Gone (Nobody)", "Gone.dll")});
    };
    Window w(options);
    w->set_match_by_files(true);
    w->rpp_files = {"/p/a.rpp"};
    w->analyze_rpp_files();
    ASSERT_EQ(w->step, 2);
    EXPECT_THAT(reads, ElementsAre("/p/a.rpp")) << "kept by the analysis";
    EXPECT_TRUE(w->project_references.contains("/p/a.rpp"));

    w.dialogs.answer_folder(dir.filePath("plugins"));
    w->add_plugin_folder();
    const QString report = dir.filePath("report.txt");
    // Forgets the boxes of the earlier steps, so that the list compared below holds only what
    // Analyze shows.
    w.dialogs.clear_calls();
    w.dialogs.answer_save_file(report).answer_yes_no(false);
    w.button("Analyze")->click();

    EXPECT_THAT(reads, ElementsAre("/p/a.rpp")) << "not read again";
    // Three files are installed and one of them is referenced by file, so two are unused: 2 / 3 is
    // 66.7%. Gone.dll is referenced but not in the folder, which makes the one missing plug-in.
    const QString expected_results = QString::fromUtf8("Analysis complete!\n\n"
                                                       "\xF0\x9F\x93\x8A Statistics:\n"
                                                       "  \xE2\x80\xA2 Installed plugins: 3\n"
                                                       "  \xE2\x80\xA2 Used plugins: 1\n"
                                                       "  \xE2\x80\xA2 UNUSED plugins: 2\n"
                                                       "  \xE2\x80\xA2 Used from other folders (in "
                                                       "Reaper's cache): 0\n"
                                                       "  \xE2\x80\xA2 Missing plugins (needed, not "
                                                       "installed): 1\n\n"
                                                       "  \xE2\x80\xA2 Percentage unused: 66.7%\n\n"
                                                       "\xF0\x9F\x93\x84 Report saved to:\n") +
                                     report;
    EXPECT_THAT(w.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Info, "Results", expected_results},
                            Box{DialogKind::YesNo, "Open report", "Do you want to open the report now?"}));
    const QString text = read_text(report);
    EXPECT_TRUE(text.contains("Matching: by plug-in file and ID\n"));
    // "Pro-Q 3.vst3" would be used by name; by file it is not.
    EXPECT_TRUE(text.contains("    File: Pro-Q 3.vst3\n"));
    // The line number is the one given to the reference, 3 for the plug-in in use and 9 below for
    // the missing one.
    EXPECT_TRUE(text.contains("    Used by: /p/a.rpp (line 3)\n"));
    EXPECT_TRUE(text.contains("    Needed by: /p/a.rpp (line 9)\n"));
    // After the run nothing may stay disabled, or the user couldn't start the next command.
    for (QPushButton* button : w.buttons()) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_TRUE(checkbox(w)->isEnabled());
}

// The reverse order: the analysis runs in names mode and reads no references, so Analyze has to
// fetch them for both projects. The description says T3 while the file is Tide EQ 3.vst3, so a
// match shows that the file was used and not the name.
TEST(MatchChoice, TurnedOnAfterTheAnalysisReadsTheReferencesAtAnalyze)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Tide EQ 3.vst3"});
    // Atomic because the reader may be called from several threads.
    std::atomic<int> reads = 0;
    WindowOptions options;
    options.references = [&](const std::string&) {
        ++reads;
        return std::expected<std::vector<FxReference>, std::string>(
            std::vector<FxReference>{vst(1, "VST3: T3 (North)", "Tide EQ 3.vst3")});
    };
    Window w(options);
    w->rpp_files = {"/p/a.rpp", "/p/b.rpp"};
    w->analyze_rpp_files();
    EXPECT_EQ(reads, 0);
    checkbox(w)->click();
    w.dialogs.answer_folder(dir.filePath("plugins"));
    w->add_plugin_folder();
    w.dialogs.answer_save_file(dir.filePath("report.txt")).answer_yes_no(false);
    w->compare_and_export();
    // One read for each of the two projects, all of them after the box was turned on.
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(read_text(dir.filePath("report.txt")).contains("    Used by: /p/a.rpp (line 1)\n"));
}

// A Reaper cache file that could not be read leaves its plug-ins without
// IDs: the report is written with the rest, and a warning names the file.
TEST(MatchChoice, ACacheFileThatCouldNotBeReadIsNamedInAWarning)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Tide EQ 3.vst3"});
    WindowOptions options;
    options.references = [](const std::string&) {
        return std::expected<std::vector<FxReference>, std::string>(
            std::vector<FxReference>{vst(1, "VST3: T3 (North)", "Tide EQ 3.vst3")});
    };
    Window w(options);
    // WindowOptions has no field for the cache reader, so it is replaced in the running app,
    // before anything needs it.
    w->services.read_cache = [](const std::string&) {
        PluginCache cache;
        cache.unread_files = {"/r/reaper-clap-linux-x86_64.ini: Permission denied",
                              "/r/reaper-vstplugins64.ini: File too large"};
        return cache;
    };
    w->set_match_by_files(true);
    w->rpp_files = {"/p/a.rpp"};
    w->analyze_rpp_files();
    w.dialogs.answer_folder(dir.filePath("plugins"));
    w->add_plugin_folder();
    w.dialogs.clear_calls();
    const QString report = dir.filePath("report.txt");
    w.dialogs.answer_save_file(report).answer_yes_no(false);
    w->compare_and_export();

    const std::vector<Box> boxes = w.dialogs.boxes();
    // Fatal, as the boxes are indexed below. The three are the warning, the results and the
    // question about opening the report, which is answered with no.
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_EQ(boxes[0], (Box{DialogKind::Warning, "Warning",
                             "Unable to read Reaper's plug-in cache:\n"
                             "/r/reaper-clap-linux-x86_64.ini: Permission denied\n"
                             "/r/reaper-vstplugins64.ini: File too large"}));
    EXPECT_EQ(boxes[1].title, "Results");
    EXPECT_TRUE(read_text(report).contains("    Used by: /p/a.rpp (line 1)\n"));
}

// Gives the label only while its row is visible, otherwise null, so a test can treat hidden and
// absent alike. The root has to be shown first, since isVisible() is false in a window that isn't.
QLabel* resource_folder_label(Window& w)
{
    const bool shown = w->resource_folder_row != nullptr && w->resource_folder_row->isVisible();
    return shown ? w->resource_folder_label : nullptr;
}

TEST(MatchChoice, ResourceFolderRowShownWithTheBoxAndItsChoiceRemembered)
{
    QTemporaryDir dir;
    // This folder is never created: the finder merely reports its path and the row shows it.
    const QString found = dir.filePath("found");
    const QString reaper = dir.filePath("reaper");
    const QString other = dir.filePath("other");
    // The two candidates differ in their content: one holds reaper.ini, the other an unrelated
    // file. The first is accepted below, the second refused.
    make_files(reaper, {"reaper.ini"});
    make_files(other, {"notes.txt"});
    WindowOptions options;
    options.settings_file = dir.filePath("settings.ini");
    Window w(options);
    w->services.find_resource_folder = [&] { return std::optional(found.toStdString()); };
    w.root.show();
    EXPECT_EQ(resource_folder_label(w), nullptr) << "step 1";
    w->switch_to_step2();
    EXPECT_EQ(resource_folder_label(w), nullptr) << "box off";
    checkbox(w)->click();
    ASSERT_NE(resource_folder_label(w), nullptr);
    EXPECT_EQ(w->resource_folder_label->text(), "Reaper cache read from: " + found);
    EXPECT_EQ(w->resource_folder_row->parentWidget(), w->list_frame) << "inside the list's frame: no new row";

    // A folder that is not Reaper's is refused, and nothing changes.
    w.dialogs.answer_folder(other);
    w.button("Reaper folder...")->click();
    ASSERT_EQ(w.dialogs.boxes().size(), 1U);
    EXPECT_EQ(w.dialogs.boxes()[0].kind, DialogKind::Warning);
    EXPECT_THAT(w.dialogs.boxes()[0].text.toStdString(),
                HasSubstr(other.toStdString() + " is not a Reaper resource folder"));
    // The refused choice leaves the folder that was found in place.
    EXPECT_EQ(w->resource_folder(), found.toStdString());

    w.dialogs.answer_folder(reaper);
    w.button("Reaper folder...")->click();
    // The boxes weren't cleared, so the one counted is still the earlier warning.
    EXPECT_EQ(w.dialogs.boxes().size(), 1U) << "accepted without a box";
    EXPECT_EQ(w->resource_folder_label->text(), "Reaper cache read from: " + reaper);
    checkbox(w)->click();
    EXPECT_EQ(resource_folder_label(w), nullptr);

    // The finder set above belongs to the first window only, so this one can get the folder only
    // from the shared settings file, written while the first window is still open.
    Window again(options);
    EXPECT_EQ(again->resource_folder(), reaper.toStdString()) << "remembered";

    // The comparison reads the cache of the folder shown.
    std::string read_from;
    make_files(dir.filePath("plugins"), {"Tide EQ 3.vst3"});
    // Keeps the folder passed in, and returns an empty cache because only the path matters here.
    again->services.read_cache = [&](const std::string& folder) {
        read_from = folder;
        return PluginCache{};
    };
    again->set_match_by_files(true);
    again->rpp_files = {"/p/a.rpp"};
    again->analyze_rpp_files();
    again.dialogs.answer_folder(dir.filePath("plugins"));
    again->add_plugin_folder();
    again.dialogs.answer_save_file(dir.filePath("report.txt")).answer_yes_no(false);
    again->compare_and_export();
    EXPECT_EQ(read_from, reaper.toStdString());
}

// With the box on, one combined reader supplies names and references, so a project is opened once
// instead of twice. Both separate readers add to the same counter, which therefore has to stay at
// 0 until the box is off.
TEST(MatchChoice, AnalysisReadsEachProjectOnceWithTheBoxOn)
{
    ReadLog both;
    std::atomic<int> separate = 0;
    WindowOptions options;
    options.reader = [&](const std::string&) {
        ++separate;
        return std::expected<PluginNameSet, std::string>(PluginNameSet{});
    };
    options.references = [&](const std::string&) {
        ++separate;
        return std::expected<std::vector<FxReference>, std::string>(std::vector<FxReference>{});
    };
    Window w(options);
    // The log locks its list, as the calls come from worker threads and in no fixed order.
    w->services.read_project_and_references = [&](const std::string& path) {
        both.add(path);
        return ProjectRead{PluginNameSet{"Pro-Q 3"},
                           std::vector<FxReference>{vst(3, "VST3: Pro-Q 3", "Q.vst3")}};
    };
    w->set_match_by_files(true);
    w->rpp_files = {"/p/a.rpp", "/p/b.rpp"};
    w->analyze_rpp_files();
    EXPECT_THAT(both.paths(), ::testing::UnorderedElementsAre("/p/a.rpp", "/p/b.rpp"))
        << "read on two threads";
    EXPECT_EQ(separate, 0);
    EXPECT_TRUE(w->analyzed_plugins.at("/p/b.rpp").contains("Pro-Q 3"));
    EXPECT_EQ(w->project_references.find("/p/a.rpp")->size(), 1U);

    w->set_match_by_files(false);
    // A second analysis of the same projects reads them again. Two projects through the names
    // reader give 2; reading the references as well would give 4.
    w->analyze_rpp_files();
    EXPECT_EQ(separate, 2) << "names only, by the names reader";
    EXPECT_EQ(both.paths().size(), 2U);
}

} // namespace
} // namespace vireloup::app::testing
