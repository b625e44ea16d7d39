// One run through Qt's own file and folder dialogs (not the platform's,
// which a test cannot drive): the paths they return reach the lists as they are.
#include "window_fixture.hpp"

#include "app/qt_dialogs.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

    Window w;
    QtDialogs qt_dialogs(&w.root, QtDialogs::FileDialogStyle::QtOwn);
    w->services.dialogs = &qt_dialogs;
    w.root.show();

    {
        FileDialogDriver driver(project);
        w.button("Add RPP files")->click();
        EXPECT_EQ(driver.seen_title(), "Select RPP files");
    }
    EXPECT_THAT(w->rpp_files, ElementsAre(project.toStdString()));
    EXPECT_THAT(w.rows(), ElementsAre("Song without plug-ins.rpp"));
    EXPECT_EQ(w->count_label->text(), "1 RPP file(s) selected");

    w->switch_to_step2();
    {
        FileDialogDriver driver(folder);
        w.button("Add plugin folder(s)")->click();
        EXPECT_EQ(driver.seen_title(), "Select plugin folder");
    }
    EXPECT_THAT(w->plugin_folders, ElementsAre(folder.toStdString()));
    EXPECT_THAT(w.rows(), ElementsAre("VST3"));
    EXPECT_TRUE(w->next_button->isEnabled());
}

} // namespace
} // namespace vireloup::app::testing
