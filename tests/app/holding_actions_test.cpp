// The results view's holding folder actions: moving the selected rows out
// of Reaper's sight and putting them back, through the dialogs' seam.
#include "fake_dialogs.hpp"
#include "fault_disk.hpp"
#include "holding/held_path.hpp"

#include "app/results/holding_actions.hpp"
#include "app/results/results_model.hpp"
#include "app/results/results_window.hpp"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vireloup::app::testing {
namespace {

ResultRow row(RowStatus status, std::string name, std::string path, std::uint64_t size)
{
    ResultRow made;
    made.status = status;
    made.name = std::move(name);
    made.format = "clap";
    made.path = std::move(path);
    made.file = made.path.substr(made.path.rfind('/') + 1);
    made.size = size;
    finish_row(made);
    return made;
}

struct HoldingView {
    explicit HoldingView(HoldingActions::DiskMaker make_disk = system_holding_disk, bool sized = true)
    {
        root = dir.path().toStdString();
        std::filesystem::create_directories(root + "/plugins/Gamma.vst3/Contents");
        std::filesystem::create_directories(root + "/reaper");
        std::filesystem::create_directories(root + "/listed");
        std::ofstream(root + "/plugins/Alpha.clap") << "alpha";
        std::ofstream(root + "/plugins/Beta.clap") << "beta";
        std::ofstream(root + "/plugins/Gamma.vst3/Contents/g") << "gamma";
        std::ofstream(root + "/reaper/reaper.ini") << "[REAPER]\nvstpath64=" << root << "/vst-path\n";
        auto data = std::make_shared<ResultsData>();
        data->rows = {row(RowStatus::Unused, "Alpha", root + "/plugins/Alpha.clap", 5),
                      row(RowStatus::Used, "Beta", root + "/plugins/Beta.clap", 4),
                      row(RowStatus::Unused, "Gamma", root + "/plugins/Gamma.vst3", 2'000'000),
                      // As the names mode points at a VST3: the library inside the bundle.
                      row(RowStatus::Unused, "Gamma inner", root + "/plugins/Gamma.vst3/Contents/g", 5)};
        if (!sized) {
            for (ResultRow& made : data->rows) {
                made.size.reset();
            }
        }
        data->plugin_folders = {root + "/listed"};
        data->resource_folder = root + "/reaper";
        ResultsServices services;
        services.dialogs = &dialogs;
        services.platform = Platform::Linux;
        services.settings_file = dir.filePath(QStringLiteral("settings.ini"));
        services.measure = false;
        window = new ResultsWindow(std::move(data), std::move(services));
        actions = new HoldingActions(*window, window->dialogs(), dir.filePath(QStringLiteral("settings.ini")),
                                     std::move(make_disk));
        window->show();
    }
    ~HoldingView() { delete window.data(); }

    void select(const std::vector<std::string>& names)
    {
        window->table->clearSelection();
        const auto& model = window->model();
        for (int r = 0; r < model.rowCount(); ++r) {
            if (std::ranges::find(names, model.shown_row(r).name) != names.end()) {
                window->table->selectionModel()->select(model.index(r, 0), QItemSelectionModel::Select |
                                                                               QItemSelectionModel::Rows);
            }
        }
    }
    QString mark(const std::string& name) const
    {
        const auto& rows = window->data().rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].name == name) {
                return window->model().mark(i);
            }
        }
        return QStringLiteral("(no row)");
    }
    [[nodiscard]] bool exists(const std::string& relative) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(root + "/" + relative));
    }
    [[nodiscard]] QString remembered() const
    {
        return QSettings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
            .value(QStringLiteral("holding/folder"))
            .toString();
    }
    // The names of the rows shown, in the view's order.
    [[nodiscard]] std::vector<std::string> shown() const
    {
        std::vector<std::string> names;
        for (int r = 0; r < window->model().rowCount(); ++r) {
            names.push_back(window->model().shown_row(r).name);
        }
        return names;
    }
    [[nodiscard]] QString path(const std::string& relative) const
    {
        return QString::fromStdString(root + "/" + relative);
    }

    QTemporaryDir dir;
    std::string root;
    FakeDialogs dialogs;
    QPointer<ResultsWindow> window;
    HoldingActions* actions = nullptr;
};

