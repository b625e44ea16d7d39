// The list commands of both steps and the two window forms.
#include "window_fixture.hpp"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Captions of the push buttons below the button frame, in the order Qt lists the children, so a
// test can compare the whole row at once. A button left over from the other step would still be
// found here and fail the comparison.
QStringList step_buttons(RPPPluginExtractorApp& app)
{
    QStringList result;
    for (const QPushButton* b : app.button_frame->findChildren<QPushButton*>()) {
        result << b->text();
    }
    return result;
}

// Makes exactly the given rows the selection by dropping the previous one first. Rows count from 0
// and must exist, since item() gives null for a row out of range and the result is used unchecked.
void select_rows(RPPPluginExtractorApp& app, std::initializer_list<int> rows)
{
    app.file_listbox->clearSelection();
    for (int row : rows) {
        app.file_listbox->item(row)->setSelected(true);
    }
}

TEST(AddRppFiles, AppendsNewPathsAndSkipsListedOnes)
{
    Window w;
    // The answers are queued before the clicks, one for each use of the command. The second holds
    // a path already listed (b.rpp) and two new ones, so 2 + 2 = 4 entries remain. "/q/a.rpp"
    // stays although its row reads the same as that of "/p/a.rpp": the full path decides what is a
    // duplicate, not the name shown.
    w.dialogs.answer_open_files({"/p/a.rpp", "/p/b.rpp"})
        .answer_open_files({"/p/b.rpp", "/q/c.rpp", "/q/a.rpp"});
    w.button("Add RPP files")->click();
    w.button("Add RPP files")->click();

    EXPECT_THAT(w->rpp_files, ElementsAre("/p/a.rpp", "/p/b.rpp", "/q/c.rpp", "/q/a.rpp"));
    EXPECT_THAT(w.rows(), ElementsAre("a.rpp", "b.rpp", "c.rpp", "a.rpp"));
    EXPECT_EQ(w->count_label->text(), "4 RPP file(s) selected");
    EXPECT_TRUE(w->next_button->isEnabled());
    // A path that is already listed is skipped without telling the user.
    EXPECT_THAT(w.dialogs.boxes(), IsEmpty());

    const std::vector<DialogCall> calls = w.dialogs.calls_of(DialogKind::OpenFiles);
    // Stops the test here if a call is absent, as the lines below index into the list.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].title, "Select RPP files");
    ASSERT_EQ(calls[0].types.size(), 2);
    EXPECT_EQ(calls[0].types[0].label, "Reaper files");
    EXPECT_EQ(calls[0].types[0].pattern, "*.rpp");
    EXPECT_EQ(calls[0].types[1].label, "All files");
    EXPECT_EQ(calls[0].types[1].pattern, "*.*");
}

TEST(AddRppFiles, LetterCaseMakesADifferentEntry)
{
    Window w;
    // The repeat sits within a single answer this time, so paths must also be compared with those
    // added a moment before from the same dialog: three paths give two entries.
    w.dialogs.answer_open_files({"/p/Song.rpp", "/p/song.rpp", "/p/Song.rpp"});
    w.button("Add RPP files")->click();
    EXPECT_THAT(w->rpp_files, ElementsAre("/p/Song.rpp", "/p/song.rpp"));
    EXPECT_EQ(w->count_label->text(), "2 RPP file(s) selected");
}

TEST(AddCommands, CancelledDialogChangesNothingButRefreshes)
{
    Window w;
    // Setting the field directly bypasses the command, so the rows have to be filled by hand.
    w->rpp_files = {"/p/a.rpp"};
    w->fill_list(w->rpp_files);
    // Stale texts that only a refresh puts right.
    w->count_label->setText("stale");
    w->next_button->setEnabled(false);
    // An empty list of files stands for a cancelled dialog, as the empty folder does in step two
    // below.
    w.dialogs.answer_open_files({});
    w.button("Add RPP files")->click();
    EXPECT_THAT(w->rpp_files, ElementsAre("/p/a.rpp"));
    EXPECT_EQ(w->count_label->text(), "1 RPP file(s) selected");
    EXPECT_TRUE(w->next_button->isEnabled());

    w->switch_to_step2();
    w->count_label->setText("stale");
    w.dialogs.answer_folder({});
    w.button("Add plugin folder(s)")->click();
    EXPECT_THAT(w->plugin_folders, IsEmpty());
    EXPECT_EQ(w->count_label->text(), "0 plugin folder(s) selected");
    EXPECT_FALSE(w->next_button->isEnabled());
}

