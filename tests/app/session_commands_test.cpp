// The session and help commands: saving the window's state, loading a session
// into either form of the window, and the help text.
#include "compare_test_support.hpp"
#include "modal_script.hpp"
#include "window_fixture.hpp"

#include "app/qt_dialogs.hpp"
#include "session/session_file.hpp"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// What a user can see of the window, and its state.
struct Snapshot {
    // The first four members come from the window's own data and the rest from its widgets, so one
    // comparison also catches a widget that no longer matches the data.
    std::vector<std::string> rpp_files;
    std::vector<std::string> plugin_folders;
    AnalyzedPlugins analyzed_plugins;
    int step = 0;
    QStringList rows;
    QString title;
    QString caption;
    QString count;
    QString status;
    QString status_sheet;
    QString next_text;
    bool next_enabled = false;
    // Compares member by member, so a field added to the struct joins the before-and-after checks
    // on its own, provided snapshot() fills it too.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(Window& w)
{
    // The values are matched to the members by position. Six neighbours are all QString, so two of
    // them swapped here would still compile and put the wrong text in a field.
    return {w->rpp_files,
            w->plugin_folders,
            w->analyzed_plugins,
            w->step,
            w.rows(),
            w->title_label->text(),
            w->list_frame->title(),
            w->count_label->text(),
            w->status_label->text(),
            w->status_label->styleSheet(),
            w->next_button->text(),
            w->next_button->isEnabled()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Snapshot. Lists are printed as sizes, and the caption, style sheet and next button are left out:
// when a failure prints two equal texts, the difference is in one of those.
void PrintTo(const Snapshot& s, std::ostream* out)
{
    *out << "step " << s.step << ", " << s.rpp_files.size() << " projects, " << s.plugin_folders.size()
         << " folders, " << s.analyzed_plugins.size() << " analysed, rows ["
         << s.rows.join(", ").toStdString() << "], \"" << s.title.toStdString() << "\", \""
         << s.count.toStdString() << "\", \"" << s.status.toStdString() << "\"";
}

AnalyzedPlugins analyzed(std::initializer_list<std::pair<std::string, PluginNameSet>> entries)
{
    AnalyzedPlugins result;
    for (const auto& [project, names] : entries) {
        // A project listed twice keeps the names of its last entry.
        result.insert_or_assign(project, names);
    }
    return result;
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A fatal assertion needs a function returning void, and it leaves this helper alone: the
    // calling test goes on, with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A window with a stepping clock, holding some projects and folders of its
// own, in the given step.
struct SessionWindow {
    explicit SessionWindow(int start_step = 1)
    {
        // The window gets a pointer to the fixture's clock, so a test can predict the times in
        // names and timestamps and count the readings through s.clock.
        w->services.clock = &clock;
        w->rpp_files = {"/old/x.rpp"};
        w->plugin_folders = {"/old/plugins"};
        w->analyzed_plugins = analyzed({{"/old/x.rpp", {"Old"}}});
        if (start_step == 2) {
            // The switch comes before the fill below, so that current_list() is asked for in the
            // step the window ends up in.
            w->switch_to_step2();
        }
        // The lists above were assigned directly, behind the widgets' back. These two calls bring
        // rows, counter and button into line with them.
        w->fill_list(w->current_list());
        w->update_ui();
    }

    Window w;
    SteppingClock clock;
    QTemporaryDir dir;
};

// ---- Saving ----

TEST(SaveSession, BothListsEmptyWarnsAndWritesNothing)
{
    SessionWindow s;
    s.w->rpp_files.clear();
    // The results for /old/x.rpp stay in place on purpose.
    s.w->plugin_folders.clear(); // analysis results alone are no data to save
    s.w.button("\U0001F4BE Save session")->click();
    EXPECT_THAT(s.w.dialogs.boxes(), ElementsAre(Box{DialogKind::Warning, "Warning", "No data to save!"}));
    // The list of calls includes the warning box itself, so a size of one leaves no room for a
    // save dialog.
    EXPECT_EQ(s.w.dialogs.calls().size(), 1u) << "no dialog";
    // The refusal comes before the clock is read for a file name or a timestamp.
    EXPECT_EQ(s.clock.readings(), 0);
}

TEST(SaveSession, StepOneBeforeAnalysis)
{
    SessionWindow s;
    // The curly apostrophe and accented letters check that text outside ASCII comes back from the
    // file unchanged.
    s.w->rpp_files = {"/p/Chanson d\u2019\u00E9t\u00E9.rpp", "/p/b.rpp"};
    s.w->analyzed_plugins.clear();
    // Step 1 shows the projects, and the list was just replaced directly, so the rows are
    // refreshed before the snapshot is taken.
    s.w->fill_list(s.w->rpp_files);
    const Snapshot before = snapshot(s.w);
    const QString path = s.dir.filePath("mine.vrl");
    // The answer has to be in place before the click, because the dialog opens and is answered
    // while the click is being handled.
    s.w.dialogs.answer_save_file(path);

    s.w.button("\U0001F4BE Save session")->click();

    const std::vector<DialogCall> saves = s.w.dialogs.calls_of(DialogKind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].title, "Save session");
    ASSERT_EQ(saves[0].types.size(), 2);
    EXPECT_EQ(saves[0].types[0].label, "VRL files");
    EXPECT_EQ(saves[0].types[0].pattern, "*.vrl");
    EXPECT_EQ(saves[0].types[1].label, "All files");
    EXPECT_EQ(saves[0].types[1].pattern, "*.*");
    EXPECT_EQ(saves[0].default_extension, ".vrl");
    // The proposed name carries the clock's first reading, 14:05:09. The timestamp inside the
    // file, checked below, is one second later because the clock steps between readings.
    EXPECT_EQ(saves[0].initial_name, "session_reaper_20250307_140509.vrl");
    EXPECT_THAT(s.w.dialogs.boxes(), ElementsAre(Box{DialogKind::Info, "Session saved",
                                                     "Session saved successfully!\n\n" + path}));

    const auto saved = read_session_file(path.toStdString());
    // Fatal, because the lines below dereference the result, which is undefined for an empty
    // optional.
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->timestamp, "2025-03-07T14:05:10.000250") << "the clock's second reading";
    EXPECT_EQ(saved->step, 1);
    EXPECT_EQ(saved->rpp_files, s.w->rpp_files);
    EXPECT_EQ(saved->plugin_folders, std::vector<std::string>{"/old/plugins"});
    EXPECT_EQ(saved->analyzed_plugins, AnalyzedPlugins{});
    EXPECT_EQ(snapshot(s.w), before) << "saving changes nothing in the window";
}

TEST(SaveSession, StepTwoAfterEveryFolderWasRemoved)
{
    SessionWindow s(2);
    // In step 2 this button clears the folders and leaves the projects, as the checks below show.
    // One non-empty list is enough for the save to go ahead without the "No data" warning.
    s.w.button("Remove all")->click();
    const QString path = s.dir.filePath("step2.vrl");
    s.w.dialogs.answer_save_file(path);
    s.w->save_current_session();

    const auto saved = read_session_file(path.toStdString());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->step, 2);
    EXPECT_EQ(saved->rpp_files, std::vector<std::string>{"/old/x.rpp"});
    EXPECT_EQ(saved->plugin_folders, std::vector<std::string>{});
    // Removing the folders does not discard the analysis results, and they are saved with the
    // rest.
    EXPECT_EQ(saved->analyzed_plugins, analyzed({{"/old/x.rpp", {"Old"}}}));
    EXPECT_EQ(s.w.dialogs.boxes().size(), 1u);
}

TEST(SaveSession, CancelledDialogWritesNothingAndSaysNothing)
{
    SessionWindow s;
    const Snapshot before = snapshot(s.w);
    s.w.dialogs.answer_save_file("");
    s.w->save_current_session();
    EXPECT_THAT(s.w.dialogs.boxes(), IsEmpty());
    EXPECT_THAT(QDir(s.dir.path()).entryList(QDir::Files), IsEmpty());
    EXPECT_EQ(snapshot(s.w), before);
}

// Two cases are built with POSIX calls (a file size limit, a FIFO); the
// Windows build's own file cases are in tests/windows.
#ifndef _WIN32
TEST(SaveSession, FailedWriteShowsTheErrorOnlyAndKeepsTheEarlierFile)
{
    SessionWindow s;
    const QString path = s.dir.filePath("work.vrl");
    // Recognisable contents that are not a session, so any write to the target would show in the
    // comparison at the end.
    write_file(path, "earlier");
    s.w.dialogs.answer_save_file(path);

    // Files may not grow beyond 64 bytes for the length of the save: the
    // session text is longer, so its write fails.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write fails with EFBIG instead, and that is the "File too large" expected in
    // the box.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit as it was. Lowering just the soft one lets an
    // unprivileged process raise it again afterwards.
    rlimit small = before;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so nothing but the save runs under it, and the checks
    // wait until it is lifted.
    s.w->save_current_session();
    ::setrlimit(RLIMIT_FSIZE, &before);
    // The handler is restored after the limit, so that no write can meet the small limit with the
    // default action back in force.
    std::signal(SIGXFSZ, old_handler);

    const std::vector<Box> boxes = s.w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, DialogKind::Error);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_THAT(boxes[0].text.toStdString(), StartsWith("Unable to save session:\n"));
    EXPECT_THAT(boxes[0].text.toStdString(), HasSubstr("File too large"));
    EXPECT_EQ(read_text(path), "earlier");
    // One entry in the folder means the failed save left no partial or temporary file beside the
    // old one.
    EXPECT_THAT(QDir(s.dir.path()).entryList(QDir::Files), ElementsAre("work.vrl"));
}

