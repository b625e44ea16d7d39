// The window on small screens and with long texts: the size it opens at,
// content that scrolls, texts shortened instead of widening the window, rows
// that show where their entry lies, the Tab order and the focus frame.
#include "window_fixture.hpp"

#include "app/eliding_label.hpp"
#include "app/path_row_delegate.hpp"
#include "app/window_size.hpp"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

struct SizeCase {
    QSize available;
    QMargins frame;
    QSize opens_at;
    QSize least; // from a content minimum of 620 x 709
};

TEST(WindowSizeRule, NaturalSizeWhereItFitsElseTheLargestThatFits)
{
    const QSize content_minimum{620, 709};
    const SizeCase cases[] = {
        {{800, 600}, {}, {800, 600}, {620, 600}},
        {{800, 600}, usual_window_frame, {784, 560}, {620, 560}},
        {{1366, 768}, {}, {900, 768}, {620, 709}},
        {{1366, 768}, usual_window_frame, {900, 728}, {620, 709}},
        {{1366, 740}, usual_window_frame, {900, 700}, {620, 700}}, // a panel takes 28 px
        {{1920, 1080}, usual_window_frame, {900, 850}, {620, 709}},
        {{600, 1200}, usual_window_frame, {584, 850}, {584, 709}}, // a portrait screen
        {{}, usual_window_frame, {900, 850}, {620, 709}},          // not known
        {{20, 20}, usual_window_frame, {4, 1}, {4, 1}},            // absurdly small: still a window
    };
    for (const SizeCase& c : cases) {
        const std::string what = std::to_string(c.available.width()) + "x" +
                                 std::to_string(c.available.height()) + " frame " +
                                 std::to_string(c.frame.top());
        EXPECT_EQ(initial_window_size(c.available, c.frame), c.opens_at) << what;
        EXPECT_EQ(window_minimum_size(content_minimum, c.available, c.frame), c.least) << what;
    }
}

TEST(WindowSizeRule, WindowOnEachScreenOpensWhollyVisibleAndScrollsWhatDoesNotFit)
{
    struct Case {
        QSize screen;
        QSize opens_at;
        bool scrolls;
    };
    const Case cases[] = {
        {{800, 600}, {784, 560}, true},
        {{1366, 768}, {900, 728}, false},
        {{1920, 1080}, {900, 850}, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height());
        WindowOptions options =
            WindowOptions{}.with_resource_dir(QStringLiteral(VIRELOUP_TEST_DATA_DIR "/../../assets"));
        options.screen_area = c.screen;
        Window w(options);
        EXPECT_EQ(w.root.size(), c.opens_at) << what;
        const QSize room = c.screen.shrunkBy(usual_window_frame);
        EXPECT_LE(w.root.minimumWidth(), room.width()) << what;
        EXPECT_LE(w.root.minimumHeight(), room.height()) << what;
        w.root.show();
        settle();
        ASSERT_EQ(w.root.size(), c.opens_at) << what;

        auto* area = w.root.findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.scrolls) << what;
        // Scrolled to the end, Next and the step buttons can be reached.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        settle();
        for (QWidget* widget :
             {static_cast<QWidget*>(w->next_button), static_cast<QWidget*>(w->button_frame)}) {
            const QRect at(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
            EXPECT_TRUE(area->viewport()->rect().contains(at)) << what;
        }
    }
}

QString long_name()
{
    return QString(40, QLatin1Char('x')) + QStringLiteral(" a very long project name that goes on ") +
           QString(200, QLatin1Char('y')) + QStringLiteral(".rpp");
}

TEST(LongTexts, StatusLineIsShortenedNotWidenedWithTheWholeTextInItsTooltip)
{
    Window w;
    w.root.show();
    settle();
    const int least_width = w.root.minimumWidth();
    const QString text = QStringLiteral("Analyzing ") + long_name() + QStringLiteral("...");

    w->set_status(text, QStringLiteral("#0066FF"));
    settle();
    EXPECT_EQ(w.root.minimumWidth(), least_width);
    EXPECT_EQ(w.root.width(), 900);
    EXPECT_EQ(w->status_label->text(), text) << "the text itself is kept";
    auto* label = dynamic_cast<ElidingLabel*>(w->status_label);
    ASSERT_NE(label, nullptr);
    const QString shown = label->shown_text();
    EXPECT_NE(shown, text);
    EXPECT_THAT(shown.toStdString(), StartsWith("Analyzing xxx"));
    EXPECT_THAT(shown.toStdString(), EndsWith("yy.rpp..."));
    EXPECT_THAT(shown.toStdString(), HasSubstr("\u2026"));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());

    EXPECT_EQ(label->whole_text_tip(), text);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &help);
    EXPECT_EQ(QToolTip::text(), text);
    QToolTip::hideText();

    // A short text is shown whole, with no tooltip.
    w->set_status(QStringLiteral("Ready"), QStringLiteral("#00FF00"));
    settle();
    EXPECT_EQ(label->shown_text(), "Ready");
    EXPECT_EQ(label->whole_text_tip(), "");
}

