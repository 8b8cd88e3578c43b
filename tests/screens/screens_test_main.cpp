// The window tests need one QApplication for the whole program, drawn offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "screens/widget_support.h"

#include <cstdio>

namespace {

// The offscreen platform reports every window-manager request it cannot honour; those reports
// say nothing about the windows under test.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.contains("This plugin does not support") || message.contains("XDG_RUNTIME_DIR")) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietHandler);
    // No screen is needed, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    orvekan::PrepareApplication();
    QApplication::setCursorFlashTime(0);
    return RUN_ALL_TESTS();
}
