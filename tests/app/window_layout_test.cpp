// The window as it starts: texts, fonts, colours, layout, the title area and
// the command guard.
#include "window_fixture.hpp"

#include "app/title_image.hpp"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

QStringList texts(const std::vector<QPushButton*>& buttons)
{
    QStringList result;
    for (const QPushButton* b : buttons) {
        result << b->text();
    }
    return result;
}

// Looks the buttons up anew at each call, as the frame's content changes with the step.
// findChildren() gives them in the order they were added, which ElementsAre then checks.
QStringList button_frame_texts(RPPPluginExtractorApp& app)
{
    return texts([&] {
        const QList<QPushButton*> all = app.button_frame->findChildren<QPushButton*>();
        return std::vector<QPushButton*>(all.begin(), all.end());
    }());
}

// The root is never shown here, so the values read are those the constructor leaves, before any
// paint or user action.
TEST(WindowStart, StepOneFormWithEveryRowText)
{
    Window w;
    RPPPluginExtractorApp& app = *w;

    EXPECT_EQ(w.root.windowTitle(), "Vireloup");
    EXPECT_EQ(w.root.size(), QSize(900, 850));
    EXPECT_EQ(w.root.minimumSize(), w->content->minimumSizeHint());
    // QWIDGETSIZE_MAX is Qt's default, so this checks that the window may grow without limit.
    EXPECT_EQ(w.root.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    EXPECT_EQ(app.step, 1);
    EXPECT_TRUE(app.rpp_files.empty());
    EXPECT_TRUE(app.plugin_folders.empty());
    EXPECT_TRUE(app.analyzed_plugins.empty());

    EXPECT_EQ(app.title_image_label->text(), "Vireloup");
    EXPECT_EQ(app.title_label->text(), "Step 1: Select RPP files");
    EXPECT_THAT(texts(app.session_buttons), ElementsAre("💾 Save session", "📂 Load session", "❓ Help"));
    EXPECT_EQ(app.list_frame->title(), "Selected RPP files");
    EXPECT_EQ(app.file_listbox->count(), 0);
    EXPECT_THAT(button_frame_texts(app), ElementsAre("Add RPP files", "Remove selection", "Remove all"));
    EXPECT_EQ(app.count_label->text(), "0 RPP file(s) selected");
    EXPECT_EQ(app.progress->value(), 0);
    EXPECT_EQ(app.progress->width(), 400);
    EXPECT_EQ(app.status_label->text(), "Ready");
    EXPECT_EQ(Window::text_colour(app.status_label), QColor("#00FF00"));
    EXPECT_EQ(app.next_button->text(), "Next");
    EXPECT_FALSE(app.next_button->isEnabled());
    EXPECT_EQ(app.file_listbox->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The subtitle and the credit line are the two other labels.
    QStringList labels;
    for (const QLabel* label : w.root.findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.contains("Which plugins are unused?"));
    // Title image, step title, count and status make four, the subtitle and the credit line six. A
    // label added to step 1 has to be counted here.
    EXPECT_EQ(labels.size(), 6) << labels.join(" | ").toStdString();
}

TEST(WindowStart, FontsAsTheLayoutGivesThem)
{
    Window w;
    RPPPluginExtractorApp& app = *w;
    QLabel* subtitle = nullptr;
    for (QLabel* label : w.root.findChildren<QLabel*>()) {
        if (label->text() == "Which plugins are unused?") {
            subtitle = label;
        }
    }
    // Fatal, because the table below holds this pointer and the loop dereferences it.
    ASSERT_NE(subtitle, nullptr);
    struct Case {
        const char* what;
        QWidget* widget;
        const char* family;
        int points;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"fallback title", app.title_image_label, "Courier New", 32, true, false},
        {"subtitle", subtitle, "Arial", 12, false, true},
        {"step title", app.title_label, "Arial", 16, true, false},
        {"save button", app.session_buttons[0], "Arial", 10, false, false},
        {"list caption", app.list_frame, "Arial", 11, true, false},
        {"list", app.file_listbox, "Arial", 9, false, false},
        {"add button", w.button("Add RPP files"), "Arial", 10, false, false},
        {"count", app.count_label, "Arial", 10, false, false},
        {"status", app.status_label, "Arial", 10, false, true},
        {"next", app.next_button, "Arial", 12, true, false},
    };
    for (const Case& c : cases) {
        // The root isn't shown in this test, so each widget has to be polished before its font
        // includes what the style sets.
        c.widget->ensurePolished();
        const QFont font = c.widget->font();
        // QFont::family() returns the family asked for, not the one the system substitutes, so the
        // test passes on machines without Arial or Courier New.
        EXPECT_EQ(font.family(), c.family) << c.what;
        EXPECT_EQ(font.pointSize(), c.points) << c.what;
        EXPECT_EQ(font.bold(), c.bold) << c.what;
        EXPECT_EQ(font.italic(), c.italic) << c.what;
    }
}

// Backgrounds are sampled from a rendered picture, because the palette need not tell what a style
// paints. Text colours are read from the palette instead, as the smoothed edges of glyphs blend
// with the background and give no exact pixel.
TEST(WindowStart, PaintsTheColoursOfTheStyle)
{
    Window w;
    RPPPluginExtractorApp& app = *w;
    app.rpp_files = {"/p/a.rpp", "/p/b.rpp"};
    // Two short rows are enough: the second can be selected, and the lower part of the list stays
    // blank for the background sample.
    app.fill_list(app.rpp_files);
    app.file_listbox->item(1)->setSelected(true);
    w.root.show();
    QApplication::processEvents();
    const QImage shot = w.root.grab().toImage();

    // Translates a point of a widget into the root's coordinates, which are also those of the
    // picture as long as one widget pixel is one image pixel.
    const auto at = [&](QWidget* widget, QPoint point) {
        return QColor(shot.pixel(widget->mapTo(&w.root, point)));
    };
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor("#575757")) << "window";
    // Eight pixels in from the bottom right corner: inside the border, and below both rows.
    EXPECT_EQ(at(app.file_listbox, {app.file_listbox->width() - 8, app.file_listbox->height() - 8}),
              QColor("#D4D4D4"))
        << "list";
    // visualItemRect() answers in viewport coordinates, so the sample below is mapped from the
    // viewport and not from the list itself. It is taken at the row's right end, past the short
    // file name.
    const QRect selected = app.file_listbox->visualItemRect(app.file_listbox->item(1));
    EXPECT_EQ(at(app.file_listbox->viewport(), {selected.right() - 2, selected.center().y()}),
              QColor("#4A4A4A"))
        << "selected row";
    QPushButton* add = w.button("Add RPP files");
    // Close to the right edge at half height, to miss both the border and the caption.
    EXPECT_EQ(at(add, {add->width() - 6, add->height() / 2}), QColor("#3A3A3A")) << "button";

    EXPECT_EQ(Window::text_colour(app.title_image_label), QColor("#FF6B6B"));
    EXPECT_EQ(Window::text_colour(app.title_label), QColor("#FFFFFF"));
    EXPECT_EQ(Window::text_colour(add), QColor("#FFFFFF"));
    // Item views draw their rows with the Text role, so that role is read directly instead of the
    // widget's foreground role.
    EXPECT_EQ(app.file_listbox->palette().color(QPalette::Text), QColor("#000000"));
}

