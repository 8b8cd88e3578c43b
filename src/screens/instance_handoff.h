// Handing a file from a second start of the desktop program to the running one. The running
// program listens on the socket "orvekan.sock" in its data folder (a folder only its user can
// enter, and the socket itself is made owner-only); a start that finds the one-instance lock
// taken sends its command-line file there and ends quietly when the running program takes it.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace orvekan {

class HandoffServer : public QObject {
    Q_OBJECT
public:
    struct Target {
        std::function<bool()> canTake;                   // asked first, for the answer
        std::function<void(const std::string&)> take;  // then given the file, from the event loop
    };

    explicit HandoffServer(Target target, QObject* parent = nullptr);
    ~HandoffServer() override;

    // Listens on "orvekan.sock" in `programDir`. Only the holder of the instance lock may call
    // this: it first removes a socket file that a program which ended abruptly left behind.
    bool Listen(const std::string& programDir, std::string* error = nullptr);

private:
    void Accept();
    void Answer(QLocalSocket* socket, const std::string& path);

    QLocalServer* server_;
    Target target_;
};

// Sends `path` (absolute, or empty for "no file") to the program running on `programDir`. True
// only when it answered that it took the file; false when nobody listens, the answer is a
// refusal or it does not come in time (the running program is busy with a long piece of work).
bool HandOverToRunningInstance(const std::string& programDir, const std::string& path);

}  // namespace orvekan
