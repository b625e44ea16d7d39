// One use of the window from start to report, through Qt's own dialogs and
// message boxes as a user meets them: two projects, Next, a plug-in folder,
// Analyze, the results.
#include "compare_test_support.hpp"
#include "window_fixture.hpp"

#include "app/qt_dialogs.hpp"
#include "project/extract_plugins.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace vireloup::app::testing {
namespace {

const QString data_dir = QStringLiteral(VIRELOUP_TEST_DATA_DIR "/app");

// Answers the modal dialogs as they open, one scripted step each, in order.
// Each action runs from the event loop after the poll that found its dialog
// has returned, so a dialog that the action opens in turn is found too.
class ModalScript {
public:
    using Action = std::function<void(QWidget*)>;

    ModalScript()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    void then(const QString& title, Action action) { steps_.push_back({title, std::move(action)}); }
    [[nodiscard]] std::size_t steps_left() const { return steps_.size(); }

private:
    struct Step {
        QString title;
        Action action;
    };

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->property("scripted").toBool()) {
            return;
        }
        modal->setProperty("scripted", true);
        if (steps_.empty() || steps_.front().title != modal->windowTitle()) {
            ADD_FAILURE() << "unexpected dialog \"" << modal->windowTitle().toStdString() << "\"";
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, modal, [target, action = std::move(step.action)] {
            if (target) {
                action(target);
            }
        });
    }

    QTimer timer_;
    std::deque<Step> steps_;
};

// Types into the file dialog's name field, in folder, and presses Return.
ModalScript::Action type_file_name(const QString& folder, const QString& text)
{
    return [folder, text](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (!folder.isEmpty()) {
            dialog->setDirectory(folder);
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(text);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// Notes the box's text and presses one of its buttons.
ModalScript::Action read_box(QString& text, QMessageBox::StandardButton press)
{
    return [&text, press](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        text = box->text();
        box->button(press)->click();
    };
}

QString without_date_line(QString report)
{
    static const QRegularExpression date_line(QStringLiteral("^Report date: [^\n]*\n"),
                                              QRegularExpression::MultilineOption);
    return report.remove(date_line);
}

TEST(CompareEndToEnd, TwoProjectsOneFolderThroughQtsOwnDialogs)
{
    WindowOptions options;
    options.reader = &extract_plugins;
    Window w(options);
    SystemClock clock;
    QtDialogs dialogs(&w.root, QtDialogs::FileDialogStyle::QtOwn);
    w->services.dialogs = &dialogs;
    w->services.clock = &clock;
    std::vector<std::string> opened;
    w->services.open_report = [&opened](const std::string& path) { opened.push_back(path); };
    w.root.show();

    QTemporaryDir out;
    const QString plugins = data_dir + "/plugins";
    QString results;
    QString question;
    ModalScript script;
    script.then("Select RPP files",
                type_file_name(data_dir + "/projects", "\"room-and-learn.rpp\" \"alto-sax.rpp\""));
    script.then("Select plugin folder", type_file_name({}, plugins));
    // No extension typed: the dialog adds ".txt".
    script.then("Save report", type_file_name(out.path(), "unused"));
    script.then("Results", read_box(results, QMessageBox::Ok));
    script.then("Open report", read_box(question, QMessageBox::No));

    w.button("Add RPP files")->click();
    ASSERT_EQ(w->rpp_files.size(), 2u);
    w.button("Next")->click();
    ASSERT_EQ(w->step, 2);
    w.button("Add plugin folder(s)")->click();
    ASSERT_EQ(w->plugin_folders.size(), 1u);
    w.button("Analyze")->click();

    EXPECT_EQ(script.steps_left(), 0u);
    EXPECT_THAT(w.rows(), ::testing::ElementsAre("plugins"));
    EXPECT_EQ(w->analyzed_plugins.size(), 2u);
    const QString report = out.filePath("unused.txt");
    EXPECT_EQ(results.toStdString(),
              read_text(data_dir + "/end_to_end_results.txt").replace("@REPORT@", report).toStdString());
    EXPECT_EQ(question, "Do you want to open the report now?");
    EXPECT_EQ(without_date_line(read_text(report)).toStdString(),
              read_text(data_dir + "/end_to_end_report.txt").replace("@PLUGINS@", plugins).toStdString());
    EXPECT_THAT(
        read_text(report).toStdString(),
        ::testing::ContainsRegex("\nReport date: [0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\n"));
    EXPECT_THAT(opened, ::testing::IsEmpty());
    EXPECT_EQ(w->status_label->text(), "Analysis complete!");
}

} // namespace
} // namespace vireloup::app::testing