// Grows the window by 400 by 200 pixels and checks who receives them. The list frame keeps a
// margin of 20 on each side, so its width goes from 860 to 1260, and it takes the whole 200 of
// extra height. That leaves no height for any other row.
TEST(WindowStart, ExtraSpaceGoesToTheListFrame)
{
    Window w;
    RPPPluginExtractorApp& app = *w;
    w.root.show();
    // Geometry is only meaningful once the layout has run, which happens while the events are
    // processed.
    QApplication::processEvents();
    const QRect before = app.list_frame->geometry();
    const QRect next_before = app.next_button->geometry();

    w.root.resize(1300, 1050);
    QApplication::processEvents();
    const QRect after = app.list_frame->geometry();

    EXPECT_EQ(before.left(), 20);
    EXPECT_EQ(before.width(), 900 - 40);
    EXPECT_EQ(after.left(), 20);
    EXPECT_EQ(after.width(), 1300 - 40);
    EXPECT_EQ(after.height() - before.height(), 200);
    // The other widgets keep their size and stay centred.
    const QRect next_after = app.next_button->geometry();
    EXPECT_EQ(next_after.size(), next_before.size());
    // The tolerance of one pixel covers rounding: a button of odd width can't be centred exactly
    // on 650.
    EXPECT_NEAR(next_after.left() + next_after.width() / 2.0, 1300 / 2.0, 1.0);
    EXPECT_EQ(app.progress->width(), 400);
}

