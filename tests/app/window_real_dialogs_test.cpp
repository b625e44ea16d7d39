// One run through Qt's own file and folder dialogs (not the platform's,
// which a test cannot drive): the paths they return reach the lists as they are.
#include "modal_script.hpp"
#include "window_fixture.hpp"

#include "app/file_types.hpp"
#include "app/qt_dialogs.hpp"
#include "compare/report.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vireloup::app::testing {
namespace {

using ::testing::ElementsAre;

// Answers the next file dialog by typing `text` into its file name field and
// pressing Return, as a person would. Returns the dialog's title, once seen.
class FileDialogDriver {
public:
    explicit FileDialogDriver(QString text) : text_(std::move(text))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(20);
    }
    [[nodiscard]] const QString& seen_title() const { return title_; }

private:
    void poll()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit == nullptr) {
            return;
        }
        timer_.stop();
        title_ = dialog->windowTitle();
        edit->setText(text_);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QString text_;
    QString title_;
    QTimer timer_;
};

TEST(RealDialogs, AddAProjectAndAFolderThroughQtsOwnDialogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("Song without plug-ins.rpp"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<REAPER_PROJECT 0.1 \"6.0\"\n>\n");
    file.close();
    const QString folder = dir.filePath(QStringLiteral("VST3"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // Real files through a real dialog: the rules of the system the test runs on.
    Window w(WindowOptions{}.on(host_platform()));
    QtDialogs qt_dialogs(&w.root, QtDialogs::FileDialogStyle::QtOwn);
    w->services.dialogs = &qt_dialogs;
    w.root.show();

    {
        FileDialogDriver driver(project);
        w.button("Add RPP files")->click();
        EXPECT_EQ(driver.seen_title(), "Select RPP files");
    }
    // Windows' dialog gives the path with its own separators.
    EXPECT_THAT(w->rpp_files, ElementsAre(QDir::toNativeSeparators(project).toStdString()));
    EXPECT_THAT(w.rows(), ElementsAre("Song without plug-ins.rpp"));
    EXPECT_EQ(w->count_label->text(), "1 RPP file(s) selected");

    w->switch_to_step2();
    {
        FileDialogDriver driver(folder);
        w.button("Add plugin folder(s)")->click();
        EXPECT_EQ(driver.seen_title(), "Select plugin folder");
    }
    EXPECT_THAT(w->plugin_folders, ElementsAre(QDir::toNativeSeparators(folder).toStdString()));
    EXPECT_THAT(w.rows(), ElementsAre("VST3"));
    EXPECT_TRUE(w->next_button->isEnabled());
}

// The colour most of the area's pixels have: a label's background, whatever
// its font (a label may be no taller than its text, so any one pixel of it
// may lie on a letter).
QColor most_common_colour(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const auto most = std::ranges::max_element(counts, {}, [](const auto& count) { return count.second; });
    return most == counts.end() ? QColor() : QColor::fromRgba(most->first);
}

// The picture of the next modal box or dialog, taken once it shows, and the
// text colour and background (the colour most of its pixels have) of each of
// its labels; then it is closed.
struct Shot {
    QImage image;
    std::vector<QColor> label_colours;
    std::vector<QColor> label_backgrounds;
};

ModalScript::Action take_shot(Shot& shot)
{
    return [&shot](QWidget* modal) {
        QApplication::processEvents();
        shot.image = modal->grab().toImage();
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                shot.label_colours.push_back(Window::text_colour(label));
                const QRect area(label->mapTo(modal, QPoint(0, 0)), label->size());
                shot.label_backgrounds.push_back(most_common_colour(shot.image, area));
            }
        }
        // For a look at the pictures: VIRELOUP_SHOTS=/some/folder.
        const QString folder = qEnvironmentVariable("VIRELOUP_SHOTS");
        if (!folder.isEmpty()) {
            shot.image.save(folder + "/" + modal->windowTitle().replace(' ', '_') + ".png");
        }
        qobject_cast<QDialog*>(modal)->reject();
    };
}

TEST(RealDialogs, BoxesAndFileDialogsOverTheWindowKeepTheToolkitsLook)
{
    Window w;
    w.root.show();
    QtDialogs over_window(&w.root, QtDialogs::FileDialogStyle::QtOwn);
    QtDialogs alone(nullptr, QtDialogs::FileDialogStyle::QtOwn);
    const QColor standard_text = QApplication::palette().color(QPalette::WindowText);
    const QString results = QString::fromStdString(results_text(12, 5, 7, "/home/me/unused_plugins.txt"));

    // Each box over the window looks exactly as the same box on its own.
    const struct {
        const char* title;
        std::function<void(QtDialogs&)> show;
    } boxes[] = {
        {"Error", [](QtDialogs& d) { d.show_error("Error", "Error reading b.rpp:\nPermission denied"); }},
        {"Results", [&](QtDialogs& d) { d.show_info("Results", results); }},
        {"Open report",
         [](QtDialogs& d) { d.ask_yes_no("Open report", "Do you want to open the report now?"); }},
    };
    for (const auto& box : boxes) {
        Shot over, reference;
        {
            ModalScript script;
            script.then(box.title, take_shot(over));
            script.then(box.title, take_shot(reference));
            box.show(over_window);
            box.show(alone);
        }
        ASSERT_FALSE(over.image.isNull()) << box.title;
        EXPECT_TRUE(over.image == reference.image) << box.title << ": differs from the box on its own";
        for (const QColor& colour : over.label_colours) {
            EXPECT_EQ(colour, standard_text) << box.title;
        }
    }

    // The file dialog's labels ("Look in:", "File name:", "Files of type:")
    // and icons stand on the toolkit's own colours.
    Shot dialog;
    {
        ModalScript script;
        script.then("Select RPP files", take_shot(dialog));
        over_window.open_files("Select RPP files", project_file_types());
    }
    ASSERT_FALSE(dialog.image.isNull());
    EXPECT_GE(dialog.label_colours.size(), 3u);
    for (const QColor& colour : dialog.label_colours) {
        EXPECT_EQ(colour, standard_text);
    }
    const QColor standard_background = QApplication::palette().color(QPalette::Window);
    for (const QColor& background : dialog.label_backgrounds) {
        EXPECT_EQ(background, standard_background);
    }
}

} // namespace
} // namespace vireloup::app::testing
