// Where the file dialogs open (each kind of file in the folder it was last
// taken from), what the project dialog offers with plug-ins identified by
// their files, and the Reaper folder a session keeps.
#include "compare_test_support.hpp"
#include "window_fixture.hpp"

#include "app/dialog_folders.hpp"
#include "app/file_types.hpp"
#include "app/path_display.hpp"
#include "app/results/results_window.hpp"

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ContainingFolder, AsEachPlatformSplitsPaths)
{
    struct Case {
        Platform platform;
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {Platform::Linux, "/home/ana/Songs/a.rpp", "/home/ana/Songs"},
        {Platform::Linux, "/home/ana/VST3/", "/home/ana"},
        {Platform::Linux, "/a", "/"},
        {Platform::Linux, "/", ""},
        {Platform::Linux, "a.rpp", ""},
        {Platform::Linux, "", ""},
        {Platform::Linux, "C:\\Songs\\a.rpp", ""}, // a name with backslashes
        {Platform::MacOS, "/Library/Audio/Plug-Ins/VST3", "/Library/Audio/Plug-Ins"},
        {Platform::Windows, "C:\\Songs\\a.rpp", "C:\\Songs"},
        {Platform::Windows, "C:/Songs/Live\\a.rpp", "C:/Songs/Live"},
        {Platform::Windows, "C:\\VST\\", "C:\\"},
        {Platform::Windows, "C:\\a.rpp", "C:\\"},
        {Platform::Windows, "C:\\", ""},
        {Platform::Windows, "C:a.rpp", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containing_folder(QString::fromUtf8(c.path), c.platform), QString::fromUtf8(c.folder))
            << c.path;
    }
}

// A window whose settings live in dir, with folders for each kind of file.
struct Library {
    QTemporaryDir dir;
    QString path(const char* relative) const { return dir.filePath(QString::fromUtf8(relative)); }
    Library()
    {
        for (const char* folder :
             {"songs/2024", "plugins/VST", "plugins/VST3", "reports", "sessions", "REAPER"}) {
            QDir().mkpath(path(folder));
        }
        make_files(path("REAPER"), {"reaper.ini"});
    }
    WindowOptions options() const
    {
        WindowOptions o;
        o.settings_file = path("settings.ini");
        return o;
    }
};

// Where the last dialog of this kind was asked to open.
QString last_start(const Window& w, DialogKind kind)
{
    const std::vector<DialogCall> calls = w.dialogs.calls_of(kind);
    return calls.empty() ? QStringLiteral("(no dialog)") : calls.back().start_folder;
}

TEST(DialogFolders, EachKindOpensWhereItWasLastTakenFromAndIsRememberedAcrossRuns)
{
    Library lib;
    {
        Window w(lib.options());
        // Nothing remembered yet: the toolkit's own choice, as always.
        w.dialogs.answer_open_files({lib.path("songs/2024/a.rpp")});
        w->add_rpp_files();
        EXPECT_EQ(last_start(w, DialogKind::OpenFiles), "");
        // A cancelled dialog forgets nothing.
        w.dialogs.answer_open_files({});
        w->add_rpp_files();
        EXPECT_EQ(last_start(w, DialogKind::OpenFiles), lib.path("songs/2024"));

        w->switch_to_step2();
        w.dialogs.answer_folder(lib.path("plugins/VST"));
        w->add_plugin_folder();
        EXPECT_EQ(last_start(w, DialogKind::ChooseFolder), "") << "not where the projects were";
        w.dialogs.answer_folder({});
        w->add_plugin_folder();
        EXPECT_EQ(last_start(w, DialogKind::ChooseFolder), lib.path("plugins")) << "beside the folder taken";

        w.dialogs.answer_save_file(lib.path("sessions/s.vrl"));
        w->save_current_session();
        EXPECT_EQ(last_start(w, DialogKind::SaveFile), "");
        w.dialogs.answer_open_file({});
        w->load_saved_session();
        EXPECT_EQ(last_start(w, DialogKind::OpenFile), lib.path("sessions"));

        w.dialogs.answer_save_file(lib.path("reports/r.txt")).answer_yes_no(false);
        w->compare_and_export();
        ASSERT_TRUE(QFileInfo::exists(lib.path("reports/r.txt")));
        w.dialogs.answer_save_file({});
        w->compare_and_export();
        EXPECT_EQ(last_start(w, DialogKind::SaveFile), lib.path("reports")) << "not where the session went";

        w->set_match_by_files(true);
        w.dialogs.answer_folder(lib.path("REAPER"));
        w->choose_resource_folder();
        EXPECT_EQ(last_start(w, DialogKind::ChooseFolder), "") << "not where the plug-ins were";
    }

    Window again(lib.options());
    struct Case {
        const char* what;
        std::function<void()> open;
        DialogKind kind;
        QString start;
    };
    const Case cases[] = {
        {"projects",
         [&] {
             again.dialogs.answer_open_files({});
             again->add_rpp_files();
         },
         DialogKind::OpenFiles, lib.path("songs/2024")},
        {"plug-in folders",
         [&] {
             again.dialogs.answer_folder({});
             again->add_plugin_folder();
         },
         DialogKind::ChooseFolder, lib.path("plugins")},
        {"sessions",
         [&] {
             again.dialogs.answer_open_file({});
             again->load_saved_session();
         },
         DialogKind::OpenFile, lib.path("sessions")},
        {"Reaper folder",
         [&] {
             again.dialogs.answer_folder({});
             again->choose_resource_folder();
         },
         DialogKind::ChooseFolder, lib.dir.path()},
    };
    for (const Case& c : cases) {
        c.open();
        EXPECT_EQ(last_start(again, c.kind), c.start) << c.what;
    }
}

