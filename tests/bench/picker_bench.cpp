// How the batch selection copes with many files: the file list of a folder of N files filled,
// then all of them added with "＞" (and added again, all already listed), each with the time it
// took and the longest time the window's thread did not answer (a timer that should tick every
// 5 ms measures the gaps). Not a test: the figures depend on the machine.
// Usage: picker_bench [files...]   (default 1000 10000)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_data_folder.h"
#include "screens/file_picking_panel.h"
#include "screens/forms.h"
#include "screens/orvek12.h"
#include "support/scripted_ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"
#include "store/startup.h"

namespace fs = std::filesystem;
using namespace orvekan;

namespace {

// The step runs on the window's thread from a timer; meanwhile a 5 ms heartbeat measures the
// longest gap, which is how long the window could not answer.
void Measure(const char* what, int count, const std::function<void()>& step) {
    QTimer beat;
    beat.setInterval(5);
    QElapsedTimer sinceBeat;
    qint64 longest = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] { longest = std::max(longest, sinceBeat.restart()); });
    QElapsedTimer clock;
    qint64 took = 0;
    QEventLoop loop;
    QTimer::singleShot(20, [&] {
        clock.start();
        step();
        took = clock.elapsed();
        // A little longer, so that the list is drawn once more.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    sinceBeat.start();
    beat.start();
    loop.exec();
    longest = std::max(longest, sinceBeat.elapsed());
    std::printf("%6d files, %-28s %5lld ms, longest stall %5lld ms\n", count, what,
                static_cast<long long>(took), static_cast<long long>(longest));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 10000};
    QApplication app(argc, argv);
    PrepareApplication();

    const fs::path root = bench::PrepareBenchFolder("picker");
    if (root.empty()) return 1;
    ScriptedUiSeam seam;
    Forms forms(seam, {});
    TOrvek12& window = *forms.Orvek12;
    window.show();
    FilePickingPanel& panel = *window.Panel;
    int status = 0;
    for (int count : counts) {
        const fs::path folder = root / ("files-" + std::to_string(count));
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "報告書-%06d.doc", i);
            std::fclose(std::fopen((folder / name).c_str(), "wb"));
        }
        panel.Clear();
        Measure("folder listed", count, [&] { panel.SetDirectory(folder.string()); });
        panel.FileListBox1->selectAll();
        Measure("all added with \"＞\"", count, [&] { panel.Button1Click(); });
        Measure("added again (all listed)", count, [&] { panel.Button1Click(); });
        if (panel.Count() != count) status = 1;
    }
    fs::remove_all(root);
    return status;
}