#endif

// A session is JSON text: a path that is not UTF-8 would be stored as
// another path, so the save is refused with the error box naming it.
TEST(SaveSession, PathThatIsNotUtf8ShowsTheErrorBoxAndWritesNothing)
{
    SessionWindow s;
    // The byte 0xEB opens a three-byte sequence in UTF-8, but a plain dot follows it, so the path
    // is not valid text. The dot also ends the hex escape, as it is no hex digit.
    s.w->rpp_files.push_back("/music/zo\xEB.rpp");
    const QString path = s.dir.filePath("work.vrl");
    s.w.dialogs.answer_save_file(path);
    s.w->save_current_session();

    const std::vector<Box> boxes = s.w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, DialogKind::Error);
    // The box can show text alone, so the bad byte appears as U+FFFD, the replacement character.
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("Unable to save session:\nThe path /music/zo\uFFFD.rpp is not "
                                               "valid UTF-8 text, which a session file cannot hold"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(SaveSession, SavedThenLoadedIntoAFreshWindowGivesTheSameState)
{
    // Each pass loads into a window standing in the other step, so the load has to change the form
    // as well as the data.
    for (int saved_step : {1, 2}) {
        SCOPED_TRACE(saved_step);
        SessionWindow s(saved_step);
        // The projects are out of alphabetical order to show that the list order survives. The
        // quotes here and the backslashes in the folder below need escaping in JSON.
        s.w->rpp_files = {"/p/b.rpp", "/p/a.rpp", "/p/\u00E9t\u00E9 \"live\".rpp"};
        s.w->plugin_folders = {"/v/VST3", "C:\\Audio\\VST"};
        // One project has an empty set of names, which must come back as an analysed project and
        // not as a missing entry.
        s.w->analyzed_plugins = analyzed({{"/p/a.rpp", {"Zeta", "Alpha"}}, {"/p/b.rpp", {}}});
        s.w->fill_list(s.w->current_list());
        s.w->update_ui();
        const QString path = s.dir.filePath("round.vrl");
        s.w.dialogs.answer_save_file(path);
        s.w->save_current_session();

        // The first window stays alive during the load: its temporary folder holds the file and is
        // deleted along with it.
        SessionWindow fresh(saved_step == 1 ? 2 : 1);
        fresh.w.dialogs.answer_open_file(path);
        fresh.w->load_saved_session();

        Snapshot expected = snapshot(s.w);
        Snapshot loaded = snapshot(fresh.w);
        // The status line is the one thing a load leaves to the step switch.
        expected.status = loaded.status = "";
        // Blanked on both sides, so the comparison still covers every other member of the
        // snapshot.
        expected.status_sheet = loaded.status_sheet = "";
        EXPECT_EQ(loaded, expected);
    }
}

// ---- Loading ----

const QByteArray full_session(int step)
{
    return QStringLiteral(R"({
  "version": "1.0",
  "timestamp": "2024-12-31T23:59:58.123456",
  "step": %1,
  "rpp_files": [
    "/s/one.rpp",
    "/s/two.rpp"
  ],
  "plugin_folders": [
    "/s/VST3",
    "/s/VST/"
  ],
  "analyzed_plugins": {
    "/s/one.rpp": [
      "A",
      "B"
    ]
  }
})")
        .arg(step)
        .toUtf8();
}