TEST(DialogFolders, FolderThatIsGoneIsNotOffered)
{
    Library lib;
    Window w(lib.options());
    w.dialogs.answer_open_files({lib.path("songs/2024/a.rpp")});
    w->add_rpp_files();
    ASSERT_TRUE(QDir(lib.path("songs/2024")).removeRecursively());
    w.dialogs.answer_open_files({});
    w->add_rpp_files();
    EXPECT_EQ(last_start(w, DialogKind::OpenFiles), "");
}

TEST(FilesModeStepOne, ProjectDialogOffersTemplatesAndChainsOnlyWithTheBox)
{
    Window w;
    w.dialogs.answer_open_files({});
    w->add_rpp_files();
    w->set_match_by_files(true);
    w.dialogs.answer_open_files({"/t/Drums.RTrackTemplate", "/t/Vocal.RfxChain", "/p/a.rpp"});
    w->add_rpp_files();

    const std::vector<DialogCall> calls = w.dialogs.calls_of(DialogKind::OpenFiles);
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(name_filters(calls[0].types, Platform::Linux),
              QStringList({"Reaper files (*.rpp)", "All files (*)"}))
        << "box off: the dialog as it always was";
    const QStringList with_box = name_filters(calls[1].types, Platform::Linux);
    ASSERT_GE(with_box.size(), 5);
    EXPECT_TRUE(with_box.front().startsWith("All supported files (*.rpp *.RTrackTemplate *.RfxChain *.als"))
        << with_box.front().toStdString();
    EXPECT_EQ(with_box.mid(1, 3), QStringList({"Reaper files (*.rpp)", "Track templates (*.RTrackTemplate)",
                                               "FX chains (*.RfxChain)"}));
    EXPECT_EQ(with_box.back(), "All files (*)");
    EXPECT_THAT(w.rows(), ElementsAre("Drums.RTrackTemplate", "Vocal.RfxChain", "a.rpp"));
    EXPECT_EQ(w->count_label->text(), "3 RPP file(s) selected");
}

// A session file's text as saved from a window.
QString saved_session(Window& w, const QString& path)
{
    w.dialogs.answer_save_file(path);
    w->save_current_session();
    return read_text(path);
}