// Lets the layouts settle: a change in one posts layout requests upwards.
void settle()
{
    // One pass may post the request that the next one handles. Five rounds are a fixed bound for
    // the nesting used here, not a wait until nothing is left.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// Every label, button and progress bar of the window at least at its
// requested size and wholly inside the content: nothing squashed or cut.
void expect_nothing_clipped(RPPPluginExtractorApp& app)
{
    const QRect inside = app.content->rect();
    for (QWidget* widget : app.content->findChildren<QWidget*>()) {
        // isVisible() is false for every widget until the root is shown. Called before show(),
        // this loop would skip them all and the check would pass without testing anything.
        if (!widget->isVisible() ||
            (qobject_cast<QLabel*>(widget) == nullptr && qobject_cast<QPushButton*>(widget) == nullptr &&
             qobject_cast<QProgressBar*>(widget) == nullptr)) {
            continue;
        }
        const QString what = widget->objectName() + " " + widget->metaObject()->className();
        // The larger of hint and minimum in each direction, so a widget with a minimum above its
        // hint, like the waiting label of the size test, is held to that minimum.
        const QSize wanted = widget->sizeHint().expandedTo(widget->minimumSize());
        EXPECT_GE(widget->width(), wanted.width()) << what.toStdString();
        EXPECT_GE(widget->height(), wanted.height()) << what.toStdString();
        // Widgets may sit in nested frames, so their position is mapped to the content before it
        // is compared with the content's rectangle.
        const QRect at(widget->mapTo(app.content, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(inside.contains(at)) << what.toStdString();
    }
}

// Follows the minimum size through three states: at the start, in step 2, and with a label added
// that is wider than the rest. After the first and the last, the window is shrunk to the minimum
// to prove that it is large enough for the widgets.
TEST(WindowSize, MinimumSizeComesFromTheLayoutAndFollowsIt)
{
    Window w(WindowOptions{}.with_resource_dir(QStringLiteral(VIRELOUP_TEST_DATA_DIR "/../../assets")));
    const QSize at_start = w.root.minimumSize();
    EXPECT_EQ(at_start, w->content->minimumSizeHint());
    EXPECT_GE(at_start.width(), 600) << "the title image";
    EXPECT_EQ(w.root.size(), QSize(900, 850));
    w.root.show();
    settle();

    // Shrunk as far as it goes, the window keeps every widget whole.
    w.root.resize(200, 200);
    settle();
    // The request for 200 by 200 is held at the minimum, so the window ends at exactly that size.
    EXPECT_EQ(w.root.size(), at_start);
    expect_nothing_clipped(*w);

    // The step-2 buttons and the waiting label of a run need more room;
    // the minimum follows.
    w->switch_to_step2();
    settle();
    // Wider than the step-2 buttons, whose width depends on the system's font.
    const int wide = std::max(at_start.width(), w.root.minimumWidth()) + 100;
    auto* waiting =
        new QLabel(QStringLiteral("A label wider than any other widget of the window"), w->content);
    waiting->setMinimumWidth(wide);
    w->place_in_grid(waiting, 6, {0, 40, 0, 40}, Qt::AlignCenter);
    settle();
    EXPECT_EQ(w.root.minimumSize(), w->content->minimumSizeHint());
    // Equality, not just at least: the minimum follows the label's width with nothing added.
    EXPECT_EQ(w.root.minimumWidth(), wide);
    EXPECT_GT(w.root.minimumHeight(), at_start.height());
    w.root.resize(200, 200);
    settle();
    expect_nothing_clipped(*w);
}

TEST(WindowSize, WindowForcedBelowItsMinimumScrollsInsteadOfSquashing)
{
    // A window manager that ignores the minimum (tiling, or none) sets the
    // size from outside the program.
    Window w(WindowOptions{}.with_resource_dir(QStringLiteral(VIRELOUP_TEST_DATA_DIR "/../../assets")));
    w.root.show();
    settle();
    // Resized through the QWindow, as QWidget::resize() would stop at the minimum. The handle is
    // there only after show(), and the assertion below confirms that the smaller size was really
    // taken.
    w.root.windowHandle()->resize(500, 400);
    settle();
    ASSERT_EQ(w.root.size(), QSize(500, 400));

    // Compares the widgets with the content, not with the visible part, so it holds although most
    // of the content lies outside a window of 500 by 400.
    expect_nothing_clipped(*w);
    // A squeezed label would be smaller than its picture and cut it.
    EXPECT_EQ(w->title_image_label->size(), w->title_image_label->pixmap().size());
    auto* area = w.root.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // Scrolled to the end, the Next button comes into view.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    const QRect next(w->next_button->mapTo(area->viewport(), QPoint(0, 0)), w->next_button->size());
    // The button's rectangle was mapped to the viewport after scrolling, so this is what the user
    // sees of it.
    EXPECT_TRUE(area->viewport()->rect().contains(next));
}

// The list frame has a scroll bar of its own beside the one inside the list widget. The two must
// share their range and pass each value on in both directions.
TEST(WindowStart, ListScrollBarFollowsTheListBothWays)
{
    Window w;
    RPPPluginExtractorApp& app = *w;
    w.root.show();
    std::vector<std::string> many;
    for (int i = 0; i < 200; ++i) {
        many.push_back("/p/project" + std::to_string(i) + ".rpp");
    }
    app.fill_list(many);
    QApplication::processEvents();
    // Direct children only: the list widget's own scroll bars lie deeper in the frame and would
    // otherwise be found as well.
    auto* bar = app.list_frame->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    QScrollBar* inner = app.file_listbox->verticalScrollBar();
    // With no overflow both ranges would be 0 and the checks below would prove nothing, hence the
    // 200 rows.
    ASSERT_GT(inner->maximum(), 0);
    EXPECT_EQ(bar->maximum(), inner->maximum());

    bar->setValue(bar->maximum() / 2);
    EXPECT_EQ(inner->value(), bar->maximum() / 2);
    // Moves the inner bar this time; the outer one has to follow it back to 0.
    app.file_listbox->scrollToItem(app.file_listbox->item(0));
    EXPECT_EQ(bar->value(), 0);
}

TEST(WindowTitle, MissingImageGivesTwoLinesAndTheFallbackTitle)
{
    Window w;
    const std::string path = title_image_path(w.empty_dir.path()).toStdString();
    // The first line comes from load_title_image(), which also returns the English error; the
    // window then writes the second line around that error.
    EXPECT_EQ(w.console.str(), "Image non trouvée: " + path +
                                   "\nErreur lors du chargement de l'image: Image not found: " + path + "\n");
    EXPECT_EQ(w->title_image_label->text(), "Vireloup");
    EXPECT_TRUE(w->title_image_label->pixmap().isNull());
}

// For a file that exists but can't be decoded, load_title_image() writes nothing itself, so the
// window's line is the only one. Its ending is the decoder's text, so only the start is compared.
TEST(WindowTitle, UndecodableImageGivesOneLineAndTheFallbackTitle)
{
    QTemporaryDir dir;
    QFile file(title_image_path(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all");
    file.close();
    Window w(WindowOptions{}.with_resource_dir(dir.path()));
    const std::string console = w.console.str();
    EXPECT_THAT(console, ::testing::StartsWith("Erreur lors du chargement de l'image: "));
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_EQ(w->title_image_label->text(), "Vireloup");
}

TEST(WindowTitle, ImageShownScaledWhenPresent)
{
    QTemporaryDir dir;
    QImage picture(800, 200, QImage::Format_RGB32);
    picture.fill(QColor("#575757"));
    ASSERT_TRUE(picture.save(title_image_path(dir.path()), "JPEG"));
    Window w(WindowOptions{}.with_resource_dir(dir.path()));
    EXPECT_EQ(w.console.str(), "Image chargée avec succès!\n");
    ASSERT_FALSE(w->title_image_label->pixmap().isNull());
    // The factor is the smaller of 600/800 and 200/200, so 0.75, which gives 600 by 150.
    EXPECT_EQ(w->title_image_label->pixmap().size(), QSize(600, 150));
    EXPECT_TRUE(w->title_image_label->text().isEmpty());
}

// A loadable image is in place, so the fallback title can only come from the missing support. The
// empty console shows that not even an attempt was reported.
TEST(WindowTitle, WithoutImageSupportNoImageIsTried)
{
    QTemporaryDir dir;
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(title_image_path(dir.path()), "JPEG"));
    Window w(WindowOptions{}.without_image_support().with_resource_dir(dir.path()));
    EXPECT_EQ(w.console.str(), "");
    EXPECT_EQ(w->title_image_label->text(), "Vireloup");
}

TEST(WindowTitle, ShipsAnImageThatLoads)
{
    Window w(WindowOptions{}.with_resource_dir(QStringLiteral(VIRELOUP_TEST_DATA_DIR "/../../assets")));
    EXPECT_EQ(w.console.str(), "Image chargée avec succès!\n");
    const QSize size = w->title_image_label->pixmap().size();
    // Within 600 by 200 and touching at least one limit. As images are never scaled up, a picture
    // smaller than both limits would fail here.
    EXPECT_TRUE(size.width() <= 600 && size.height() <= 200 && (size.width() == 600 || size.height() == 200))
        << size.width() << "x" << size.height();
}

TEST(WindowText, LabelsAndRowsShowMarkupAsPlainText)
{
    Window w;
    w.dialogs.answer_open_files({"/p/<b>bold<b>.rpp"});
    w.button("Add RPP files")->click();
    EXPECT_THAT(w.rows(), ElementsAre("<b>bold<b>.rpp"));
    for (const QLabel* label : w.root.findChildren<QLabel*>()) {
        // A label that shows a picture has no text to interpret, so its format doesn't matter.
        if (label->pixmap().isNull()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    // File names also reach the status line, so its format is checked again after a text with
    // markup was set.
    w->set_status("Analyzing <i>x</i>.rpp...", "#0066FF");
    EXPECT_EQ(w->status_label->textFormat(), Qt::PlainText);
}

// A dialog seam whose file dialog fails in a way no command expects.
class FailingDialogs final : public Dialogs {
public:
    QStringList open_files(const QString&, const QList<FileType>&) override
    {
        // Stands for a failure outside the normal answers: cancelling is an empty list, not an
        // exception.
        throw std::runtime_error("the dialog broke");
    }
    QString open_file(const QString&, const QList<FileType>&) override { return {}; }
    QString save_file(const QString&, const QList<FileType>&, const QString&, const QString&) override
    {
        return {};
    }
    QString choose_folder(const QString&) override { return {}; }
    void show_info(const QString&, const QString&) override {}
    void show_warning(const QString&, const QString&) override {}
    void show_error(const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return false; }
};

// The exception starts inside a button's click. It must end in the command guard as a line on the
// error stream, instead of passing through Qt's signal delivery.
TEST(CommandGuard, ExceptionIsReportedAndTheWindowGoesOn)
{
    Window w;
    FailingDialogs failing;
    // Replaces the pointer in the app's own copy of the services, so the next click already uses
    // it.
    w->services.dialogs = &failing;
    w.button("Add RPP files")->click();
    EXPECT_THAT(w.errors.str(), HasSubstr("the dialog broke"));
    EXPECT_EQ(w.errors.str().back(), '\n');

    // The window still works: the next command runs normally.
    w->services.dialogs = &w.dialogs;
    w.dialogs.answer_open_files({"/p/a.rpp"});
    w.button("Add RPP files")->click();
    EXPECT_THAT(w.rows(), ElementsAre("a.rpp"));
    EXPECT_TRUE(w->next_button->isEnabled());
}

} // namespace
} // namespace vireloup::app::testing