TEST(HoldingActions, MoveTheUnusedSelectionThenRestoreChosenEntries)
{
    HoldingView v;
    EXPECT_FALSE(v.actions->move_button->isEnabled()) << "nothing selected";
    EXPECT_TRUE(v.actions->restore_button->isEnabled());
    v.select({"Alpha", "Beta", "Gamma"});
    ASSERT_TRUE(v.actions->move_button->isEnabled());

    // Beta is used: "No" leaves it; no folder remembered yet: one is chosen,
    // then confirmed.
    const QString folder = v.path("held");
    v.dialogs.answer_yes_no(false).answer_folder(folder).answer_yes_no(true);
    v.actions->move_button->click();
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    EXPECT_EQ(v.dialogs.unused_answers(), 0U);
    EXPECT_FALSE(v.exists("plugins/Alpha.clap"));
    EXPECT_FALSE(v.exists("plugins/Gamma.vst3"));
    EXPECT_TRUE(v.exists("plugins/Beta.clap"));
    // At its original path below the holding folder ("C/..." for a Windows drive).
    EXPECT_TRUE(
        v.exists("held/" + *held_relative_path(v.root + "/plugins/Gamma.vst3/Contents/g", host_platform())));
    EXPECT_EQ(v.mark("Alpha"), QStringLiteral("held"));
    EXPECT_EQ(v.mark("Gamma inner"), QStringLiteral("held")) << "its bundle is held";
    EXPECT_EQ(v.mark("Beta"), QString());
    const auto calls = v.dialogs.calls();
    ASSERT_EQ(calls.size(), 4U);
    // Every box is over the results window, never over the one that opened it.
    for (const DialogCall& call : calls) {
        EXPECT_EQ(call.window, v.window.data()) << call.text.toStdString();
    }
    EXPECT_TRUE(calls[0].text.startsWith(QStringLiteral("1 of the selected plug-ins are used")))
        << calls[0].text.toStdString();
    EXPECT_TRUE(calls[0].default_no) << "Yes would move what the projects use";
    EXPECT_EQ(calls[2].text, QStringLiteral("Move 2 plug-ins (2.0 MB) to the holding folder\n") + folder +
                                 QStringLiteral("?\n\nNo chooses another folder."));
    EXPECT_FALSE(calls[2].default_no);
    EXPECT_EQ(calls[3].kind, DialogKind::Info);
    EXPECT_EQ(calls[3].text, QStringLiteral("Moved 2 plug-ins to ") + folder +
                                 QStringLiteral(". Reaper no longer finds them at its next plug-in scan; "
                                                "Restore... puts them back."));
    EXPECT_FALSE(v.actions->cancel_button->isVisible());
    EXPECT_EQ(v.remembered(), folder);

    // Held rows are not offered again.
    v.dialogs.clear_calls();
    v.select({"Alpha", "Gamma inner"});
    v.actions->move_button->click();
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    const std::vector<Box> only{{DialogKind::Info, QStringLiteral("Move to holding folder"),
                                 QStringLiteral("The selected plug-ins are in the holding folder already.")}};
    EXPECT_EQ(v.dialogs.boxes(), only);

    // The Held filter shows what is held.
    v.window->status_box->setCurrentIndex(v.window->status_box->findText(QStringLiteral("Held")));
    EXPECT_EQ(v.shown(), (std::vector<std::string>{"Alpha", "Gamma", "Gamma inner"}));

    // Restore lists what the folder holds; only the entry checked goes back.
    v.dialogs.clear_calls();
    v.window->table->clearSelection();
    v.dialogs.answer_yes_no(true).answer_items({v.path("plugins/Alpha.clap")});
    v.actions->restore_button->click();
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    EXPECT_EQ(v.dialogs.unused_answers(), 0U);
    const auto restore_calls = v.dialogs.calls();
    ASSERT_EQ(restore_calls.size(), 3U);
    EXPECT_EQ(restore_calls[0].text, QStringLiteral("Restore plug-ins from the holding folder\n") + folder +
                                         QStringLiteral("?\n\nNo chooses another folder."));
    EXPECT_EQ(restore_calls[1].kind, DialogKind::ChooseItems);
    EXPECT_EQ(restore_calls[1].text,
              folder + QStringLiteral(" holds 2 plug-ins. Put the checked ones back where they were?"));
    EXPECT_EQ(restore_calls[1].items,
              (QStringList{v.path("plugins/Alpha.clap"), v.path("plugins/Gamma.vst3")}));
    EXPECT_EQ(restore_calls[1].checked, (QList<bool>{true, true})) << "nothing held is selected: all";
    EXPECT_TRUE(restore_calls[2].text.startsWith(QStringLiteral("Restored 1 plug-in.")))
        << restore_calls[2].text.toStdString();
    EXPECT_TRUE(v.exists("plugins/Alpha.clap"));
    EXPECT_FALSE(v.exists("plugins/Gamma.vst3"));
    EXPECT_EQ(v.mark("Alpha"), QStringLiteral("restored"));
    EXPECT_EQ(v.shown(), (std::vector<std::string>{"Gamma", "Gamma inner"}));

    // A selected row that is held is what is checked at first; a window
    // opened afresh learns from the folder what it holds.
    v.window->status_box->setCurrentIndex(0);
    v.select({"Gamma inner"});
    v.dialogs.clear_calls();
    v.dialogs.answer_yes_no(true).answer_items({});
    v.actions->restore_button->click();
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    ASSERT_EQ(v.dialogs.calls_of(DialogKind::ChooseItems).size(), 1U);
    EXPECT_EQ(v.dialogs.calls_of(DialogKind::ChooseItems)[0].checked, QList<bool>{true});
    EXPECT_FALSE(v.exists("plugins/Gamma.vst3")) << "nothing chosen: nothing restored";
}

