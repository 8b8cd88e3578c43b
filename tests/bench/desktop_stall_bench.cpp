// How the encryption screen answers while it works on a large file, drawn offscreen: the time to
// choose a text file in the open dialog (deciding that it is no container), and the window
// thread's longest stall while the file is encrypted with compression (a timer that should tick
// every 5 ms measures the gaps between turns of the event loop). Not a test: the figures depend
// on the machine.
// Usage: desktop_stall_bench [MiB]   (default 1024)
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_data_folder.h"
#include "screens/forms.h"
#include "screens/orvek1.h"
#include "screens/widget_support.h"
#include "store/program_state.h"
#include "store/startup.h"
#include "support/scripted_ui_seam.h"

namespace fs = std::filesystem;
using namespace orvekan;

namespace {

// A text file of `mebibytes` MiB: numbered lines, which compress as ordinary text does.
void WriteText(const fs::path& path, uint64_t mebibytes) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    uint64_t line = 0;
    const uint64_t total = mebibytes << 20;
    uint64_t written = 0;
    while (written < total) {
        chunk.clear();
        while (chunk.size() < (1u << 20)) {
            chunk += "2026-12-13 08:00:00 INFO request " + std::to_string(line * 2654435761u % 1000003) +
                     " served in " + std::to_string(line % 997) + " ms\r\n";
            ++line;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), total - written));
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

// The longest gap between the heartbeat's ticks while the event loop runs until `done`.
// The window thread's own processor time, in ms.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Also the most processor time the window's thread spent within one gap (its own work, as
// against waiting for a processor on a loaded machine), when the longest gap ended (ms after
// the start) and how many gaps exceeded 50 ms. (ms after the start) and how many gaps exceeded 50 ms, which
// tells a stall of the window's own work from a thread that was not scheduled.
struct Heartbeat {
    QTimer beat;
    QElapsedTimer sinceBeat;
    QElapsedTimer sinceStart;
    qint64 longest = 0;
    qint64 longestAt = 0;
    int over50 = 0;
    double cpuAtBeat = ThreadCpuMs();
    double busiest = 0;
    Heartbeat() {
        beat.setInterval(5);
        QObject::connect(&beat, &QTimer::timeout, [this] { Tick(sinceBeat.restart()); });
        sinceStart.start();
        sinceBeat.start();
        beat.start();
    }
    void Tick(qint64 gap) {
        const double cpu = ThreadCpuMs();
        busiest = std::max(busiest, cpu - cpuAtBeat);
        cpuAtBeat = cpu;
        if (gap > 50) ++over50;
        if (gap > longest) {
            longest = gap;
            longestAt = sinceStart.elapsed();
        }
    }
    void Stop() {
        Tick(sinceBeat.elapsed());
        beat.stop();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    QApplication app(argc, argv);
    PrepareApplication();

    const fs::path root = bench::PrepareBenchFolder("desktop");
    if (root.empty()) return 1;
    if (InitPaths() != kInitPathsOk) return 1;
    State().startup.archiverAvailable = 1;
    fs::create_directories(root / "out");
    State().settings.encryptDir = (root / "out").string() + "/";

    const fs::path input = root / "server.log";
    std::printf("writing %llu MiB of text...\n", static_cast<unsigned long long>(mebibytes));
    WriteText(input, mebibytes);

    ScriptedUiSeam seam;
    Forms forms(seam, {});
    TOrvek1& screen = *forms.Orvek1;
    screen.ShowEncryptDir();
    screen.show();
    screen.CheckBox1->setChecked(true);
    screen.CheckBox2->setChecked(false);
    screen.CheckBox8->setChecked(true);
    screen.Edit4->setText("Ab3dEf9h");

    // Choosing the file: all of it happens on the window's thread, so its time is the stall.
    for (int attempt = 0; attempt < 3; ++attempt) {
        seam.fileNames.push_back(input.string());
        QElapsedTimer choose;
        choose.start();
        screen.SpeedButton1Click();
        std::printf("choose a %llu MiB text file:      %6lld ms (input %s)\n",
                    static_cast<unsigned long long>(mebibytes), static_cast<long long>(choose.elapsed()),
                    screen.Edit1->text().isEmpty() ? "refused" : "taken");
    }
    if (screen.Edit1->text().isEmpty()) return 1;

    QEventLoop loop;
    QObject::connect(&screen, &TOrvek1::RunEnded, &loop, &QEventLoop::quit);
    Heartbeat heartbeat;
    QElapsedTimer run;
    QTimer::singleShot(20, &screen, [&] {
        run.start();
        screen.SpeedButton2Click();
    });
    loop.exec();
    const qint64 took = run.elapsed();
    heartbeat.Stop();
    std::printf("encrypt it with compression:    %6lld ms, longest stall %lld ms (ending %lld ms into the run), "
                "%d stalls over 50 ms, at most %.1f ms of the window thread's own work between two turns, messages %zu\n",
                static_cast<long long>(took), static_cast<long long>(heartbeat.longest),
                static_cast<long long>(heartbeat.longestAt), heartbeat.over50, heartbeat.busiest, seam.messages.size());
    for (const PromptMessage& m : seam.messages) std::printf("  message: %s\n", m.text.c_str());
    fs::remove_all(root);
    return 0;
}