// The box text that goes with full_session(). The timestamp 2024-12-31T23:59:58.123456 is shown as
// 12/31/2024 23:59:58, month first and without the fraction.
QString loaded_box_text(int step)
{
    return QStringLiteral("Session loaded successfully!\n\nSave date: 12/31/2024 23:59:58\nStep: %1\n"
                          "RPP files: 2\nPlugin folders: 2\nAnalyzed RPP: 1")
        .arg(step);
}

struct FormCase {
    int window_step;
    int loaded_step;
    const char* title;
    const char* caption;
    QStringList rows;
    const char* count;
    const char* next_text;
    const char* status; // nullptr: the status line stays as it was
};

TEST(LoadSession, EveryPairOfStepsGivesTheLoadedStepsForm)
{
    // Both window steps against both session steps. Moving from step 1 to step 2 is the one case
    // that writes a new status line.
    const FormCase cases[] = {
        {1,
         2,
         "Step 2: Select plugin folders",
         "Selected plugin folders",
         {"VST3", "VST"},
         "2 plugin folder(s) selected",
         "Analyze",
         "1 RPP files analyzed - Select plugin folders"},
        {2,
         2,
         "Step 2: Select plugin folders",
         "Selected plugin folders",
         {"VST3", "VST"},
         "2 plugin folder(s) selected",
         "Analyze",
         nullptr},
        {2,
         1,
         "Step 1: Select RPP files",
         "Selected RPP files",
         {"one.rpp", "two.rpp"},
         "2 RPP file(s) selected",
         "Next",
         nullptr},
        {1,
         1,
         "Step 1: Select RPP files",
         "Selected RPP files",
         {"one.rpp", "two.rpp"},
         "2 RPP file(s) selected",
         "Next",
         nullptr},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "window in step " << c.window_step << ", session of step " << c.loaded_step);
        SessionWindow s(c.window_step);
        // A marker text that no step writes, so an untouched status line can be told from a
        // rewritten one.
        s.w->set_status("before the load", "#123456");
        const QString path = s.dir.filePath("s.vrl");
        write_file(path, full_session(c.loaded_step));
        s.w.dialogs.answer_open_file(path);
        // The box comes after the window has taken its new form.
        Snapshot at_box;
        // The hook runs while a dialog is open, and the kind check picks out the closing info box.
        // If that box did not appear, at_box would keep its step of 0 and the comparison below
        // would fail.
        s.w.dialogs.on_open = [&](const DialogCall& call) {
            if (call.kind == DialogKind::Info) {
                at_box = snapshot(s.w);
            }
        };

        s.w.button("\U0001F4C2 Load session")->click();

        const std::vector<DialogCall> opens = s.w.dialogs.calls_of(DialogKind::OpenFile);
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].title, "Load session");
        ASSERT_EQ(opens[0].types.size(), 2);
        EXPECT_EQ(opens[0].types[0].pattern, "*.vrl");
        EXPECT_EQ(opens[0].types[1].pattern, "*.*");
        EXPECT_THAT(s.w.dialogs.boxes(),
                    ElementsAre(Box{DialogKind::Info, "Session loaded", loaded_box_text(c.loaded_step)}));

        const Snapshot after = snapshot(s.w);
        // Equal snapshots mean the form was complete when the box opened and nothing moved after
        // it closed.
        EXPECT_EQ(after, at_box);
        EXPECT_EQ(after.step, c.loaded_step);
        EXPECT_EQ(after.rpp_files, (std::vector<std::string>{"/s/one.rpp", "/s/two.rpp"}));
        EXPECT_EQ(after.plugin_folders, (std::vector<std::string>{"/s/VST3", "/s/VST/"}));
        EXPECT_EQ(after.analyzed_plugins, analyzed({{"/s/one.rpp", {"A", "B"}}}));
        EXPECT_EQ(after.title, c.title);
        EXPECT_EQ(after.caption, c.caption);
        EXPECT_EQ(after.rows, c.rows) << "each row once";
        EXPECT_EQ(after.count, c.count);
        EXPECT_EQ(after.next_text, c.next_text);
        EXPECT_TRUE(after.next_enabled);
        EXPECT_EQ(after.status, c.status ? c.status : "before the load");
    }
}