TEST(SessionReaperFolder, KeptWithTheBoxOnAndTakenBackOnLoad)
{
    Library lib;
    const QString other_reaper = lib.path("other/REAPER");
    make_files(other_reaper, {"reaper-vstplugins64.ini"});
    Window w(lib.options());
    w->rpp_files = {"/p/a.rpp"};
    w->switch_to_step2();

    // Box off: nothing of the files mode, whatever folder was chosen.
    ASSERT_TRUE(w->use_resource_folder(lib.path("REAPER").toStdString()));
    const QString off = saved_session(w, lib.path("sessions/off.vrl"));
    EXPECT_FALSE(off.contains("match"));
    EXPECT_FALSE(off.contains("reaper_resource_folder"));

    // Box on with a chosen folder: the member follows "match".
    w->set_match_by_files(true);
    const QString on = saved_session(w, lib.path("sessions/on.vrl"));
    EXPECT_THAT(on.toStdString(), HasSubstr("  \"match\": \"files\",\n  \"reaper_resource_folder\": \"" +
                                            lib.path("REAPER").toStdString() + "\"\n}"));

    // Another window, another chosen folder: the session's comes back.
    QTemporaryDir elsewhere;
    WindowOptions options;
    options.settings_file = elsewhere.filePath("settings.ini");
    Window other(options);
    ASSERT_TRUE(other->use_resource_folder(other_reaper.toStdString()));
    other.dialogs.answer_open_file(lib.path("sessions/on.vrl"));
    other->load_saved_session();
    EXPECT_TRUE(other->match_by_files);
    EXPECT_EQ(other->resource_folder(), lib.path("REAPER").toStdString());
    EXPECT_EQ(other->resource_folder_label->text(), "Reaper cache read from: " + lib.path("REAPER"));
    EXPECT_EQ(other.dialogs.boxes().size(), 1U) << "the Session loaded box alone";

    // A session without the member leaves the folder in use.
    ASSERT_TRUE(other->use_resource_folder(other_reaper.toStdString()));
    other.dialogs.answer_open_file(lib.path("sessions/off.vrl"));
    other->load_saved_session();
    EXPECT_EQ(other->resource_folder(), other_reaper.toStdString());
}

TEST(SessionReaperFolder, ResultsReadWithAnotherFoldersCacheAreAnEarlierRuns)
{
    Library lib;
    const QString other_reaper = lib.path("other/REAPER");
    make_files(other_reaper, {"reaper-vstplugins64.ini"});
    Window w(lib.options());
    w->set_match_by_files(true);
    ASSERT_TRUE(w->use_resource_folder(lib.path("REAPER").toStdString()));
    w->rpp_files = {"/p/a.rpp"};
    w->switch_to_step2();
    w->keep_results(std::make_shared<ResultsData>());
    EXPECT_TRUE(w->show_results_button->isVisibleTo(&w.root));

    ASSERT_TRUE(w->use_resource_folder(other_reaper.toStdString()));
    EXPECT_FALSE(w->show_results_button->isVisibleTo(&w.root)) << "another cache names other files";
    ASSERT_TRUE(w->use_resource_folder(lib.path("REAPER").toStdString()));
    EXPECT_TRUE(w->show_results_button->isVisibleTo(&w.root));
}

TEST(SessionReaperFolder, FolderThatIsNoReaperFolderHereIsNamedAndTheOneInUseStays)
{
    Library lib;
    Window w(lib.options());
    ASSERT_TRUE(w->use_resource_folder(lib.path("REAPER").toStdString()));
    const QString session = lib.path("sessions/from-elsewhere.vrl");
    QFile file(session);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\n  \"version\": \"1.0\",\n  \"step\": 2,\n  \"plugin_folders\": [\"/v\"],\n"
               "  \"match\": \"files\",\n  \"reaper_resource_folder\": \"/nowhere/REAPER\"\n}");
    file.close();

    w.dialogs.answer_open_file(session);
    w->load_saved_session();
    const std::vector<Box> boxes = w.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].title, "Session loaded");
    EXPECT_EQ(boxes[1].kind, DialogKind::Warning);
    EXPECT_THAT(boxes[1].text.toStdString(), HasSubstr("/nowhere/REAPER"));
    EXPECT_THAT(boxes[1].text.toStdString(),
                HasSubstr("The cache is read from: " + lib.path("REAPER").toStdString()));
    EXPECT_EQ(w->resource_folder(), lib.path("REAPER").toStdString());
    EXPECT_THAT(w.rows(), ElementsAre("v"));
}

} // namespace
} // namespace vireloup::app::testing
