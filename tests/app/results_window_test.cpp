// The results view: its table, filter and details, the actions on a
// selection, sizes measured after it opens, and the step-2 form's buttons
// and list keys that lead to it.
#include "compare_test_support.hpp"
#include "window_fixture.hpp"

#include "app/results/holding_actions.hpp"
#include "app/results/results_model.hpp"
#include "app/results/results_window.hpp"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ResultRow row(RowStatus status, std::string name, std::string path, std::vector<RowUse> uses = {},
              std::optional<std::uint64_t> size = std::nullopt)
{
    ResultRow made;
    made.status = status;
    made.name = std::move(name);
    made.format = "vst3";
    made.path = std::move(path);
    made.file = made.path.empty() ? made.name + ".vst3" : made.path.substr(made.path.rfind('/') + 1);
    made.uses = std::move(uses);
    made.size = size;
    finish_row(made);
    return made;
}

std::shared_ptr<const ResultsData> sample_data()
{
    auto data = std::make_shared<ResultsData>();
    data->rows = {
        row(RowStatus::Used, "Tide EQ", "/vst3/Tide EQ.vst3",
            {{"/p/a.rpp", 4, MatchRule::Identifier},
             {"/p/a.rpp", 9, MatchRule::FileName},
             {"/p/b.rpp", 2, MatchRule::Name}},
            9'000'000),
        row(RowStatus::Unused, "Alpha", "/vst3/Alpha.vst3", {}, 120'000'000),
        row(RowStatus::Unused, "beta", "/other/beta.vst3", {}, 700),
        row(RowStatus::Missing, "Pianoteq", "", {{"/p/c.rpp", 7, std::nullopt}}),
    };
    data->unreadable = {{"/p/broken.rpp", "not a Reaper project"}};
    data->usage = std::make_shared<const PluginUsage>();
    return data;
}

struct View {
    explicit View(std::shared_ptr<const ResultsData> data = sample_data(), bool measure = false)
    {
        ResultsServices services;
        services.dialogs = &dialogs;
        services.platform = Platform::Linux;
        services.settings_file = dir.filePath(QStringLiteral("settings.ini"));
        services.measure = measure;
        services.start_program = [this](const ProgramCall& call) -> std::expected<void, std::string> {
            calls.push_back(call);
            if (fail_start) {
                return std::unexpected(std::string("xdg-open could not be started"));
            }
            return {};
        };
        window = new ResultsWindow(std::move(data), std::move(services));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    ~View() { delete window.data(); }

    QStringList column(RowColumn c) const
    {
        QStringList texts;
        const auto& model = window->model();
        for (int r = 0; r < model.rowCount(); ++r) {
            texts << model.data(model.index(r, static_cast<int>(c))).toString();
        }
        return texts;
    }
    void select(const QStringList& names)
    {
        window->table->clearSelection();
        const auto& model = window->model();
        for (int r = 0; r < model.rowCount(); ++r) {
            if (names.contains(QString::fromStdString(model.shown_row(r).name))) {
                window->table->selectionModel()->select(model.index(r, 0), QItemSelectionModel::Select |
                                                                               QItemSelectionModel::Rows);
                window->table->selectionModel()->setCurrentIndex(model.index(r, 0),
                                                                 QItemSelectionModel::NoUpdate);
            }
        }
    }

    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::vector<ProgramCall> calls;
    bool fail_start = false;
    QPointer<ResultsWindow> window;
};

TEST(ResultsView, TableSortsFiltersAndSummarises)
{
    View v;
    EXPECT_THAT(v.column(RowColumn::Name), ElementsAre("Alpha", "beta", "Pianoteq", "Tide EQ"));
    EXPECT_THAT(v.column(RowColumn::Size), ElementsAre("120.0 MB", "700 B", "", "9.0 MB"));
    EXPECT_EQ(v.window->summary_label->text().toStdString(), "2 unused plug-ins, 120.0 MB of 129.0 MB");

    // A click on a header sorts by that column's own key: sizes by bytes.
    QHeaderView* header = v.window->table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(static_cast<int>(RowColumn::Size)) + 10,
                             header->height() / 2));
    EXPECT_THAT(v.column(RowColumn::Name), ElementsAre("Pianoteq", "beta", "Tide EQ", "Alpha"));

    QTest::keyClicks(v.window->filter_edit, "VST3/A");
    EXPECT_THAT(v.column(RowColumn::Name), ElementsAre("Alpha"));
    v.window->filter_edit->clear();
    v.window->status_box->setCurrentText("Unused");
    EXPECT_THAT(v.column(RowColumn::Name), ElementsAre("beta", "Alpha"));
    v.window->status_box->setCurrentText("Missing");
    EXPECT_THAT(v.column(RowColumn::Path), ElementsAre("Pianoteq.vst3"));
}