// The button depends on the folder list here, not on the results: with no folder it stays disabled
// although two projects are analysed. The session also has results for /s/two.rpp, which is not
// among its projects; they are kept and counted, giving 1 project and 2 analysed.
TEST(LoadSession, StepTwoWithoutFoldersLeavesAnalyzeDisabledWithResultsReady)
{
    SessionWindow s(1);
    const QString path = s.dir.filePath("s.vrl");
    write_file(path, R"({"version": "1.0", "timestamp": "2025-01-02T03:04:05", "step": 2,
                        "rpp_files": ["/s/one.rpp"], "plugin_folders": [],
                        "analyzed_plugins": {"/s/one.rpp": ["A"], "/s/two.rpp": []}})");
    s.w.dialogs.answer_open_file(path);
    s.w->load_saved_session();

    EXPECT_EQ(s.w->step, 2);
    EXPECT_EQ(s.w->title_label->text(), "Step 2: Select plugin folders");
    EXPECT_THAT(s.w.rows(), IsEmpty());
    EXPECT_EQ(s.w->count_label->text(), "0 plugin folder(s) selected");
    EXPECT_EQ(s.w->next_button->text(), "Analyze");
    EXPECT_FALSE(s.w->next_button->isEnabled());
    EXPECT_EQ(s.w->analyzed_plugins, analyzed({{"/s/one.rpp", {"A"}}, {"/s/two.rpp", {}}}));
    EXPECT_THAT(s.w.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Info, "Session loaded",
                                "Session loaded successfully!\n\nSave date: 01/02/2025 03:04:05\nStep: 2\n"
                                "RPP files: 1\nPlugin folders: 0\nAnalyzed RPP: 2"}));
}

