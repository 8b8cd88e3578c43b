// The desktop program: one instance at a time, every window created once, the launcher's loop.
#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/interrupt_cleanup.h"
#include "mail/mail_forms.h"
#include "screens/forms.h"
#include "screens/instance_handoff.h"
#include "screens/orvekan_main.h"
#include "screens/qt_ui_seam.h"
#include "screens/widget_support.h"
#include "screens/window_logic.h"
#include "store/instance_lock.h"
#include "store/program_paths.h"

int main(int argc, char** argv) {
    // Answered before any window system is asked for, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orvekan %s\n", ORVEKAN_VERSION);
        return 0;
    }

    // An interrupted run removes its half-written outputs and shreds the mail work files.
    orvekan::InstallInterruptCleanup();
    QApplication app(argc, argv);
    orvekan::PrepareApplication();
    // Windows other than the launcher (the address book, help) end with it.
    QApplication::setQuitOnLastWindowClosed(false);

    orvekan::QtUiSeam seam;

    // Only the first argument counts; the rest is ignored.
    std::vector<std::string> args;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) args.push_back(arguments.at(1).toStdString());

    // One session owns the data folder (the settings and the address book it writes back at
    // its end, the mail editor's work files): a second instance does not start. It offers its
    // file to the running program instead, which runs in another directory.
    const std::string programDir = orvekan::ResolveProgramDir();
    const std::string handedFile =
        args.empty() ? std::string() : QFileInfo(arguments.at(1)).absoluteFilePath().toStdString();
    orvekan::InstanceLock lock;
    switch (orvekan::ClaimSingleInstance(seam, lock, programDir, [&] {
        return orvekan::HandOverToRunningInstance(programDir, handedFile);
    })) {
        case orvekan::ClaimOutcome::Run:
            break;
        case orvekan::ClaimOutcome::HandedOver:
            return 0;
        case orvekan::ClaimOutcome::Refused:
            return 1;
    }

    orvekan::Forms forms(seam, args);
    orvekan::MailForms mail(forms);
    QObject::connect(forms.Orvekan.get(), &orvekan::TOrvekan::LauncherClosed, &app,
                     &QApplication::quit, Qt::QueuedConnection);
    // Without the socket a second start is told that Orvekan runs, as before; this run goes on.
    orvekan::HandoffServer handoff({[&forms] { return forms.Orvekan->CanTakeHandedFile(); },
                                    [&forms](const std::string& path) {
                                        forms.Orvekan->TakeHandedFile(path);
                                    }});
    handoff.Listen(programDir);
    forms.Orvekan->show();
    // The first activation runs even where no window manager activates the window.
    QTimer::singleShot(0, forms.Orvekan.get(), [&forms] {
        if (!forms.Orvekan->Closed()) forms.Orvekan->FormActivate();
    });
    return app.exec();
}
