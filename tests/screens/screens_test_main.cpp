// The window tests need one QApplication for the whole program, drawn offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "screens/widget_support.h"

int main(int argc, char** argv) {
    // No screen is needed, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    orvekan::PrepareApplication();
    QApplication::setCursorFlashTime(0);
    return RUN_ALL_TESTS();
}
