// The main of every window test: one QApplication for the whole run, then
// GoogleTest. Tests run on Qt's offscreen platform (set by CTest).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
