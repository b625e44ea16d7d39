// Files and folders dropped on the list, through Qt's own drag-and-drop
// events: projects and folders of projects at step 1, plug-in folders at
// step 2, anything else, and drops refused while a run works.
#include "window_fixture.hpp"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void make_file(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<REAPER_PROJECT 0.1 \"6.0\"\n>\n");
}

std::unique_ptr<QMimeData> files(const QStringList& paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    mime->setUrls(urls);
    return mime;
}

// Drags mime over the list box and drops it there, as the toolkit delivers
// a drag from another program; then lets the window add what it took.
// Returns whether the drag was welcome and whether the drop was taken.
struct DropOutcome {
    bool welcome = false;
    bool taken = false;
};

DropOutcome drop_on_list(Window& w, const QMimeData& mime)
{
    QWidget* target = w->file_listbox->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    DropOutcome outcome;
    outcome.welcome = enter.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    outcome.taken = drop.isAccepted();
    return outcome;
}

// drop_on_list, then the adding that the event loop runs after the drop.
DropOutcome drop_and_add(Window& w, const QMimeData& mime)
{
    const DropOutcome outcome = drop_on_list(w, mime);
    QApplication::processEvents();
    EXPECT_TRUE(w->wait_until_idle(10000));
    return outcome;
}

std::vector<std::string> std_paths(const QStringList& paths)
{
    std::vector<std::string> result;
    for (const QString& path : paths) {
        result.push_back(path.toStdString());
    }
    return result;
}

