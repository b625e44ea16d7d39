// The results view's holding folder actions: moving the selected rows out
// of Reaper's sight and putting them back, through the dialogs' seam.
#include "fake_dialogs.hpp"
#include "fault_disk.hpp"
#include "holding/held_path.hpp"

#include "app/results/holding_actions.hpp"
#include "app/results/results_model.hpp"
#include "app/results/results_window.hpp"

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
    explicit HoldingView(HoldingActions::DiskMaker make_disk = system_holding_disk)
    {
        root = dir.path().toStdString();
        std::filesystem::create_directories(root + "/plugins/Gamma.vst3/Contents");
        std::ofstream(root + "/plugins/Alpha.clap") << "alpha";
        std::ofstream(root + "/plugins/Beta.clap") << "beta";
        std::ofstream(root + "/plugins/Gamma.vst3/Contents/g") << "gamma";
        auto data = std::make_shared<ResultsData>();
        data->rows = {row(RowStatus::Unused, "Alpha", root + "/plugins/Alpha.clap", 5),
                      row(RowStatus::Used, "Beta", root + "/plugins/Beta.clap", 4),
                      row(RowStatus::Unused, "Gamma", root + "/plugins/Gamma.vst3", 2'000'000)};
        ResultsServices services;
        services.dialogs = &dialogs;
        services.platform = Platform::Linux;
        services.settings_file = dir.filePath(QStringLiteral("settings.ini"));
        services.measure = false;
        window = new ResultsWindow(std::move(data), std::move(services));
        actions = new HoldingActions(*window, dialogs, dir.filePath(QStringLiteral("settings.ini")),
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

    QTemporaryDir dir;
    std::string root;
    FakeDialogs dialogs;
    QPointer<ResultsWindow> window;
    HoldingActions* actions = nullptr;
};

TEST(HoldingActions, MoveTheUnusedSelectionThenRestoreIt)
{
    HoldingView v;
    const QString held = QString::fromStdString(v.root + "/held");
    EXPECT_FALSE(v.actions->move_button->isEnabled()) << "nothing selected";
    EXPECT_TRUE(v.actions->restore_button->isEnabled());
    v.select({"Alpha", "Beta", "Gamma"});
    ASSERT_TRUE(v.actions->move_button->isEnabled());

    // Beta is used: "No" leaves it; no folder remembered yet: one is chosen,
    // then confirmed.
    v.dialogs.answer_yes_no(false).answer_folder(held).answer_yes_no(true);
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
    EXPECT_EQ(v.mark("Beta"), QString());
    const auto boxes = v.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("1 of the selected plug-ins are used")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[1].text, QStringLiteral("Move 2 plug-ins (2.0 MB) to the holding folder\n") + held +
                                 QStringLiteral("?\n\nNo chooses another folder."));
    EXPECT_EQ(boxes[2].kind, DialogKind::Info);
    EXPECT_TRUE(boxes[2].text.startsWith(QStringLiteral("Moved 2 plug-ins to ") + held))
        << boxes[2].text.toStdString();
    EXPECT_TRUE(boxes[2].text.contains(QStringLiteral("next plug-in scan")));
    EXPECT_FALSE(v.actions->cancel_button->isVisible());

    // The folder is remembered: Restore offers it, lists what it holds, puts all back.
    v.dialogs.clear_calls();
    v.dialogs.answer_yes_no(true).answer_yes_no(true);
    v.actions->restore_button->click();
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    EXPECT_EQ(v.dialogs.unused_answers(), 0U);
    const auto restore_boxes = v.dialogs.boxes();
    ASSERT_EQ(restore_boxes.size(), 3U);
    EXPECT_EQ(restore_boxes[0].text, QStringLiteral("Restore plug-ins from the holding folder\n") + held +
                                         QStringLiteral("?\n\nNo chooses another folder."));
    EXPECT_TRUE(restore_boxes[1].text.contains(QStringLiteral("holds 2 plug-ins:\n") +
                                               QString::fromStdString(v.root + "/plugins/Alpha.clap")))
        << restore_boxes[1].text.toStdString();
    EXPECT_TRUE(restore_boxes[2].text.startsWith(QStringLiteral("Restored 2 plug-ins.")))
        << restore_boxes[2].text.toStdString();
    EXPECT_TRUE(v.exists("plugins/Alpha.clap"));
    EXPECT_TRUE(v.exists("plugins/Gamma.vst3/Contents/g"));
    EXPECT_EQ(v.mark("Gamma"), QStringLiteral("restored"));
}

TEST(HoldingActions, ConfirmationNamesCountAndSizeAndAFolderInsideAPluginFolderIsRefused)
{
    HoldingView v;
    v.select({"Alpha", "Gamma"});
    const QString inside = QString::fromStdString(v.root + "/plugins/held");
    QSettings(v.dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("holding/folder"), QString::fromStdString(v.root + "/remembered"));
    // "No" to the remembered folder, then one inside a plug-in folder.
    v.dialogs.answer_yes_no(false).answer_folder(inside).answer_yes_no(true);
    v.actions->move_button->click();
    ASSERT_TRUE(v.actions->wait_idle(10'000));
    const auto boxes = v.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Move 2 plug-ins (2.0 MB) to the holding folder\n") +
                                 QString::fromStdString(v.root + "/remembered") +
                                 QStringLiteral("?\n\nNo chooses another folder."));
    EXPECT_EQ(boxes[2].kind, DialogKind::Error);
    EXPECT_TRUE(boxes[2].text.contains(QStringLiteral("a folder Reaper's plug-in scan reads")))
        << boxes[2].text.toStdString();
    EXPECT_TRUE(v.exists("plugins/Alpha.clap"));
    EXPECT_FALSE(v.exists("plugins/held"));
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
    v.dialogs.answer_folder(QString::fromStdString(v.root + "/held")).answer_yes_no(true);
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
