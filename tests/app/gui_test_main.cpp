// The main of every window test: one QApplication for the whole run, then
// GoogleTest. Tests run on Qt's offscreen platform unless QT_QPA_PLATFORM
// names another (CTest sets it; test discovery and hand runs get the default).
// Under Wine no QT_* variable reaches the program, so the Windows build sets
// the platform and its font folder here.
#include "app/system_fonts.hpp"

#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <vector>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VIRELOUP_PLAIN_START
    // Started as the program starts (the demo flow): the system's platform,
    // with what the program itself asks of Qt.
    std::vector<char*> arguments(argv, argv + argc);
    for (const char* argument : vireloup::app::platform_arguments()) {
        arguments.push_back(const_cast<char*>(argument));
    }
    arguments.push_back(nullptr);
    int count = static_cast<int>(arguments.size()) - 1;
    QApplication application(count, arguments.data());
    vireloup::app::fill_in_missing_fonts();
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#ifdef VIRELOUP_TEST_FONT_DIR
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        qputenv("QT_QPA_FONTDIR", VIRELOUP_TEST_FONT_DIR);
    }
#endif
    QApplication application(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