TEST(ResultsView, DetailsNameTheLinesAndRulesAndUnreadProjectsAreListed)
{
    View v;
    v.select({"Tide EQ"});
    EXPECT_EQ(v.window->details->toPlainText().toStdString(),
              "Tide EQ (vst3) \u2014 Used\n/vst3/Tide EQ.vst3\n"
              "Loaded by 2 projects:\n"
              "  /p/a.rpp: line 4 (ID), line 9 (file name)\n"
              "  /p/b.rpp: line 2 (name)");
    v.select({"Pianoteq"});
    EXPECT_EQ(v.window->details->toPlainText().toStdString(),
              "Pianoteq (vst3) \u2014 Missing\nPianoteq.vst3\nNeeded by 1 project:\n  /p/c.rpp: line 7");
    v.select({"Alpha"});
    EXPECT_TRUE(v.window->details->toPlainText().endsWith("No project loads it."));
    v.select({});
    EXPECT_EQ(v.window->details->toPlainText().toStdString(), "");

    EXPECT_TRUE(v.window->unreadable_box->isVisible());
    ASSERT_EQ(v.window->unreadable_list->count(), 1);
    EXPECT_EQ(v.window->unreadable_list->item(0)->text().toStdString(),
              "/p/broken.rpp \u2014 not a Reaper project");
    auto empty = std::make_shared<ResultsData>();
    View none(empty);
    EXPECT_FALSE(none.window->unreadable_box->isVisible());
}

TEST(ResultsView, ActionsOnTheSelectionThroughTheirSeams)
{
    View v;
    EXPECT_FALSE(v.window->open_button->isEnabled()) << "nothing selected";
    v.select({"Tide EQ", "Alpha", "beta", "Pianoteq"});
    EXPECT_TRUE(v.window->open_button->isEnabled());

    // One call per folder; a missing plug-in has none.
    v.window->open_button->click();
    EXPECT_THAT(v.calls,
                ElementsAre(ProgramCall{"xdg-open", {"/vst3"}}, ProgramCall{"xdg-open", {"/other"}}));

    // Enter on the table opens too; Ctrl+C copies the paths, one a line.
    v.calls.clear();
    v.select({"beta"});
    v.window->table->setFocus();
    QTest::keyClick(v.window->table, Qt::Key_Return);
    EXPECT_THAT(v.calls, ElementsAre(ProgramCall{"xdg-open", {"/other"}}));
    v.select({"Alpha", "Pianoteq"});
    QTest::keyClick(v.window->table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "/vst3/Alpha.vst3\nPianoteq.vst3");

    // Ctrl+F goes to the filter.
    QTest::keyClick(v.window->table, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(v.window->filter_edit->hasFocus());

    // A file manager that cannot start is said.
    v.fail_start = true;
    v.window->open_button->click();
    EXPECT_THAT(v.dialogs.boxes(),
                ElementsAre(Box{DialogKind::Warning, "Open containing folder",
                                "The folder could not be opened (xdg-open could not be started)."}));
}

TEST(ResultsView, ExportWritesTheUsageFileAndNeedsTheFilesMode)
{
    View v;
    const QString path = v.dir.filePath(QStringLiteral("usage.json"));
    v.dialogs.answer_save_file(path);
    v.window->export_button->click();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "{\n  \"plugins\": [],\n  \"installed_elsewhere\": [],\n  \"missing\": [],\n"
                                 "  \"plugin_folders\": [],\n  \"resource_folder\": null\n}\n");

    auto names_mode = std::make_shared<ResultsData>(*sample_data());
    names_mode->usage = nullptr;
    View names(names_mode);
    EXPECT_FALSE(names.window->export_button->isEnabled());
}

