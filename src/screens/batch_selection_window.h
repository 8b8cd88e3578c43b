// A window that collects a batch of files for one run of its screen: the file-picking panel in a
// window of its own, with no OK button. The list is live; closing the window only hides it and
// keeps the list until the screen clears it after a batch.
#pragma once

#include <QWidget>
#include <string>

namespace orvekan {

class FilePickingPanel;
class UiSeam;

class BatchSelectionWindow : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        const char* objectName;
        const char* caption;
        const char* filterList;
        int helpContext;
        std::string startDirectory;
    };
    BatchSelectionWindow(UiSeam& seam, const Setup& setup);

    // Brings the window forward, in the folder of `currentInput` (the file on the calling
    // screen) when there is one; otherwise where the person left it.
    void OpenFor(const std::string& currentInput);

    // The selected files the screen reads (`ListBox1` lives on the panel).
    FilePickingPanel* Panel;

    const int helpContext;

protected:
    UiSeam& seam_;
};

}  // namespace orvekan