TEST(HoldingActions, ANamesModeRowInsideABundleMovesTheWholeBundleSizeUnknownIsNotZero)
{
    HoldingView v(system_holding_disk, false);
    v.select({"Gamma inner", "Alpha"});
    const QString folder = v.path("held");
    v.dialogs.answer_folder(folder).answer_yes_no(true);
    v.actions->move_button->click();
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    const auto boxes = v.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Move 2 plug-ins to the holding folder\n") + folder +
                                 QStringLiteral("?\n\nNo chooses another folder."));
    EXPECT_FALSE(v.exists("plugins/Gamma.vst3"));
    const auto held = held_relative_path(v.root + "/plugins/Gamma.vst3/Contents/g", host_platform());
    ASSERT_TRUE(held) << held.error();
    EXPECT_TRUE(v.exists("held/" + *held)) << "moved whole";
    EXPECT_EQ(v.mark("Gamma"), QStringLiteral("held"));
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("Moved 2 plug-ins to ")))
        << boxes[1].text.toStdString();
}

TEST(HoldingActions, AFolderReaperScansIsRefusedAndNeverRemembered)
{
    HoldingView v;
    // Where links can be made (not under Wine): a folder reached through one.
    std::error_code no_link;
    std::filesystem::create_directory_symlink(v.root + "/plugins", v.root + "/link", no_link);
    std::filesystem::create_directories(v.root + "/vst-path");
    std::ofstream(v.root + "/a-file") << "x";
    const QString remembered = v.path("remembered");
    QSettings(v.dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("holding/folder"), remembered);
    struct Case {
        std::string folder;
        QString says;
    };
    std::vector<Case> cases{
        {"plugins/held",
         v.path("plugins/held") + QStringLiteral(" lies inside ") + v.path("plugins") +
             QStringLiteral(", a folder Reaper's plug-in scan reads (the folder of a plug-in): "
                            "choose a folder outside every plug-in folder.")},
        {"vst-path/x/held", QStringLiteral("(a plug-in path in Reaper's reaper.ini)")},
        {"listed/sub/held", QStringLiteral("(a plug-in folder of the analysis)")},
    };
    if (!no_link) {
        cases.push_back({"link/held", QStringLiteral(" (as ") + v.path("link") + QStringLiteral(")")});
    }
    for (const Case& c : cases) {
        v.dialogs.clear_calls();
        v.select({"Alpha", "Gamma"});
        const QString chosen = v.path(c.folder);
        // "No" to the remembered folder, then the chosen one.
        v.dialogs.answer_yes_no(false).answer_folder(chosen).answer_yes_no(true);
        v.actions->move_button->click();
        ASSERT_TRUE(v.actions->wait_idle(10'000));
        const auto boxes = v.dialogs.boxes();
        ASSERT_EQ(boxes.size(), 3U) << c.folder;
        EXPECT_EQ(boxes[0].text, QStringLiteral("Move 2 plug-ins (2.0 MB) to the holding folder\n") +
                                     remembered + QStringLiteral("?\n\nNo chooses another folder."));
        EXPECT_EQ(boxes[2].kind, DialogKind::Error) << c.folder;
        EXPECT_TRUE(boxes[2].text.contains(c.says)) << boxes[2].text.toStdString();
        EXPECT_TRUE(v.exists("plugins/Alpha.clap"));
        EXPECT_EQ(v.remembered(), remembered) << c.folder;
    }
    EXPECT_FALSE(v.exists("plugins/held"));

    // A folder that cannot be made is not remembered either.
    v.dialogs.clear_calls();
    v.select({"Alpha"});
    v.dialogs.answer_yes_no(false).answer_folder(v.path("a-file/held")).answer_yes_no(true);
    v.actions->move_button->click();
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    ASSERT_FALSE(v.dialogs.boxes().empty());
    EXPECT_EQ(v.dialogs.boxes().back().kind, DialogKind::Warning);
    EXPECT_EQ(v.remembered(), remembered);
    EXPECT_TRUE(v.exists("plugins/Alpha.clap"));
}

// Holds each rename until the test lets it go.
struct GatedDisk final : vireloup::testing::FaultDisk {
    explicit GatedDisk(std::atomic<bool>& open) : open_(&open) {}
    std::expected<void, std::string> rename(const std::string& from, const std::string& to) override
    {
        while (!open_->load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return FaultDisk::rename(from, to);
    }
    std::atomic<bool>* open_;
};

TEST(HoldingActions, CancelStopsBetweenEntries)
{
    std::atomic<bool> open{false};
    HoldingView v([&open] { return std::make_unique<GatedDisk>(open); });
    v.select({"Alpha", "Gamma"});
    v.dialogs.answer_folder(v.path("held")).answer_yes_no(true);
    v.actions->move_button->click();
    // The first entry is on its way: the actions wait, Cancel is offered.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return v.actions->progress_label->text().startsWith("Moving 1 of 2"); }));
    EXPECT_FALSE(v.actions->move_button->isEnabled());
    EXPECT_FALSE(v.actions->restore_button->isEnabled());
    ASSERT_TRUE(v.actions->cancel_button->isVisible());
    v.actions->cancel_button->click();
    open = true;
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    EXPECT_FALSE(v.exists("plugins/Alpha.clap")) << "the entry in flight is finished";
    EXPECT_TRUE(v.exists("plugins/Gamma.vst3"));
    const auto boxes = v.dialogs.boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.startsWith("Moved 1 plug-in to ")) << boxes.back().text.toStdString();
    EXPECT_TRUE(boxes.back().text.contains("Cancelled: the rest stayed where they were."));
    EXPECT_TRUE(v.actions->restore_button->isEnabled());
}

} // namespace
} // namespace vireloup::app::testing