TEST(LoadSession, AbsentMembersTakeTheirDefaults)
{
    for (int window_step : {1, 2}) {
        SCOPED_TRACE(window_step);
        SessionWindow s(window_step);
        const QString path = s.dir.filePath("s.vrl");
        // Version and timestamp are all the file has. The missing step counts as 1, so a window in
        // step 2 has to go back. The half second is cut off, not rounded up: 12:00:00.500000 is
        // shown as 12:00:00.
        write_file(path, R"({"version": "1.0", "timestamp": "2025-06-30T12:00:00.500000"})");
        s.w.dialogs.answer_open_file(path);
        s.w->load_saved_session();

        // The projects, folders and results the window held are gone.
        EXPECT_EQ(s.w->step, 1);
        EXPECT_THAT(s.w->rpp_files, IsEmpty());
        EXPECT_THAT(s.w->plugin_folders, IsEmpty());
        EXPECT_TRUE(s.w->analyzed_plugins.empty());
        EXPECT_THAT(s.w.rows(), IsEmpty());
        EXPECT_EQ(s.w->count_label->text(), "0 RPP file(s) selected");
        EXPECT_FALSE(s.w->next_button->isEnabled());
        EXPECT_THAT(
            s.w.dialogs.boxes(),
            ElementsAre(Box{DialogKind::Info, "Session loaded",
                            "Session loaded successfully!\n\nSave date: 06/30/2025 12:00:00\nStep: 1\n"
                            "RPP files: 0\nPlugin folders: 0\nAnalyzed RPP: 0"}));
    }
}

TEST(LoadSession, SaveDateThatCannotBeReadIsShownAsUnknown)
{
    // Other tests here load timestamps with no fraction or with six digits; the second entry has
    // two digits and is not read. Each entry carries its own trailing comma, so that the absent
    // one still leaves valid JSON.
    const char* const timestamps[] = {
        R"("timestamp": "31/12/2024 23:59:58",)", R"("timestamp": "2024-12-31T23:59:58.12",)",
        R"("timestamp": "",)",
        "", // absent
    };
    for (const char* timestamp : timestamps) {
        SCOPED_TRACE(timestamp);
        SessionWindow s;
        const QString path = s.dir.filePath("s.vrl");
        // Starting from a QByteArray makes each + a concatenation; two plain string literals
        // cannot be added.
        write_file(path, QByteArray(R"({"version": "1.0", )") + timestamp + R"( "rpp_files": ["/s/a.rpp"]})");
        s.w.dialogs.answer_open_file(path);
        s.w->load_saved_session();
        EXPECT_THAT(s.w.dialogs.boxes(),
                    ElementsAre(Box{DialogKind::Info, "Session loaded",
                                    "Session loaded successfully!\n\nSave date: unknown\nStep: 1\n"
                                    "RPP files: 1\nPlugin folders: 0\nAnalyzed RPP: 0"}));
        // An unreadable date costs the session nothing else: its project is loaded as usual.
        EXPECT_THAT(s.w.rows(), ElementsAre("a.rpp"));
    }
}

