// One use of the window from start to report, through Qt's own dialogs and
// message boxes as a user meets them: two projects, Next, a plug-in folder,
// Analyze, the results.
#include "compare_test_support.hpp"
#include "modal_script.hpp"
#include "window_fixture.hpp"

#include "app/qt_dialogs.hpp"
#include "project/extract_plugins.hpp"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vireloup::app::testing {
namespace {

// Absolute on the system the test runs on (under Windows, on the current drive).
const QString data_dir = QFileInfo(QStringLiteral(VIRELOUP_TEST_DATA_DIR "/app")).absoluteFilePath();

QString without_date_line(QString report)
{
    static const QRegularExpression date_line(QStringLiteral("^Report date: [^\n]*\n"),
                                              QRegularExpression::MultilineOption);
    return report.remove(date_line);
}

TEST(CompareEndToEnd, TwoProjectsOneFolderThroughQtsOwnDialogs)
{
    // Real files through real dialogs: the rules of the system the test runs on.
    WindowOptions options = WindowOptions{}.on(host_platform());
    options.reader = &extract_plugins;
    Window w(options);
    SystemClock clock;
    QtDialogs dialogs(&w.root, QtDialogs::FileDialogStyle::QtOwn);
    w->services.dialogs = &dialogs;
    w->services.clock = &clock;
    std::vector<std::string> opened;
    w->services.open_report = [&opened](const std::string& path) -> std::expected<void, std::string> {
        opened.push_back(path);
        return {};
    };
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
    EXPECT_EQ(results.toStdString(), read_text(data_dir + "/end_to_end_results.txt")
                                         .replace("@REPORT@", QDir::toNativeSeparators(report))
                                         .toStdString());
    EXPECT_EQ(question, "Do you want to open the report now?");
    EXPECT_EQ(without_date_line(read_text(report)).toStdString(),
              read_text(data_dir + "/end_to_end_report.txt")
                  .replace("@PLUGINS@/", QDir::toNativeSeparators(plugins + "/"))
                  .toStdString());
    // Qt's expressions: GoogleTest's own are too simple on Windows.
    static const QRegularExpression date_line(
        QStringLiteral("\nReport date: [0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\n"));
    EXPECT_TRUE(read_text(report).contains(date_line)) << read_text(report).toStdString();
    EXPECT_THAT(opened, ::testing::IsEmpty());
    EXPECT_EQ(w->status_label->text(), "Analysis complete!");
}

} // namespace
} // namespace vireloup::app::testing