TEST(LongTexts, DeepReaperFolderAtStepTwoDoesNotWidenTheWindow)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath(QString(150, QLatin1Char('d')) + QStringLiteral("/REAPER"));
    ASSERT_TRUE(QDir().mkpath(deep));
    WindowOptions options;
    options.settings_file = dir.filePath("settings.ini");
    Window w(options);
    w->services.find_resource_folder = [&] { return std::optional(deep.toStdString()); };
    w->switch_to_step2();
    w.root.show();
    settle();
    const int least_width = w.root.minimumWidth();
    w->set_match_by_files(true);
    settle();
    EXPECT_EQ(w.root.minimumWidth(), least_width);
    EXPECT_EQ(w.root.width(), 900);
    auto* label = dynamic_cast<ElidingLabel*>(w->resource_folder_label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Reaper cache read from: " + deep);
    EXPECT_THAT(label->shown_text().toStdString(), EndsWith("/REAPER"));
    EXPECT_THAT(label->shown_text().toStdString(), HasSubstr("\u2026"));
}

// The row's folder as the list draws it.
QString shown_folder(RPPPluginExtractorApp& app, int row, int width)
{
    QStyleOptionViewItem option;
    option.initFrom(app.file_listbox->viewport());
    option.font = app.file_listbox->font();
    option.widget = app.file_listbox;
    option.rect = QRect(0, 0, width, app.file_listbox->visualItemRect(app.file_listbox->item(row)).height());
    const auto* delegate = dynamic_cast<const PathRowDelegate*>(app.file_listbox->itemDelegate());
    return delegate == nullptr ? QStringLiteral("(no path delegate)")
                               : delegate->shown_folder(option, app.file_listbox->model()->index(row, 0));
}

