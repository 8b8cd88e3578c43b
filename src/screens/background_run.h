// Work of a window of a higher layer (the mail editor) that runs off the window's thread: the
// launcher asks whether it goes on, stops it and waits for its end before the program ends.
#pragma once

#include <QObject>

namespace orvekan {

class BackgroundRun : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool Running() const = 0;
    // Asks the run under way to stop; RunEnded follows when it has.
    virtual void CancelRun() = 0;

signals:
    // A run has ended and its outcome has been shown.
    void RunEnded();
};

}  // namespace orvekan
