// The demo flow as a user meets it, on whatever platform the program runs
// (the Windows one under Wine on a virtual X server, in
// scripts/test-windows.sh): a saved session loaded through Qt's own file
// dialog, Analyze, the report saved, a screenshot at each step.
// Not a CTest test: it takes its files on the command line,
//   window_demo_run SESSION REPORT SCREENSHOT_FOLDER [-platform NAME]
// and the script compares the report with the Linux build's.
#include "modal_script.hpp"
#include "window_fixture.hpp"

#include "app/image_support.hpp"
#include "app/qt_dialogs.hpp"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

namespace vireloup::app::testing {
namespace {

// The whole screen where the platform has one (so boxes and dialogs show as
// drawn), else the window or the open dialog itself.
void screenshot(const QString& folder, const QString& name, QWidget* shown)
{
    QTest::qWait(500); // lets the window system draw what just opened
    QPixmap shot;
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        shot = QGuiApplication::primaryScreen()->grabWindow(0);
    }
    if (shot.isNull()) {
        shot = shown->grab();
    }
    EXPECT_TRUE(shot.save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
}

ModalScript::Action shoot_then(const QString& folder, const QString& name, ModalScript::Action action)
{
    return [folder, name, action](QWidget* modal) {
        screenshot(folder, name, modal);
        action(modal);
    };
}

ModalScript::Action type_then_shoot(const QString& folder, const QString& name, const QString& path)
{
    return [folder, name, path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QFileInfo(path).absolutePath());
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QFileInfo(path).fileName());
        screenshot(folder, name, modal);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

TEST(WindowDemoRun, SavedSessionLoadedAnalyzedAndReported)
{
    const QStringList arguments = QCoreApplication::arguments();
    ASSERT_GE(arguments.size(), 4) << "usage: window_demo_run SESSION REPORT SCREENSHOT_FOLDER";
    const QString session = arguments[1];
    const QString report = arguments[2];
    const QString shots = arguments[3];
    ASSERT_TRUE(QDir().mkpath(shots));

    WindowOptions options;
    options.with_real_reader().with_resource_dir(QStringLiteral(VIRELOUP_ASSETS_DIR)).on(host_platform());
    options.image_support = decide_image_support(QImageReader::supportedImageFormats(), std::cout);
    Window w(options);
    SystemClock clock;
    QtDialogs dialogs(&w.root, QtDialogs::FileDialogStyle::QtOwn);
    w->services.dialogs = &dialogs;
    w->services.clock = &clock;
    w->services.read_references = {};
    w.root.show();
    std::cout << "Default font: " << QApplication::font().family().toStdString() << " (drawn with "
              << QFontInfo(QApplication::font()).family().toStdString() << ")\n";
    screenshot(shots, QStringLiteral("1-start"), &w.root);

    QString loaded;
    QString results;
    QString question;
    ModalScript script;
    script.then("Load session", type_then_shoot(shots, QStringLiteral("2-load-session"), session));
    script.then("Session loaded",
                shoot_then(shots, QStringLiteral("3-session-loaded"), read_box(loaded, QMessageBox::Ok)));
    script.then("Save report", type_then_shoot(shots, QStringLiteral("5-save-report"), report));
    script.then("Results",
                shoot_then(shots, QStringLiteral("6-results"), read_box(results, QMessageBox::Ok)));
    script.then("Open report", read_box(question, QMessageBox::No));

    w.button("\U0001F4C2 Load session")->click();
    ASSERT_EQ(w->step, 2);
    screenshot(shots, QStringLiteral("4-step-2"), &w.root);
    w.button("Analyze")->click();
    screenshot(shots, QStringLiteral("7-done"), &w.root);
    // The results window, with its sizes and dates come in.
    w->show_results_button->click();
    ASSERT_NE(w->results_window, nullptr);
    w->results_window->setGeometry(40, 40, 900, 520);
    QTest::qWait(2000);
    screenshot(shots, QStringLiteral("8-results-window"), w->results_window);

    EXPECT_EQ(script.steps_left(), 0u);
    EXPECT_TRUE(loaded.startsWith("Session loaded successfully!")) << loaded.toStdString();
    EXPECT_TRUE(results.contains(report) || results.contains(QDir::toNativeSeparators(report)))
        << results.toStdString();
    EXPECT_EQ(w->status_label->text(), "Analysis complete!");
    std::cout << "Results box:\n" << results.toStdString() << '\n';
}

} // namespace
} // namespace vireloup::app::testing