// A small library: song folders with Reaper's backups and autosaves, an
// upper-case name, a render and a project at the top.
struct Library {
    Library()
    {
        make_file(root("Song A/Song A.rpp"));
        make_file(root("Song A/Song A.rpp-bak"));
        make_file(root("Song A/Backups/Song A-2024-03-05_1432.rpp"));
        make_file(root("Song A/render.wav"));
        make_file(root("Song B/MIX.RPP"));
        make_file(root("loose.rpp"));
    }
    QString root(const QString& below = {}) const
    {
        return below.isEmpty() ? dir.filePath("lib") : dir.filePath("lib/" + below);
    }
    QString outside(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST(ListDrops, FilesAndFoldersOfProjectsAreAddedAtStepOne)
{
    Library lib;
    make_file(lib.outside("extra.rpp"));
    make_file(lib.outside("listed.rpp"));
    make_file(lib.outside("take.wav"));
    Window w;
    w.dialogs.answer_open_files({lib.outside("listed.rpp")});
    w.button("Add RPP files")->click();

    // Drop order is kept; a folder stands for its projects in path order;
    // what is listed already (by the dialog or earlier in the drop) and what
    // is no project is passed over.
    const auto mime = files({lib.root(), lib.outside("listed.rpp"), lib.outside("extra.rpp"),
                             lib.root("loose.rpp"), lib.outside("take.wav")});
    const DropOutcome outcome = drop_and_add(w, *mime);

    EXPECT_TRUE(outcome.welcome);
    EXPECT_TRUE(outcome.taken);
    EXPECT_EQ(w->rpp_files,
              std_paths({lib.outside("listed.rpp"), lib.root("Song A/Song A.rpp"), lib.root("Song B/MIX.RPP"),
                         lib.root("loose.rpp"), lib.outside("extra.rpp")}));
    EXPECT_THAT(w.rows(), ElementsAre("listed.rpp", "Song A.rpp", "MIX.RPP", "loose.rpp", "extra.rpp"));
    // As after "Add RPP files": the count and Next follow, the status line
    // stays as it was.
    EXPECT_EQ(w->count_label->text(), "5 RPP file(s) selected");
    EXPECT_TRUE(w->next_button->isEnabled());
    EXPECT_EQ(w->status_label->text(), "Ready");
    EXPECT_EQ(Window::text_colour(w->status_label), QColor("#00FF00"));
    EXPECT_THAT(w.dialogs.boxes(), IsEmpty());

    // The same drop again adds nothing.
    drop_and_add(w, *mime);
    EXPECT_EQ(w->rpp_files.size(), 5u);
    EXPECT_EQ(w->status_label->text(), "Ready");
}

TEST(ListDrops, TemplatesAndChainsCountOnlyWhenPluginsAreIdentifiedByTheirFiles)
{
    Library lib;
    make_file(lib.root("Song A/Drums.RTrackTemplate"));
    make_file(lib.root("Song A/Vocal.RfxChain"));
    make_file(lib.outside("Bus.rtracktemplate"));
    const auto mime = files({lib.root("Song A"), lib.outside("Bus.rtracktemplate")});
    {
        Window w;
        w->set_match_by_files(false);
        drop_and_add(w, *mime);
        EXPECT_THAT(w.rows(), ElementsAre("Song A.rpp"));
    }
    {
        Window w;
        w->set_match_by_files(true);
        drop_and_add(w, *mime);
        EXPECT_THAT(w.rows(), ElementsAre("Drums.RTrackTemplate", "Song A.rpp", "Vocal.RfxChain",
                                          "Bus.rtracktemplate"));
    }
}

TEST(ListDrops, OtherDawsProjectsCountOnlyWhenPluginsAreIdentifiedByTheirFiles)
{
    Library lib;
    make_file(lib.root("Song A/Song.als"));
    make_file(lib.root("Song A/Backup/Song [2024-01-01 120000].als"));
    make_file(lib.outside("Beat.flp"));
    make_file(lib.outside("Beat_backup.flp"));
    const auto mime = files({lib.root("Song A"), lib.outside("Beat.flp")});
    {
        Window w;
        w->set_match_by_files(false);
        drop_and_add(w, *mime);
        EXPECT_THAT(w.rows(), ElementsAre("Song A.rpp"));
    }
    {
        // Live's backup below the folder is left out.
        Window w;
        w->set_match_by_files(true);
        drop_and_add(w, *mime);
        EXPECT_THAT(w.rows(), ElementsAre("Song A.rpp", "Song.als", "Beat.flp"));
    }
}

TEST(ListDrops, FolderIsListedOffTheWindowsThreadWithTheStatusCounting)
{
    Library lib;
    Gate gate;
    std::thread::id lister_thread;
    Window w;
    w->services.list_projects = [&](const std::string& folder, bool, const std::stop_token&,
                                    const ListingProgress& progress) {
        lister_thread = std::this_thread::get_id();
        for (std::size_t taken = 1; taken <= 1500; ++taken) {
            progress(taken);
        }
        gate.wait();
        ProjectFolderListing listing;
        listing.files = {folder + "/a.rpp", folder + "/b.rpp"};
        listing.listed = true;
        return listing;
    };

    bool checked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (checked || w->status_label->text() != "Listing projects... 1500 found") {
            return;
        }
        checked = true;
        EXPECT_EQ(Window::text_colour(w->status_label), QColor("#0066FF"));
        EXPECT_TRUE(w->busy());
        for (QPushButton* b : w.buttons()) {
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        }
        // A second drop meanwhile is refused.
        const auto other = files({lib.root("loose.rpp")});
        const DropOutcome refused = drop_on_list(w, *other);
        EXPECT_FALSE(refused.welcome);
        EXPECT_FALSE(refused.taken);
        gate.open();
    });
    poll.start(5);
    const auto mime = files({lib.root()});
    drop_and_add(w, *mime);
    QApplication::processEvents();

    EXPECT_TRUE(checked);
    EXPECT_NE(lister_thread, std::this_thread::get_id());
    EXPECT_EQ(w->rpp_files, std_paths({lib.root("a.rpp"), lib.root("b.rpp")}));
    EXPECT_EQ(w->count_label->text(), "2 RPP file(s) selected");
    EXPECT_EQ(w->status_label->text(), "Ready");
    EXPECT_EQ(Window::text_colour(w->status_label), QColor("#00FF00"));
    for (QPushButton* b : w.buttons()) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    }
}