TEST(AddPluginFolder, OneFolderPerUseWithoutDuplicates)
{
    Window w;
    w->switch_to_step2();
    // Four answers leave three entries: the second repeats the first exactly and is dropped, while
    // the last differs in letter case and in its trailing slash and counts as another folder.
    // Paths are compared as text, without being normalised.
    w.dialogs.answer_folder("/plugins/VST3")
        .answer_folder("/plugins/VST3")
        .answer_folder("/")
        .answer_folder("/plugins/vst3/");
    for (int i = 0; i < 4; ++i) {
        w.button("Add plugin folder(s)")->click();
    }
    EXPECT_THAT(w->plugin_folders, ElementsAre("/plugins/VST3", "/", "/plugins/vst3/"));
    // A root has no last component: an empty row that still counts.
    EXPECT_THAT(w.rows(), ElementsAre("VST3", "", "vst3"));
    EXPECT_EQ(w->count_label->text(), "3 plugin folder(s) selected");
    EXPECT_TRUE(w->next_button->isEnabled());
    EXPECT_THAT(w->rpp_files, IsEmpty());
    const std::vector<DialogCall> calls = w.dialogs.calls_of(DialogKind::ChooseFolder);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].title, "Select plugin folder");
}

TEST(DisplayNames, FollowThePlatformsPathRules)
{
    struct Case {
        Platform platform;
        const char* path;
        const char* row;
    };
    // The row is the last component under the rules of the window's platform, with a trailing
    // separator ignored: "C:\Audio\VST\" gives "VST", and a bare drive gives an empty row. On
    // Linux a backslash is an ordinary character, so "a\b.rpp" stays whole instead of being cut to
    // "b.rpp".
    const Case cases[] = {
        {Platform::Windows, "C:\\Audio\\VST\\", "VST"},
        {Platform::Windows, "D:\\", ""},
        {Platform::Windows, "C:\\Songs\\mix.RPP", "mix.RPP"},
        {Platform::Linux, "/home/me/Songs/a\\b.rpp", "a\\b.rpp"},
        {Platform::MacOS, "/Library/Audio/Plug-Ins/VST3/", "VST3"},
    };
    for (const Case& c : cases) {
        // A new window for each case, so that the list holds one row and no earlier path can
        // affect it.
        Window w(WindowOptions{}.on(c.platform));
        w->switch_to_step2();
        w.dialogs.answer_folder(QString::fromStdString(c.path));
        w.button("Add plugin folder(s)")->click();
        EXPECT_THAT(w.rows(), ElementsAre(c.row)) << c.path;
    }
}

TEST(RemoveItems, RemovesTheSelectedRowsOnly)
{
    Window w;
    w.dialogs.answer_open_files({"/p/1.rpp", "/p/2.rpp", "/p/3.rpp", "/p/4.rpp", "/p/5.rpp"});
    w.button("Add RPP files")->click();
    // Rows 3 and 1 are "4.rpp" and "2.rpp". The gap between them matters: removing index 1 first
    // shifts the rest up, and index 3 would then hit "5.rpp" instead of "4.rpp".
    select_rows(*w, {3, 1});
    w.button("Remove selection")->click();
    EXPECT_THAT(w->rpp_files, ElementsAre("/p/1.rpp", "/p/3.rpp", "/p/5.rpp"));
    EXPECT_THAT(w.rows(), ElementsAre("1.rpp", "3.rpp", "5.rpp"));
    EXPECT_EQ(w->count_label->text(), "3 RPP file(s) selected");

    // Nothing selected: nothing removed, the count refreshed.
    w->file_listbox->clearSelection();
    w->count_label->setText("stale");
    w.button("Remove selection")->click();
    EXPECT_THAT(w->rpp_files, ElementsAre("/p/1.rpp", "/p/3.rpp", "/p/5.rpp"));
    EXPECT_EQ(w->count_label->text(), "3 RPP file(s) selected");

    // Emptying the list by removing rows must disable the next button, just as a list that was
    // never filled does.
    select_rows(*w, {0, 1, 2});
    w.button("Remove selection")->click();
    EXPECT_THAT(w->rpp_files, IsEmpty());
    EXPECT_FALSE(w->next_button->isEnabled());
}

TEST(RemoveItems, WorksOnTheFolderListInStepTwo)
{
    Window w;
    // Row 1 exists in both lists, so a command that worked on the wrong one would visibly take
    // "/p/b.rpp" away.
    w->rpp_files = {"/p/a.rpp", "/p/b.rpp"};
    w->switch_to_step2();
    // Filled only after the switch, because switching steps empties the rows.
    w->plugin_folders = {"/x/A", "/x/B", "/x/C"};
    w->fill_list(w->plugin_folders);
    select_rows(*w, {1});
    w.button("Remove selection")->click();
    EXPECT_THAT(w->plugin_folders, ElementsAre("/x/A", "/x/C"));
    EXPECT_THAT(w->rpp_files, ElementsAre("/p/a.rpp", "/p/b.rpp"));
    EXPECT_EQ(w->count_label->text(), "2 plugin folder(s) selected");
}