struct RefusalCase {
    const char* name;
    QByteArray contents; // empty with no_file: the chosen file does not exist
    bool no_file;
    DialogKind kind;
    const char* title;
    const char* text_start; // the whole text unless it ends with a line break
    // Looked for anywhere in the box text. An empty string matches any text, so such a case rests
    // on text_start alone.
    const char* text_part;
};

TEST(LoadSession, RefusedFilesLeaveTheWindowAsItWas)
{
    // A wrong or absent version gives a warning, the other refusals an error. The version has to
    // be the string "1.0"; the number 1.0 is refused. The "step 3" case has otherwise usable
    // lists, including a folder, which must not reach the window.
    const RefusalCase cases[] = {
        {"missing file", {}, true, DialogKind::Error, "Error", "Unable to load session:\n", "No such file"},
        {"not JSON", "{\"version\": \"1.0\",", false, DialogKind::Error, "Error", "Unable to load session:\n",
         "parse error"},
        {"top level is an array", "[1, 2]", false, DialogKind::Error, "Error", "Unable to load session:\n",
         ""},
        {"version is a number", R"({"version": 1.0, "step": 2})", false, DialogKind::Warning, "Warning",
         "Incompatible session version.", ""},
        {"version absent", R"({"step": 2, "rpp_files": []})", false, DialogKind::Warning, "Warning",
         "Incompatible session version.", ""},
        {"step 3", R"({"version": "1.0", "step": 3, "rpp_files": [], "plugin_folders": ["/f"]})", false,
         DialogKind::Error, "Error", "Unable to load session:\nunsupported step 3", ""},
        {"step 0", R"({"version": "1.0", "step": 0})", false, DialogKind::Error, "Error",
         "Unable to load session:\nunsupported step 0", ""},
    };
    for (const RefusalCase& c : cases) {
        for (int window_step : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", window in step " << window_step);
            SessionWindow s(window_step);
            const Snapshot before = snapshot(s.w);
            const QString path = s.dir.filePath("s.vrl");
            if (!c.no_file) {
                write_file(path, c.contents);
            }
            s.w.dialogs.answer_open_file(path);
            s.w->load_saved_session();

            const std::vector<Box> boxes = s.w.dialogs.boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, c.kind);
            EXPECT_EQ(boxes[0].title, c.title);
            EXPECT_THAT(boxes[0].text.toStdString(), StartsWith(c.text_start));
            EXPECT_THAT(boxes[0].text.toStdString(), HasSubstr(c.text_part));
            // A trailing line break marks a text whose second part comes from the system or the
            // parser, so it is merely required to be there. "unsupported step 0" has no such
            // ending and is compared whole.
            if (QString::fromUtf8(c.text_start).endsWith('\n')) {
                EXPECT_GT(boxes[0].text.size(), QString::fromUtf8(c.text_start).size())
                    << "with a description";
            } else {
                EXPECT_EQ(boxes[0].text, c.text_start);
            }
            // The snapshot includes the status line and its style, so a refused load may not
            // report itself there either.
            EXPECT_EQ(snapshot(s.w), before);
        }
    }
}

#ifndef _WIN32
// Loading reads on the window's thread: a named pipe that nobody writes is
// refused at once instead of freezing the window.
TEST(LoadSession, NamedPipeIsRefusedWithoutWaiting)
{
    SessionWindow s(2);
    const Snapshot before = snapshot(s.w);
    const QString path = s.dir.filePath("pipe.vrl");
    // Opening a pipe for reading normally blocks until some process opens it for writing. None
    // does here, so a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    s.w.dialogs.answer_open_file(path);
    s.w->load_saved_session();

    const std::vector<Box> boxes = s.w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, DialogKind::Error);
    EXPECT_EQ(boxes[0].text, "Unable to load session:\n" + path + ": Not a regular file");
    EXPECT_EQ(snapshot(s.w), before);
}

#endif

TEST(LoadSession, CancelledDialogChangesNothing)
{
    SessionWindow s(2);
    const Snapshot before = snapshot(s.w);
    s.w.dialogs.answer_open_file("");
    s.w->load_saved_session();
    EXPECT_THAT(s.w.dialogs.boxes(), IsEmpty());
    EXPECT_EQ(snapshot(s.w), before);
}