// Folders that could not be listed, dropped or deep below a dropped one,
// are named in one box after the projects that could be listed are added.
TEST(ListDrops, FoldersThatCannotBeListedAreNamedInABox)
{
    Library lib;
    Window w;
    w->services.list_projects = [&](const std::string& folder, bool, const std::stop_token&,
                                    const ListingProgress&) {
        ProjectFolderListing listing;
        if (folder == lib.root("Song A").toStdString()) {
            return listing; // the dropped folder itself
        }
        listing.listed = true;
        listing.files = {folder + "/Song B/MIX.RPP"};
        listing.unlisted_folders = {folder + "/Archive/2019/Locked", folder + "/Old"};
        return listing;
    };
    const auto mime = files({lib.root("Song A"), lib.root()});
    drop_and_add(w, *mime);

    EXPECT_EQ(w->rpp_files, std_paths({lib.root("Song B/MIX.RPP")}));
    EXPECT_THAT(w.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Error, "Error",
                                "These folders could not be listed; the projects in them were not added:\n" +
                                    lib.root("Song A") + "\n" + lib.root("Archive/2019/Locked") + "\n" +
                                    lib.root("Old")}));
    EXPECT_EQ(w->status_label->text(), "Ready");

    // Nothing listed at all: the box and the notice.
    Window alone;
    alone->services.list_projects = [](const std::string&, bool, const std::stop_token&,
                                       const ListingProgress&) { return ProjectFolderListing{}; };
    drop_and_add(alone, *files({lib.root()}));
    EXPECT_THAT(alone.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Error, "Error",
                                "These folders could not be listed; the projects in them were not added:\n" +
                                    lib.root()}));
    EXPECT_EQ(alone->status_label->text(), "No Reaper project in what was dropped");
}

// A refused drop's notice goes when a later drop adds something: the line
// shows again what it showed before.
TEST(ListDrops, NoticeOfARefusedDropGoesWithTheNextDropThatAdds)
{
    Library lib;
    make_file(lib.outside("take.wav"));
    const QString no_project = "No Reaper project in what was dropped";
    const struct {
        const char* what;
        int step;
        QStringList refused;
        QStringList added;
        QString notice;
    } cases[] = {
        {"a project", 1, {lib.outside("take.wav")}, {lib.root("loose.rpp")}, no_project},
        {"a folder", 1, {lib.outside("take.wav")}, {lib.root("Song B")}, no_project},
        {"a plug-in folder",
         2,
         {lib.root("loose.rpp")},
         {lib.root("Song B")},
         "Only folders can be dropped here"},
    };
    for (const auto& c : cases) {
        Window w;
        if (c.step == 2) {
            w->switch_to_step2();
        }
        const QString before = w->status_label->text();
        const QColor before_colour = Window::text_colour(w->status_label);
        drop_and_add(w, *files(c.refused));
        drop_and_add(w, *files(c.refused)); // twice: the line before the first stays known
        EXPECT_EQ(w->status_label->text(), c.notice) << c.what;
        drop_and_add(w, *files(c.added));
        EXPECT_EQ(w->current_list().size(), 1u) << c.what;
        EXPECT_EQ(w->status_label->text(), before) << c.what;
        EXPECT_EQ(Window::text_colour(w->status_label), before_colour) << c.what;
    }
}

