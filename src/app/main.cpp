// The desktop program: one instance at a time, every window created once, the launcher's loop.
#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "common/interrupt_cleanup.h"
#include "mail/mail_forms.h"
#include "screens/forms.h"
#include "screens/orvekan_main.h"
#include "screens/qt_ui_seam.h"
#include "screens/widget_support.h"
#include "screens/window_logic.h"
#include "store/instance_lock.h"
#include "store/program_paths.h"

int main(int argc, char** argv) {
    // An interrupted run shreds its work files and removes its partial outputs.
    orvekan::InstallInterruptCleanup();
    QApplication app(argc, argv);
    orvekan::PrepareApplication();
    // Windows other than the launcher (the address book, help) end with it.
    QApplication::setQuitOnLastWindowClosed(false);

    orvekan::QtUiSeam seam;

    // The work files have fixed names in the data folder: a second instance must not start.
    const std::string programDir = orvekan::ResolveProgramDir();
    orvekan::InstanceLock lock;
    if (!orvekan::ClaimSingleInstance(seam, lock, programDir)) return 1;

    // Only the first argument counts; the rest is ignored.
    std::vector<std::string> args;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) args.push_back(arguments.at(1).toStdString());

    orvekan::Forms forms(seam, args);
    orvekan::MailForms mail(forms);
    QObject::connect(forms.Orvekan.get(), &orvekan::TOrvekan::LauncherClosed, &app,
                     &QApplication::quit, Qt::QueuedConnection);
    forms.Orvekan->show();
    // The first activation runs even where no window manager activates the window.
    QTimer::singleShot(0, forms.Orvekan.get(), [&forms] {
        if (!forms.Orvekan->Closed()) forms.Orvekan->FormActivate();
    });
    return app.exec();
}
