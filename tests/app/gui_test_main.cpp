// The main of every window test: one QApplication for the whole run, then
// GoogleTest. Tests run on Qt's offscreen platform unless QT_QPA_PLATFORM
// names another (CTest sets it; test discovery and hand runs get the default).
// Under Wine no QT_* variable reaches the program, so the Windows build sets
// the platform and its font folder here.
#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#ifdef VIRELOUP_TEST_FONT_DIR
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        qputenv("QT_QPA_FONTDIR", VIRELOUP_TEST_FONT_DIR);
    }
#endif
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