TEST(ListRows, EachRowShowsTheFolderItLiesInWhileItsTextStaysTheName)
{
    struct Case {
        Platform platform;
        std::vector<std::string> folders;
        std::vector<std::string> rows;
        std::vector<std::string> shown; // at 700 px
    };
    const Case cases[] = {
        {Platform::Linux,
         {"/usr/lib/vst/plugins", "/home/ana/VST3/plugins", "/"},
         {"plugins", "plugins", ""},
         {"/usr/lib/vst", "/home/ana/VST3", "/"}},
        {Platform::Windows,
         {"C:\\Program Files\\VSTPlugins\\plugins", "D:\\plugins", "E:\\"},
         {"plugins", "plugins", ""},
         {"C:\\Program Files\\VSTPlugins", "D:\\", "E:\\"}},
        {Platform::MacOS,
         {"/Library/Audio/Plug-Ins/VST3", "/Users/ana/Library/Audio/Plug-Ins/VST3"},
         {"VST3", "VST3"},
         {"/Library/Audio/Plug-Ins", "/Users/ana/Library/Audio/Plug-Ins"}},
    };
    for (const Case& c : cases) {
        Window w(WindowOptions{}.on(c.platform));
        w->switch_to_step2();
        w->add_entries(c.folders);
        QStringList rows;
        for (const std::string& row : c.rows) {
            rows << QString::fromStdString(row);
        }
        EXPECT_EQ(w.rows(), rows);
        for (int i = 0; i < static_cast<int>(c.folders.size()); ++i) {
            EXPECT_EQ(w->file_listbox->item(i)->toolTip().toStdString(),
                      c.folders[static_cast<std::size_t>(i)]);
            EXPECT_EQ(shown_folder(*w, i, 700).toStdString(), c.shown[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST(ListRows, DeepFolderIsShortenedInItsMiddleAndDrawnBesideTheName)
{
    Window w;
    const std::string deep = "/home/ana/" + std::string(120, 'm') + "/Audio/VST3/plugins";
    w->add_entries({deep + "/song.rpp"});
    const QString shown = shown_folder(*w, 0, 400);
    EXPECT_THAT(shown.toStdString(), StartsWith("/home/ana/"));
    EXPECT_THAT(shown.toStdString(), EndsWith("VST3/plugins"));
    EXPECT_THAT(shown.toStdString(), HasSubstr("\u2026"));
    EXPECT_EQ(shown_folder(*w, 0, 60), "") << "no room: the name alone";

    // The folder is drawn right of the name, in its quieter colour.
    w.root.show();
    settle();
    const QImage shot = w->file_listbox->viewport()->grab().toImage();
    const QRect row = w->file_listbox->visualItemRect(w->file_listbox->item(0));
    const int name_end = w->file_listbox->fontMetrics().horizontalAdvance(QStringLiteral("song.rpp")) + 40;
    int drawn = 0;
    for (int x = name_end; x < row.right(); ++x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (QColor(shot.pixel(x, y)) != QColor("#D4D4D4")) {
                ++drawn;
            }
        }
    }
    EXPECT_GT(drawn, 50);
}

// The widgets Tab reaches, in order, from the first session button.
std::vector<std::string> tab_chain(Window& w)
{
    std::vector<std::string> names;
    QWidget* start = w->session_buttons.front();
    QWidget* at = start;
    do {
        if ((at->focusPolicy() & Qt::TabFocus) != 0 && at->isVisibleTo(&w.root) && at->window() == &w.root) {
            if (auto* button = qobject_cast<QAbstractButton*>(at)) {
                names.push_back(button->text().toStdString());
            } else {
                names.push_back(at->accessibleName().toStdString() + "(" + at->metaObject()->className() +
                                ")");
            }
        }
        at = at->nextInFocusChain();
    } while (at != start && names.size() < 40);
    return names;
}

TEST(KeyboardFocus, TabFollowsTheLayoutInBothSteps)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("REAPER")));
    QFile ini(dir.filePath("REAPER/reaper.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    WindowOptions options;
    options.settings_file = dir.filePath("settings.ini");
    Window w(options);
    EXPECT_THAT(tab_chain(w),
                ElementsAre("💾 Save session", "📂 Load session", "❓ Help", "Selected files(QListWidget)",
                            "Add RPP files", "Remove selection", "Remove all", "Next"));

    w->switch_to_step2();
    w->set_match_by_files(true);
    EXPECT_THAT(tab_chain(w),
                ElementsAre("💾 Save session", "📂 Load session", "❓ Help", "Selected files(QListWidget)",
                            "Reaper folder...", "Add plugin folder(s)", "Remove selection", "Remove all",
                            "Identify plug-ins by their files (more accurate)", "\u2190 Back", "Analyze"));

    w->go_back();
    EXPECT_THAT(tab_chain(w),
                ElementsAre("💾 Save session", "📂 Load session", "❓ Help", "Selected files(QListWidget)",
                            "Add RPP files", "Remove selection", "Remove all", "Next"));
}

TEST(KeyboardFocus, TabOnASmallScreenScrollsTheFocusedButtonIntoView)
{
    WindowOptions options =
        WindowOptions{}.with_resource_dir(QStringLiteral(VIRELOUP_TEST_DATA_DIR "/../../assets"));
    options.screen_area = QSize(800, 600);
    Window w(options);
    w->add_entries({"/p/a.rpp"});
    w.root.show();
    QApplication::setActiveWindow(&w.root);
    settle();
    auto* area = w.root.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);
    const auto in_view = [&](QWidget* widget) {
        const QRect at(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        return area->viewport()->rect().contains(at);
    };
    ASSERT_FALSE(in_view(w->next_button));

    QPushButton* remove_all = w.button("Remove all");
    remove_all->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove_all, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(w->next_button->hasFocus());
    EXPECT_TRUE(in_view(w->next_button));
}

TEST(KeyboardFocus, FocusedButtonAndListDrawAPlainFrame)
{
    Window w;
    w.root.show();
    QApplication::setActiveWindow(&w.root);
    settle();
    QPushButton* add = w.button("Add RPP files");
    const auto edge = [](QWidget* widget) {
        const QImage shot = widget->grab().toImage();
        return QColor(shot.pixel(0, shot.height() / 2));
    };
    const QColor unfocused = edge(add);
    add->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(add->hasFocus());
    EXPECT_EQ(edge(add), QColor("#FFD700"));
    EXPECT_NE(unfocused, QColor("#FFD700"));

    w->file_listbox->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(edge(w->file_listbox), QColor("#FFD700"));
    EXPECT_NE(edge(add), QColor("#FFD700"));
}

} // namespace
} // namespace vireloup::app::testing
