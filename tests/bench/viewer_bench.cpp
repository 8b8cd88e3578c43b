// How the encrypted-file viewer copes with a folder of many containers: the time until the
// first rows show, the time until all are listed, and the longest time the window's thread
// did not answer meanwhile (a timer that should tick every 5 ms measures the gaps). A second
// listing of the same folder shows what remembering unchanged files saves. Not a test: the
// figures depend on the machine.
// Usage: viewer_bench [containers...]   (default 10000 100000; half binary, half text armour)
// With ORVEKAN_BENCH_COLD set the caches are dropped before the first look (needs root).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_data_folder.h"
#include "engine/pipelines.h"
#include "screens/forms.h"
#include "screens/orvek_view.h"
#include "support/scripted_ui_seam.h"
#include "screens/viewer_model.h"
#include "screens/viewer_rows.h"
#include "screens/widget_support.h"
#include "store/program_state.h"
#include "store/startup.h"

namespace fs = std::filesystem;
using namespace orvekan;

namespace {

// Ticks every 5 ms on the window's thread and keeps the longest gap between two ticks.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
    }
    void Start() {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 Stop() {
        timer_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

struct Figures {
    qint64 firstRowsMs = -1;
    qint64 allRowsMs = 0;
    qint64 longestStallMs = 0;
    int rows = 0;
};

Figures List(TOrvekView& viewer, const std::function<void()>& start) {
    Figures f;
    Heartbeat beat;
    QElapsedTimer clock;
    QObject::connect(viewer.Rows, &QAbstractItemModel::rowsInserted, &viewer, [&] {
        if (f.firstRowsMs < 0) f.firstRowsMs = clock.elapsed();
    });
    beat.Start();
    clock.start();
    QEventLoop loop;
    QObject::connect(&viewer, &TOrvekView::Listed, &loop, &QEventLoop::quit);
    start();
    if (viewer.Listing()) loop.exec();
    f.allRowsMs = clock.elapsed();
    f.longestStallMs = beat.Stop();
    f.rows = viewer.Rows->rowCount();
    QObject::disconnect(viewer.Rows, &QAbstractItemModel::rowsInserted, &viewer, nullptr);
    return f;
}

// Empties the page, inode and folder caches; false (and says so) where that is not allowed.
bool DropCaches() {
    ::sync();
    FILE* control = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (control && std::fputs("3", control) >= 0 && std::fclose(control) == 0) return true;
    std::printf("(the caches cannot be dropped here: the first look is warm)\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {10000, 100000};
    QApplication app(argc, argv);
    PrepareApplication();

    const fs::path root = bench::PrepareBenchFolder("viewer");
    if (root.empty()) return 1;

    const fs::path plain = root / "見積書.xls";
    FILE* f = std::fopen(plain.c_str(), "wb");
    std::fputs("見積書の本文\r\n", f);
    std::fclose(f);
    ScriptedUiSeam seam;
    Forms forms(seam, {});
    const PipelineContext context{State().startup.programDir, {}};
    if (EncryptFile(context, {.inputPath = plain,
                              .binaryPath = root / "one.cry",
                              .textPath = root / "one.txt",
                              .title = "12月分の見積書",
                              .fromName = "山田 太郎",
                              .toName = "佐藤 花子",
                              .toPublicPassword = "Ab3dEf9h"}) != EncryptStatus::kOk) {
        return 1;
    }
    TOrvekView& viewer = *forms.OrvekView;
    viewer.ShowWithFilters("すべてのﾌｧｲﾙ (*.*)|*.*");
    int status = 0;
    for (int count : counts) {
        // One container of each form, copied under many names.
        const fs::path folder = root / ("containers-" + std::to_string(count));
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            const bool text = i % 2 == 1;
            char name[32];
            std::snprintf(name, sizeof name, "file%06d.%s", i, text ? "txt" : "cry");
            fs::copy_file(root / (text ? "one.txt" : "one.cry"), folder / name);
        }
        List(viewer, [&] { viewer.SetDirectory(root.string()); });
        // The headers alone, read on this thread, for comparison.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        QElapsedTimer plainClock;
        plainClock.start();
        const size_t plainRows = ListContainers(folder.string(), names, "*").size();
        std::printf("%6d containers, headers alone on one thread: %zu rows %5lld ms\n", count,
                    plainRows, static_cast<long long>(plainClock.elapsed()));
        // Cold: the files' blocks and inodes must come from the disk again (root only).
        const bool cold = std::getenv("ORVEKAN_BENCH_COLD") != nullptr && DropCaches();
        const Figures first = List(viewer, [&] { viewer.SetDirectory(folder.string()); });
        const size_t readFirst = viewer.HeadersRead();
        const Figures again = List(viewer, [&] { viewer.SpeedButton1Click(); });
        std::printf("%6d containers, first look%s:  first rows %4lld ms, all %6d rows %5lld ms, "
                    "longest stall %4lld ms (%zu headers read)\n",
                    count, cold ? " (cold)" : "", static_cast<long long>(first.firstRowsMs), first.rows,
                    static_cast<long long>(first.allRowsMs), static_cast<long long>(first.longestStallMs),
                    readFirst);
        std::printf("%6d containers, looked again: all %6d rows %5lld ms, longest stall %4lld ms "
                    "(%zu headers read)\n",
                    count, again.rows, static_cast<long long>(again.allRowsMs),
                    static_cast<long long>(again.longestStallMs), viewer.HeadersRead());
        if (first.rows != count || again.rows != count) status = 1;
    }
    fs::remove_all(root);
    return status;
}