TEST(SessionThroughQtDialogs, SavedUnderANameWithoutExtensionThenLoaded)
{
    SessionWindow s;
    // Qt's own file dialog is a widget in this process, which the script can find, cast to
    // QFileDialog and type into.
    QtDialogs dialogs(&s.w.root, QtDialogs::FileDialogStyle::QtOwn);
    s.w->services.dialogs = &dialogs;
    s.w.root.show();
    const auto with_filters = [](const QString& folder, const QString& name) -> ModalScript::Action {
        // Folder and name are captured by value, because the action runs long after with_filters()
        // has returned.
        return [folder, name](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // "All files" shows every name, with or without a dot, in the
            // system's own words.
            const QString all = host_platform() == Platform::Windows ? "All files (*.*)" : "All files (*)";
            EXPECT_EQ(dialog->nameFilters(), (QStringList{"VRL files (*.vrl)", all}));
            // type_file_name() returns an action too, so it is called at once on the same dialog,
            // after the filters have been checked.
            type_file_name(folder, name)(modal);
        };
    };
    QString saved_box;
    QString loaded_box;
    // The whole script is laid down first: each command below blocks in its dialogs until a
    // scripted step answers them. The steps follow the order in which the dialogs open.
    ModalScript script;
    script.then("Save session", with_filters(s.dir.path(), "work"));
    script.then("Session saved", read_box(saved_box, QMessageBox::Ok));
    script.then("Load session", with_filters(s.dir.path(), "work.vrl"));
    script.then("Session loaded", read_box(loaded_box, QMessageBox::Ok));

    s.w->save_current_session();
    // The name typed was "work"; the file is expected with the default extension added.
    const QString path = s.dir.filePath("work.vrl");
    // The box shows the path with the platform's separators, which on Windows are backslashes,
    // while filePath() uses forward slashes.
    EXPECT_EQ(saved_box, "Session saved successfully!\n\n" + QDir::toNativeSeparators(path));
    // Emptying the project list after the save proves that the project seen at the end came out of
    // the file.
    s.w.button("Remove all")->click();
    ASSERT_THAT(s.w->rpp_files, IsEmpty());
    s.w->load_saved_session();

    // With no step left over, each of the four expected dialogs did open.
    EXPECT_EQ(script.steps_left(), 0u);
    EXPECT_EQ(s.w->rpp_files, std::vector<std::string>{"/old/x.rpp"});
    EXPECT_THAT(s.w.rows(), ElementsAre("x.rpp"));
    // The save date is the clock's second reading, as the first went into the proposed file name.
    EXPECT_EQ(loaded_box, "Session loaded successfully!\n\nSave date: 03/07/2025 14:05:10\nStep: 1\n"
                          "RPP files: 1\nPlugin folders: 1\nAnalyzed RPP: 1");
}

// ---- Help ----

TEST(Help, ShowsTheHelpTextByteForByte)
{
    SessionWindow s;
    const Snapshot before = snapshot(s.w);
    s.w.button("\u2753 Help")->click();
    const std::vector<Box> boxes = s.w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, DialogKind::Info);
    EXPECT_EQ(boxes[0].title, "Help");
    // The escapes spell the UTF-8 bytes of the bullet sign, which keeps the expected text
    // independent of the compiler's character set. The spaces before some line breaks are part of
    // the text.
    const std::string expected =
        "Too many plugins on your hard drives?\nWhich plugins are not used in your tracks?\n\n"
        "Using this programme couldn't be simpler. \n"
        "\xE2\x80\xA2 In step 1, you list the tracks you want to keep and which therefore use specific "
        "plugins. \n"
        "\xE2\x80\xA2 In step 2, you indicate the folders where your plugins are installed.\n"
        "\xE2\x80\xA2 And at the end, you'll have a text file listing the unused plugins. That's it. \n\n"
        "Whether you decide to delete them or not, you'll uninstall them in the usual way.";
    // Compared as UTF-8 bytes, so a different bullet or a lost trailing space fails the test.
    EXPECT_EQ(boxes[0].text.toUtf8().toStdString(), expected);
    EXPECT_EQ(snapshot(s.w), before);
}

} // namespace
} // namespace vireloup::app::testing
