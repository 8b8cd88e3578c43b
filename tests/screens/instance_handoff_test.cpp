// A second start of the desktop program while one runs: its file goes to the running program
// when that one can take it, and the person is told that Orvekan runs when it cannot.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialog>
#include <atomic>
#include <cstring>
#include <thread>

#include "engine/pipelines.h"
#include "messages/store_messages.h"
#include "screens/instance_handoff.h"
#include "screens/orvekan_main.h"
#include "screens/window_logic.h"
#include "store/instance_lock.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

class InstanceHandoffTest : public WindowTest {
protected:
    // The running program as main() sets it up: the lock, the windows, the listening socket.
    void StartRunningProgram() {
        PrepareFinishedFirstStart();
        ScriptedUiSeam firstSeam;
        ASSERT_EQ(ClaimSingleInstance(firstSeam, runningLock, ProgramDir()), ClaimOutcome::Run);
        CreateForms();
        forms->Orvekan->FormActivate();
        server = std::make_unique<HandoffServer>(HandoffServer::Target{
            [this] { return forms->Orvekan->CanTakeHandedFile(); },
            [this](const std::string& path) { forms->Orvekan->TakeHandedFile(path); }});
        std::string error;
        ASSERT_TRUE(server->Listen(ProgramDir(), &error)) << error;
        seam.ClearRecord();
    }

    // A second start naming `path`, run in a thread of its own as in its own process, while
    // this thread serves the running program's event loop.
    ClaimOutcome SecondStart(const std::string& path) {
        std::atomic<bool> done = false;
        ClaimOutcome outcome = ClaimOutcome::Run;
        std::thread second([&] {
            InstanceLock lock;
            outcome = ClaimSingleInstance(secondSeam, lock, ProgramDir(), [&] {
                return HandOverToRunningInstance(ProgramDir(), path);
            });
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        second.join();
        // The handed file opens from the event loop, after the answer went out.
        QCoreApplication::processEvents();
        return outcome;
    }

    const PromptMessage kBusy = Box(std::string(kInstanceBusyMessage), "エラー",
                                    PromptIcon::Exclamation);
    InstanceLock runningLock;
    std::unique_ptr<HandoffServer> server;
    ScriptedUiSeam secondSeam;
};

TEST_F(InstanceHandoffTest, TheRunningLauncherOpensTheScreenForAHandedFile) {
    StartRunningProgram();
    const std::string plain = dir / "plain.txt";
    WriteFile(plain, "本文です。\r\n");
    const std::string container = dir / "受信 済み.cry";
    PipelineContext context;
    context.programDir = ProgramDir();
    // Status 0: encrypted.
    ASSERT_EQ(static_cast<int>(EncryptFile(context, {.inputPath = plain,
                                                     .binaryPath = container,
                                                     .title = "題",
                                                     .fromName = "送信者",
                                                     .toName = "宛先",
                                                     .toPublicPassword = "Ab3dEf9h"})),
              0);

    const struct {
        std::string path;
        StartupScreen screen;  // the launcher's last opened screen afterwards
    } cases[] = {
        {container, StartupScreen::Decryption},
        {dir / "missing.cry", StartupScreen::None},
        {plain, StartupScreen::Encryption},
        // No file: the running program only comes to the front.
        {"", StartupScreen::Encryption},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SecondStart(c.path), ClaimOutcome::HandedOver);
        EXPECT_TRUE(secondSeam.messages.empty());
        EXPECT_EQ(forms->Orvekan->LastStartupScreen(), c.screen);
        EXPECT_TRUE(State().startup.startupFile.empty());
        EXPECT_TRUE(seam.messages.empty());
        EXPECT_FALSE(forms->Orvekan->Closed());
    }
}

TEST_F(InstanceHandoffTest, TheBusyMessageStaysWhileAModalDialogWaits) {
    StartRunningProgram();
    const std::string plain = dir / "plain.txt";
    WriteFile(plain, "本文です。\r\n");
    QDialog modal(forms->Orvekan.get());
    modal.setModal(true);
    modal.show();
    ASSERT_FALSE(forms->Orvekan->CanTakeHandedFile());

    EXPECT_EQ(SecondStart(plain), ClaimOutcome::Refused);
    EXPECT_EQ(secondSeam.messages, std::vector<PromptMessage>{kBusy});
    EXPECT_EQ(forms->Orvekan->LastStartupScreen(), StartupScreen::None);

    // Once the dialog is gone the next start is taken.
    modal.hide();
    secondSeam.ClearRecord();
    EXPECT_EQ(SecondStart(plain), ClaimOutcome::HandedOver);
    EXPECT_TRUE(secondSeam.messages.empty());
    EXPECT_EQ(forms->Orvekan->LastStartupScreen(), StartupScreen::Encryption);
}

TEST_F(InstanceHandoffTest, TheBusyMessageStaysWhenNobodyListens) {
    PrepareFinishedFirstStart();
    // The lock holder listens on nothing (the command-line tool), and a program that ended
    // abruptly left its socket file behind.
    const std::string socketPath = ProgramDir() + "orvekan.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_EQ(runningLock.TryAcquire(ProgramDir()), InstanceLock::Result::Acquired);

    EXPECT_EQ(SecondStart(dir / "anything.txt"), ClaimOutcome::Refused);
    EXPECT_EQ(secondSeam.messages, std::vector<PromptMessage>{kBusy});

    // The next program to hold the lock listens in spite of the file left behind.
    HandoffServer next({[] { return true; }, [](const std::string&) {}});
    std::string error;
    EXPECT_TRUE(next.Listen(ProgramDir(), &error)) << error;
}

TEST(TakesHandedFile, OnlyANormalRunWithoutAModalDialogTakesAFile) {
    const struct {
        int setupPending, startupIncomplete;
        bool closed, modal, takes;
    } cases[] = {
        {0, 0, false, false, true},   // normal run
        {1, 1, false, false, false},  // first-start set-up
        {0, 1, false, false, false},  // settings unreadable: the run is ending
        {0, 0, true, false, false},   // launcher closing
        {0, 0, false, true, false},   // a modal dialog waits
    };
    for (const auto& c : cases) {
        StartupState s;
        s.setupPending = c.setupPending;
        s.startupIncomplete = c.startupIncomplete;
        EXPECT_EQ(TakesHandedFile(s, c.closed, c.modal), c.takes)
            << c.setupPending << c.startupIncomplete << c.closed << c.modal;
    }
}

}  // namespace
}  // namespace orvekan::testing