TEST(ListDrops, DropDuringARunIsRefused)
{
    Library lib;
    Gate gate;
    Window w(WindowOptions{}.with_reader([&gate](const std::string&) {
        gate.wait();
        return std::expected<PluginNameSet, std::string>(PluginNameSet{});
    }));
    w.dialogs.answer_open_files({lib.root("loose.rpp")});
    w.button("Add RPP files")->click();

    DropOutcome during;
    QTimer::singleShot(0, [&] {
        const auto mime = files({lib.root(), lib.root("Song B/MIX.RPP")});
        during = drop_on_list(w, *mime);
        QApplication::processEvents();
        gate.open();
    });
    w->next_button->click();
    QApplication::processEvents();

    EXPECT_FALSE(during.welcome);
    EXPECT_FALSE(during.taken);
    EXPECT_EQ(w->rpp_files, std_paths({lib.root("loose.rpp")}));
    EXPECT_EQ(w->step, 2);
    EXPECT_THAT(w->plugin_folders, IsEmpty());
    EXPECT_THAT(w.rows(), IsEmpty());
}

TEST(ListDrops, FoldersAreAddedAsPluginFoldersAtStepTwo)
{
    QTemporaryDir dir;
    const QString vst = dir.filePath("VST");
    const QString vst3 = dir.filePath("VST3");
    ASSERT_TRUE(QDir().mkpath(vst + "/Inner"));
    ASSERT_TRUE(QDir().mkpath(vst3));
    make_file(dir.filePath("song.rpp"));
    Window w;
    w->switch_to_step2();
    w.dialogs.answer_folder(vst);
    w.button("Add plugin folder(s)")->click();

    const auto mime = files({vst, vst3, dir.filePath("song.rpp")});
    const DropOutcome outcome = drop_and_add(w, *mime);

    EXPECT_TRUE(outcome.taken);
    EXPECT_EQ(w->plugin_folders, std_paths({vst, vst3}));
    EXPECT_THAT(w.rows(), ElementsAre("VST", "VST3"));
    EXPECT_EQ(w->count_label->text(), "2 plugin folder(s) selected");
    EXPECT_TRUE(w->next_button->isEnabled());
    EXPECT_THAT(w->rpp_files, IsEmpty());
    EXPECT_EQ(w->status_label->text(), "0 RPP files analyzed - Select plugin folders");
}

TEST(ListDrops, AnythingElseOnlySaysSoOnTheStatusLine)
{
    Library lib;
    make_file(lib.outside("take.wav"));
    ASSERT_TRUE(QDir().mkpath(lib.outside("empty")));
    const auto text = [] {
        auto mime = std::make_unique<QMimeData>();
        mime->setText("Song A.rpp");
        return mime;
    };
    const auto web = [] {
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl("https://example.com/song.rpp")});
        return mime;
    };
    const QString only_files = "Only files and folders can be dropped here";
    const QString no_project = "No Reaper project in what was dropped";
    const struct {
        const char* what;
        int step;
        std::unique_ptr<QMimeData> mime;
        QString status;
    } cases[] = {
        {"text", 1, text(), only_files},
        {"web address", 1, web(), only_files},
        {"name of nothing", 1, files({lib.outside("gone.rpp")}), only_files},
        {"a render", 1, files({lib.outside("take.wav")}), no_project},
        {"a folder without projects", 1, files({lib.outside("empty")}), no_project},
        {"a project at step 2", 2, files({lib.root("loose.rpp")}), "Only folders can be dropped here"},
        {"text at step 2", 2, text(), only_files},
    };
    for (const auto& c : cases) {
        Window w;
        if (c.step == 2) {
            w->switch_to_step2();
        }
        const QString count_before = w->count_label->text();
        drop_and_add(w, *c.mime);
        EXPECT_EQ(w->status_label->text(), c.status) << c.what;
        EXPECT_EQ(Window::text_colour(w->status_label), QColor("#FFD700")) << c.what;
        EXPECT_THAT(w->rpp_files, IsEmpty()) << c.what;
        EXPECT_THAT(w->plugin_folders, IsEmpty()) << c.what;
        EXPECT_EQ(w->file_listbox->count(), 0) << c.what;
        EXPECT_EQ(w->count_label->text(), count_before) << c.what;
        EXPECT_THAT(w.dialogs.boxes(), IsEmpty()) << c.what;
    }
}

} // namespace
} // namespace vireloup::app::testing
