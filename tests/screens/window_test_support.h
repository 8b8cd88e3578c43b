// Shared by the window tests: a private data folder, a scripted seam, the program's windows.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/file_system_calls.h"
#include "screens/forms.h"
#include "screens/orvek1.h"
#include "screens/orvek2.h"
#include "screens/orvek_shu.h"
#include "screens/orvek_view.h"
#include "screens/progress_dialog.h"
#include "screens/viewer_model.h"
#include "support/scripted_ui_seam.h"
#include "store/program_state.h"
#include "store/startup.h"
#include "support/data_folder_test.h"
#include "support/test_support.h"

namespace orvekan::testing {

// Points XDG_DATA_HOME at a fresh folder, starts from a fresh program state and records what
// the windows show through a ScriptedUiSeam.
class WindowTest : public DataFolderTest {
protected:
    void TearDown() override {
        forms.reset();
        DataFolderTest::TearDown();
    }

    // The data folder of the program: XDG_DATA_HOME/orvekan/ (a test may point XDG_DATA_HOME
    // at another fresh folder).
    std::string ProgramDir() const {
        std::string base = std::getenv("XDG_DATA_HOME");
        if (base.back() != '/') base += '/';
        return base + "orvekan/";
    }

    // Prepares the data folder as a finished first start leaves it, with this own public
    // password, and forgets the state again (as a new process would).
    void PrepareFinishedFirstStart(const std::string& ownPublic = "Kq3tZ0aw") {
        ASSERT_EQ(InitPaths(), kInitPathsFirstStart);
        State().startup.ownPublicPassword = ownPublic;
        ASSERT_EQ(CompleteFirstStart(), kFirstStartOk);
        ResetProgramState();
    }

    // Creates every window, as the program main does.
    void CreateForms(const std::vector<std::string>& args = {}) {
        forms = std::make_unique<Forms>(seam, args);
    }

    // A normal start: data folder prepared, windows created, launcher activated.
    void StartNormally() {
        PrepareFinishedFirstStart();
        CreateForms();
        ASSERT_EQ(State().startup.startupIncomplete, 0);
        seam.ClearRecord();
    }

    // Waits until no screen runs any more: a run goes on after the click that started it, and
    // ends with its last message.
    void WaitForRuns() {
        const auto running = [this] {
            return forms->Orvek1->Running() || forms->Orvek2->Running() || forms->Orvekshu->Running();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 120000)) << "the run never ended";
    }
    // Clicks a run button and waits for the run to end.
    void RunClick(QAbstractButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        WaitForRuns();
    }

    ScriptedUiSeam seam;
    std::unique_ptr<Forms> forms;
};

// Replaces a field's text the way typing does: select all, then type. ASCII goes through
// QTest's key clicks; other text through key events that carry it (QTest's key clicks handle
// ASCII only).
inline void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Lets the viewer's listing under way finish (its headers are read in the background).
inline void WaitForListing(TOrvekView& viewer) {
    QElapsedTimer waited;
    waited.start();
    while (viewer.Listing() && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_FALSE(viewer.Listing()) << "the listing never finished";
}

// Lists the viewer's folder anew and selects the row of the file `name`.
inline void ListAndSelect(TOrvekView& viewer, const std::string& name) {
    viewer.Refresh();
    WaitForListing(viewer);
    const int row = viewer.Rows->FindFile(name);
    ASSERT_GE(row, 0) << name << " is not listed";
    viewer.StringGrid1->setCurrentIndex(viewer.Rows->index(row, 0));
}

inline void Click(QAbstractButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Holds the program's writes once `bytes` have passed, until Release: a run then stays in the
// middle of its work for as long as a test needs, whatever the speed of the machine. A write
// is held ten seconds at most, so that a test that never releases fails rather than hangs.
class WriteGate : public FileSystemCalls {
public:
    explicit WriteGate(uint64_t bytes) : left_(bytes) {}
    ssize_t Write(int fd, const void* data, size_t n) override {
        Pass(n);
        return FileSystemCalls::Write(fd, data, n);
    }
    ssize_t PositionedWrite(int fd, const void* data, size_t n, off_t offset) override {
        Pass(n);
        return FileSystemCalls::PositionedWrite(fd, data, n, offset);
    }
    void Release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        releasedChanged_.notify_all();
    }

private:
    void Pass(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (released_) return;
        if (left_ >= n) {
            left_ -= n;
            return;
        }
        releasedChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        released_ = true;
    }

    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    uint64_t left_;
    bool released_ = false;
};

// Presses キャンセル in `progress`, confirmed, the first time the file at hand shows progress
// short of its end, then releases `gate`, which holds the run's writes until then, so that the
// run is stopped in the middle of its work. `stoppedAt` gets the percent shown then; it stays
// 0 when the run never showed such progress.
inline void CancelOnceUnderWay(TProgressDialog* progress, ScriptedUiSeam& seam, WriteGate& gate, int& stoppedAt) {
    stoppedAt = 0;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, progress,
                                   [progress, connection, &seam, &gate, &stoppedAt](int value) {
                                       if (value <= 0 || value >= 100) return;
                                       QObject::disconnect(*connection);
                                       stoppedAt = value;
                                       seam.answers.push_back(PromptAnswer::Yes);
                                       Click(progress->CancelButton);
                                       gate.Release();
                                   });
}

// The names in `folder` that start with the prefix of a staged, not yet committed output.
inline std::vector<std::string> StagedFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder))
                                   .entryList({".orvekan-part-*"}, QDir::Files | QDir::Hidden | QDir::System)) {
        names.push_back(name.toStdString());
    }
    return names;
}

inline PromptMessage Box(const std::string& text, const std::string& caption, PromptIcon icon,
                         PromptButtons buttons = PromptButtons::Ok) {
    return PromptMessage{text, caption, icon, buttons};
}

inline std::string ReadIfExists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::fclose(f);
    return ReadFile(path);
}

}  // namespace orvekan::testing

namespace orvekan {
// For readable failures.
inline void PrintTo(const PromptMessage& m, std::ostream* os) {
    *os << "{\"" << m.text << "\", \"" << m.caption << "\", icon " << static_cast<int>(m.icon)
        << ", buttons " << static_cast<int>(m.buttons) << "}";
}
}  // namespace orvekan