TEST(ResultsView, EveryControlHasAnAccessibleName)
{
    View v;
    for (QWidget* widget : v.window->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QTableView*>(widget) || qobject_cast<QPushButton*>(widget) ||
            qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QListWidget*>(widget)) {
            if (widget->parentWidget() != nullptr && qobject_cast<QComboBox*>(widget->parentWidget())) {
                continue; // the combo box's own popup parts
            }
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        }
    }
}

TEST(ResultsView, SizesAndDatesArriveAfterItOpens)
{
    QTemporaryDir dir;
    make_files(dir.filePath("Bundle.vst3/Contents"), {"a", "b"});
    QFile a(dir.filePath("Bundle.vst3/Contents/a"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(QByteArray(1500, 'x'));
    a.close();
    make_files(dir.path(), {"song.rpp"});
    QFile song(dir.filePath("song.rpp"));
    ASSERT_TRUE(song.open(QIODevice::ReadWrite));
    ASSERT_TRUE(song.setFileTime(QDateTime(QDate(2024, 5, 17), QTime(12, 0), Qt::UTC),
                                 QFileDevice::FileModificationTime));
    song.close();

    auto data = std::make_shared<ResultsData>();
    data->rows = {row(RowStatus::Used, "Bundle", dir.filePath("Bundle.vst3").toStdString(),
                      {{dir.filePath("song.rpp").toStdString(), 3, MatchRule::FileName}}),
                  row(RowStatus::Unused, "Gone", dir.filePath("Gone.vst3").toStdString())};
    View v(data, true);
    ASSERT_TRUE(v.window->wait_for_facts(10'000));
    EXPECT_THAT(v.column(RowColumn::Size), ElementsAre("1.5 kB", "\u2026"));
    EXPECT_THAT(v.column(RowColumn::LastUsed), ElementsAre("2024-05-17", ""));
    EXPECT_EQ(v.window->summary_label->text().toStdString(), "1 unused plug-in, 0 B of 1.5 kB");
}

TEST(ResultsView, NamesModeVendorsComeFromTheProjectsDescriptions)
{
    QTemporaryDir dir;
    auto data = std::make_shared<ResultsData>();
    data->rows = {row(RowStatus::Used, "ReaComp", "/vst/ReaComp.dll", {{"/p/a.rpp", 0, std::nullopt}}),
                  row(RowStatus::Unused, "Alpha", "/vst/Alpha.dll")};
    FakeDialogs dialogs;
    ResultsServices services;
    services.dialogs = &dialogs;
    services.settings_file = dir.filePath(QStringLiteral("settings.ini"));
    std::vector<std::string> read;
    services.read_references =
        [&read](const std::string& path) -> std::expected<std::vector<FxReference>, std::string> {
        read.push_back(path);
        FxReference reference;
        reference.description = "VST: ReaComp (Cockos)";
        return std::vector<FxReference>{reference};
    };
    ResultsWindow window(data, services);
    ASSERT_TRUE(window.wait_for_facts(10'000));
    QApplication::processEvents();
    EXPECT_EQ(window.model().shown_row(0).name, "Alpha");
    EXPECT_EQ(window.model().shown_row(0).vendor, "");
    EXPECT_EQ(window.model().shown_row(1).vendor, "Cockos");
    EXPECT_THAT(read, ElementsAre("/p/a.rpp"));
}

TEST(ResultsView, GeometryAndGroupingAreRemembered)
{
    View v;
    v.window->resize(701, 503);
    v.window->close();
    QApplication::processEvents();
    ResultsServices services;
    services.dialogs = &v.dialogs;
    services.settings_file = v.dir.filePath(QStringLiteral("settings.ini"));
    services.measure = false;
    ResultsWindow again(sample_data(), services);
    EXPECT_EQ(again.size(), QSize(701, 503));
    EXPECT_FALSE(again.group_box->isChecked());
    again.group_box->setChecked(true);
    again.close();
    ResultsWindow grouped(sample_data(), services);
    EXPECT_TRUE(grouped.group_box->isChecked()) << "Group formats is remembered too";
    EXPECT_TRUE(grouped.model().grouped());
}

TEST(ResultsView, MarkedRowsShowTheirMark)
{
    View v;
    v.window->mark_rows({1}, QStringLiteral("held"));
    EXPECT_THAT(v.column(RowColumn::Status), ElementsAre("Unused \u00B7 held", "Unused", "Missing", "Used"));
    QPushButton* extra = v.window->add_action(QStringLiteral("Hold"), QStringLiteral("Hold"), [] {});
    EXPECT_FALSE(extra->isEnabled());
    v.select({"beta"});
    EXPECT_TRUE(extra->isEnabled());
}

TEST(ResultsView, CountsFollowTheFilterAndTheSelection)
{
    View v;
    EXPECT_EQ(v.window->selection_label->text().toStdString(), "");
    v.window->status_box->setCurrentText("Unused");
    EXPECT_EQ(v.window->summary_label->text().toStdString(), "2 of 4 shown, 120.0 MB");
    v.window->status_box->setCurrentText("All");
    EXPECT_EQ(v.window->summary_label->text().toStdString(), "2 unused plug-ins, 120.0 MB of 129.0 MB");
    v.select({"Tide EQ", "Alpha", "Pianoteq"});
    EXPECT_EQ(v.window->selection_label->text().toStdString(), "3 selected, 129.0 MB");
}

TEST(ResultsView, StatusTooltipFolderOnlyForEntriesAndTheFirstDownSelectsTheFirstRow)
{
    View v;
    v.window->mark_rows({1}, QStringLiteral("held"));
    const auto& model = v.window->model();
    EXPECT_EQ(model.data(model.index(0, static_cast<int>(RowColumn::Status)), Qt::ToolTipRole).toString(),
              "Unused \u00B7 held: No listed project loads it");
    EXPECT_GE(v.window->table->columnWidth(static_cast<int>(RowColumn::Status)),
              v.window->table->fontMetrics().horizontalAdvance(QStringLiteral("Unused \u00B7 held")));

    v.select({"Pianoteq"});
    EXPECT_FALSE(v.window->open_button->isEnabled()) << "a missing plug-in has no folder";
    EXPECT_TRUE(v.window->copy_button->isEnabled());
    v.select({"Pianoteq", "beta"});
    EXPECT_TRUE(v.window->open_button->isEnabled());

    v.window->table->clearSelection();
    v.window->table->selectionModel()->clearCurrentIndex();
    v.window->table->setFocus(Qt::TabFocusReason); // makes the first row current, unselected
    ASSERT_TRUE(v.window->table->hasFocus());
    QTest::keyClick(v.window->table, Qt::Key_Down);
    EXPECT_EQ(v.window->selected_rows(), std::vector<std::size_t>({1})) << "Alpha, the first row";
    QTest::keyClick(v.window->table, Qt::Key_Down);
    EXPECT_EQ(v.window->selected_rows(), std::vector<std::size_t>({2}));
}

TEST(ResultsView, FormatsOfOnePluginGroupedWithShellsAndFoldersInTheDetails)
{
    auto data = std::make_shared<ResultsData>();
    data->rows = {
        row(RowStatus::Unused, "ProQ3_x64_", "/vst/ProQ3_x64_.dll"),
        row(RowStatus::Unused, "Alpha", "/vst3/Alpha.vst3"),
        row(RowStatus::Used, "Pro-Q 3", "/vst3/Pro-Q 3.vst3", {{"/p/a.rpp", 4, MatchRule::Identifier}}),
        row(RowStatus::Used, "WaveShell", "/vst/WaveShell.dll", {{"/p/a.rpp", 6, MatchRule::Identifier}}),
    };
    data->rows[0].format = "vst2";
    data->rows[0].fx_folders = {"Favorites", "EQ"};
    data->rows[3].shell = {{"C6 (Waves)", 1}, {"L2 (Waves)", 0}};
    data->rows.push_back(row(RowStatus::Unused, "Pro-R", "/vst3/Pro-R.vst3"));
    View v(data);
    EXPECT_THAT(v.column(RowColumn::Name),
                ElementsAre("Alpha", "Pro-Q 3", "Pro-R", "ProQ3_x64_ \u2605", "WaveShell"));
    EXPECT_THAT(v.column(RowColumn::File),
                ElementsAre("Alpha.vst3", "Pro-Q 3.vst3", "Pro-R.vst3", "ProQ3_x64_.dll", "WaveShell.dll"));
    EXPECT_THAT(v.column(RowColumn::SamePlugin), ElementsAre("", "vst2 unused", "", "vst3 used", ""));

    // Grouped: Pro-Q 3's two files together at the first one's place, in any order.
    v.window->group_box->setChecked(true);
    EXPECT_THAT(v.column(RowColumn::Name),
                ElementsAre("Alpha", "Pro-Q 3", "ProQ3_x64_ \u2605", "Pro-R", "WaveShell"));
    v.window->table->sortByColumn(static_cast<int>(RowColumn::Name), Qt::DescendingOrder);
    EXPECT_THAT(v.column(RowColumn::Name),
                ElementsAre("WaveShell", "ProQ3_x64_ \u2605", "Pro-Q 3", "Pro-R", "Alpha"));
    v.window->group_box->setChecked(false);
    EXPECT_THAT(v.column(RowColumn::Name),
                ElementsAre("WaveShell", "ProQ3_x64_ \u2605", "Pro-R", "Pro-Q 3", "Alpha"));
    // The "Same plug-in" column sorts by plug-in, then format.
    v.window->table->sortByColumn(static_cast<int>(RowColumn::SamePlugin), Qt::AscendingOrder);
    EXPECT_THAT(v.column(RowColumn::Name),
                ElementsAre("Alpha", "ProQ3_x64_ \u2605", "Pro-Q 3", "Pro-R", "WaveShell"));

    v.select({"ProQ3_x64_"});
    EXPECT_EQ(v.window->details->toPlainText().toStdString(),
              "ProQ3_x64_ (vst2) \u2014 Unused\n/vst/ProQ3_x64_.dll\n"
              "In your FX folders: Favorites, EQ\n"
              "Same plug-in:\n  vst3 Used: /vst3/Pro-Q 3.vst3\n"
              "No project loads it.");
    v.select({"WaveShell"});
    EXPECT_EQ(v.window->details->toPlainText().toStdString(),
              "WaveShell (vst3) \u2014 Used\n/vst/WaveShell.dll\n"
              "Loaded by 1 project:\n  /p/a.rpp: line 6 (ID)\n"
              "Holds 2 plug-ins; the projects load 1 of them:\n  C6 (Waves) \u2014 loaded 1 time\n"
              "Not loaded:\n  L2 (Waves)");
}

TEST(ResultsView, TheHoldQuestionNamesThePluginsFiledInFxFolders)
{
    auto data = std::make_shared<ResultsData>(*sample_data());
    data->rows[1].fx_folders = {"Favorites"}; // Alpha
    View v(data);
    new HoldingActions(*v.window, v.dialogs, v.dir.filePath(QStringLiteral("settings.ini")));
    v.select({"Alpha", "beta"});
    // No to the filed ones, then no folder chosen: nothing moves.
    v.dialogs.answer_yes_no(false).answer_folder(QString());
    for (QPushButton* button : v.window->findChildren<QPushButton*>()) {
        if (button->text().startsWith("Move to holding")) {
            button->click();
        }
    }
    ASSERT_FALSE(v.dialogs.boxes().empty());
    EXPECT_EQ(v.dialogs.boxes().front().text.toStdString(),
              "1 of them are in your FX folders: Alpha (Favorites). Move them too?\n\n"
              "No leaves them where they are.");
}

// ---- The step forms ----

TEST(StepForms, BackKeepsBothListsAndShowResultsAppearsAfterARun)
{
    QTemporaryDir dir;
    make_files(dir.filePath("plugins"), {"Alpha.vst3", "beta.vst3"});
    Window w;
    w->services.measure_results = false;
    w.dialogs.answer_open_files({"/p/a.rpp", "/p/b.rpp"});
    w.button("Add RPP files")->click();
    EXPECT_FALSE(w->back_button->isVisible());
    w->next_button->click();
    ASSERT_TRUE(w->wait_until_idle(10'000));
    w.dialogs.answer_folder(dir.filePath("plugins"));
    w.button("Add plugin folder(s)")->click();
    EXPECT_FALSE(w->show_results_button->isVisibleTo(&w.root)) << "no run yet";

    w->back_button->click();
    EXPECT_EQ(w->step, 1);
    EXPECT_EQ(w.rows(), QStringList({"a.rpp", "b.rpp"}));
    EXPECT_EQ(w->file_listbox->item(1)->toolTip(), "/p/b.rpp");
    w->next_button->click();
    ASSERT_TRUE(w->wait_until_idle(10'000));
    EXPECT_EQ(w.rows(), QStringList({"plugins"}));
    EXPECT_EQ(w->file_listbox->item(0)->toolTip(), dir.filePath("plugins"));

    w.dialogs.answer_save_file(dir.filePath("report.txt")).answer_yes_no(false);
    w->next_button->click();
    ASSERT_TRUE(w->wait_until_idle(10'000));
    ASSERT_TRUE(w->show_results_button->isVisibleTo(&w.root));
    w->show_results_button->click();
    ASSERT_NE(w->results_window, nullptr);
    EXPECT_TRUE(w->results_window->isWindow());
    EXPECT_EQ(w->results_window->model().rowCount(), 2);
    EXPECT_EQ(w->results_window->summary_label->text().toStdString(), "2 unused plug-ins, 0 B of 0 B");

    // A new run replaces the open window's rows, and its Export writes them.
    make_files(dir.filePath("plugins"), {"Gamma.vst3"});
    w.dialogs.answer_save_file(dir.filePath("report.txt")).answer_yes_no(false);
    w->next_button->click();
    ASSERT_TRUE(w->wait_until_idle(10'000));
    ASSERT_NE(w->results_window, nullptr);
    EXPECT_TRUE(w->results_window->isVisible());
    EXPECT_EQ(w->results_window->model().rowCount(), 3);
    EXPECT_EQ(&w->results_window->data(), w->last_results.get());
    EXPECT_FALSE(w->results_window->stale_label->isVisibleTo(w->results_window));

    // Lists changed since the run: Show results is no longer offered, and
    // the open window says its rows are of an earlier run.
    make_files(dir.filePath("more"), {"Delta.vst3"});
    w.dialogs.answer_folder(dir.filePath("more"));
    w.button("Add plugin folder(s)")->click();
    EXPECT_FALSE(w->show_results_button->isVisibleTo(&w.root));
    EXPECT_TRUE(w->results_window->stale_label->isVisibleTo(w->results_window));
    EXPECT_TRUE(w->results_window->windowTitle().contains("earlier run"));
    w->remove_items(); // nothing selected: the lists stay
    w->file_listbox->item(1)->setSelected(true);
    w->remove_items();
    EXPECT_TRUE(w->show_results_button->isVisibleTo(&w.root)) << "the run's lists again";
    EXPECT_FALSE(w->results_window->stale_label->isVisibleTo(w->results_window));
}

TEST(StepForms, DeleteRemovesTheSelectedItems)
{
    Window w;
    w.root.show();
    w.root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.root));
    w.dialogs.answer_open_files({"/p/a.rpp", "/p/b.rpp", "/p/c.rpp"});
    w.button("Add RPP files")->click();
    w->file_listbox->item(0)->setSelected(true);
    w->file_listbox->item(2)->setSelected(true);
    w->file_listbox->setFocus();
    QTest::keyClick(w->file_listbox, Qt::Key_Delete);
    EXPECT_EQ(w.rows(), QStringList({"b.rpp"}));
    EXPECT_EQ(w->rpp_files, std::vector<std::string>({"/p/b.rpp"}));
}

TEST(StepForms, FilesModeCheckboxSaysWhatItDoes)
{
    Window w;
    w->switch_to_step2();
    EXPECT_TRUE(w->match_checkbox->toolTip().contains("more accurate", Qt::CaseInsensitive));
    EXPECT_FALSE(w->match_checkbox->accessibleName().isEmpty());
    EXPECT_FALSE(w->back_button->accessibleName().isEmpty());
    EXPECT_FALSE(w->show_results_button->accessibleName().isEmpty());
}

} // namespace
} // namespace vireloup::app::testing