TEST(ClearAll, InStepTwoEmptiesTheFolderListOnly)
{
    Window w;
    w->rpp_files = {"/p/a.rpp"};
    // A result from step one, put in place to show that clearing the folders does not discard the
    // analysis.
    w->analyzed_plugins.insert_or_assign("/p/a.rpp", {"ReaEQ"});
    w->switch_to_step2();
    w.dialogs.answer_folder("/x/A").answer_folder("/x/B");
    w.button("Add plugin folder(s)")->click();
    w.button("Add plugin folder(s)")->click();
    // Without this check, the disabled button expected after clearing could simply never have been
    // enabled.
    ASSERT_TRUE(w->next_button->isEnabled());

    w.button("Remove all")->click();
    EXPECT_THAT(w->plugin_folders, IsEmpty());
    EXPECT_EQ(w->file_listbox->count(), 0);
    EXPECT_THAT(w->rpp_files, ElementsAre("/p/a.rpp"));
    EXPECT_EQ(w->analyzed_plugins.size(), 1u);
    EXPECT_EQ(w->count_label->text(), "0 plugin folder(s) selected");
    EXPECT_FALSE(w->next_button->isEnabled());
    EXPECT_EQ(w->next_button->text(), "Analyze");
}

TEST(StepForms, SwitchesChangeEveryStepDependentWidget)
{
    Window w;
    w->rpp_files = {"/p/a.rpp"};
    w->plugin_folders = {"/x/A"};
    w->analyzed_plugins.insert_or_assign("/p/a.rpp", {});
    w->fill_list(w->rpp_files);
    // Values other than the defaults, so the switch can be seen to reset the value to 0 while
    // leaving the maximum at 7.
    w->progress->setMaximum(7);
    w->progress->setValue(5);

    w->switch_to_step2();
    EXPECT_EQ(w->step, 2);
    EXPECT_EQ(w->title_label->text(), "Step 2: Select plugin folders");
    EXPECT_EQ(w->list_frame->title(), "Selected plugin folders");
    EXPECT_EQ(w->file_listbox->count(), 0); // the caller fills the rows
    EXPECT_THAT(step_buttons(*w), ElementsAre("Add plugin folder(s)", "Remove selection", "Remove all"));
    EXPECT_EQ(w->next_button->text(), "Analyze");
    EXPECT_TRUE(w->next_button->isEnabled()); // one folder is listed
    EXPECT_EQ(w->count_label->text(), "1 plugin folder(s) selected");
    EXPECT_EQ(w->status_label->text(), "1 RPP files analyzed - Select plugin folders");
    EXPECT_EQ(Window::text_colour(w->status_label), QColor("#00FF00"));
    EXPECT_EQ(w->progress->value(), 0);
    EXPECT_EQ(w->progress->maximum(), 7);

    // A text that neither switch writes: going back to step one must leave the status alone,
    // whereas going to step two replaces it.
    w->set_status("left as it is", "#00D4FF");
    w->switch_to_step1();
    EXPECT_EQ(w->step, 1);
    EXPECT_EQ(w->title_label->text(), "Step 1: Select RPP files");
    EXPECT_EQ(w->list_frame->title(), "Selected RPP files");
    EXPECT_EQ(w->file_listbox->count(), 0);
    EXPECT_THAT(step_buttons(*w), ElementsAre("Add RPP files", "Remove selection", "Remove all"));
    EXPECT_EQ(w->next_button->text(), "Next");
    EXPECT_EQ(w->count_label->text(), "1 RPP file(s) selected");
    EXPECT_EQ(w->status_label->text(), "left as it is");
    // Switching clears the rows on screen but not the paths behind them, so going back and forth
    // loses no choice.
    EXPECT_THAT(w->rpp_files, ElementsAre("/p/a.rpp"));
    EXPECT_THAT(w->plugin_folders, ElementsAre("/x/A"));

    // The new buttons run their commands.
    w->fill_list(w->rpp_files);
    w.dialogs.answer_open_files({"/p/b.rpp"});
    w.button("Add RPP files")->click();
    EXPECT_THAT(w.rows(), ElementsAre("a.rpp", "b.rpp"));
}

} // namespace
} // namespace vireloup::app::testing
