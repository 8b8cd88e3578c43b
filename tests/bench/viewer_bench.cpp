// How long the encrypted-file viewer takes to list a folder of containers: the folder read, every
// header read and deciphered, the grid filled. Not a test: the figure depends on the machine.
// Usage: viewer_bench [containers]   (default 1000; half binary, half text armour)
#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/pipelines.h"
#include "screens/forms.h"
#include "screens/orvek_view.h"
#include "screens/scripted_ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"
#include "store/startup.h"

namespace fs = std::filesystem;
using namespace orvekan;

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    QApplication app(argc, argv);
    PrepareApplication();

    char pattern[] = "/tmp/orvekan-viewer-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ResetProgramState();
    if (InitPaths() != kInitPathsFirstStart) return 1;
    State().startup.ownPublicPassword = "Kq3tZ0aw";
    if (CompleteFirstStart() != kFirstStartOk) return 1;
    ResetProgramState();

    // One container of each form, copied under many names.
    const fs::path folder = root / "containers";
    fs::create_directories(folder);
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
    for (int i = 0; i < count; ++i) {
        const bool text = i % 2 == 1;
        char name[32];
        std::snprintf(name, sizeof name, "file%04d.%s", i, text ? "txt" : "cry");
        fs::copy_file(root / (text ? "one.txt" : "one.cry"), folder / name);
    }

    TOrvekView& viewer = *forms.OrvekView;
    viewer.SetDirectory(folder.string());
    viewer.ShowWithFilters("すべてのﾌｧｲﾙ (*.*)|*.*");
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        viewer.Refresh();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::printf("%d containers listed, %d rows: best of 5 refreshes %.1f ms\n", count,
                viewer.StringGrid1->rowCount(), best * 1000.0);
    fs::remove_all(root);
    return viewer.StringGrid1->rowCount() == count ? 0 : 1;
}
