#pragma once
// One remote client on the server's thread: its socket, the line framing, its
// error queue and status registers, and the order of its commands. A command
// that changes state runs on the window's thread where the user's input would
// (TCommandTable::Post); the client's later commands and queries wait behind
// it, other clients go on. Queries read the state the window published.
#include <QObject>
#include <QPointer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "remote/PanelState.h"
#include "remote/Scpi.h"

class QTcpSocket;

namespace scpi {

class TSession;
class TStateBoard;

// How the window's thread reaches a session: calls queued to the session's
// thread, dropped once the session is gone.
class TMailbox {
public:
    explicit TMailbox(TSession* session) : session_(session) {}
    void Send(std::function<void(TSession&)> call);
    void Close();

private:
    std::mutex lock_;
    TSession* session_;
};

// A STATus register of one client: the events it has not read and its enable mask.
struct TStatusRegister {
    std::array<std::uint64_t, 16> Seen{}; // rises already read
    std::uint16_t Enable = 0;
    std::uint16_t Events(const TConditionBits& bits) const;
};

class TSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t MaxLine = 1024 * 1024; // bytes before the LF
    static constexpr std::size_t ErrorQueueSize = 16;
    static constexpr qint64 MaxUnreadReplies = 4 * 1024 * 1024; // a client that stops reading is dropped

    TSession(QTcpSocket* socket, const TCommandTable& table, const TStateBoard& board, QObject* parent);
    ~TSession() override;

    // Ends the connection at once; commands not yet run are dropped.
    void Close();

signals:
    // The connection has ended and every command it had handed to the window has run.
    void Finished();

private:
    struct TStep {
        TCommandText Command;
        int Error = NoError;  // set: report it instead of running
        std::string Detail;
        bool EndOfLine = false;
    };
    // What a command run on the window's thread left for its client.
    struct TOutcome {
        int Error = NoError;
        std::string Detail;
        std::string Reply;
        bool Query = false;
    };

    void ReadLines();
    void TakeLine(const std::string& line);
    void Pump();
    // A posted command ran (or let the client go on): id is the one posted.
    void Resume(std::uint64_t id);
    void Completed(std::uint64_t id, const TOutcome& outcome);
    const TCommand* Resolve(const TCommandText& command);
    void Run(const TCommand& command, const TCommandText& text);
    void Post(const TCommand& command, const TCommandText& text);
    // Hands a sync to the window; done runs here once the frames of every
    // earlier command have left the port. Waits for it when asked.
    void PostSync(bool wait, std::function<void(TSession&)> done);
    std::vector<TCommand> SessionCommands();
    void PushError(int code, const std::string& detail = {});
    std::uint8_t StatusByte() const;
    void SendReply();
    void Disconnected();

    QPointer<QTcpSocket> socket_;
    const TCommandTable& table_;
    const TStateBoard& board_;
    std::vector<TCommand> own_; // the commands of the session itself
    std::shared_ptr<TMailbox> mailbox_;
    std::string pending_;      // bytes of the line not yet complete
    bool discarding_ = false;  // the current line went over MaxLine
    std::deque<TStep> steps_;
    std::string path_; // the header path of the line's previous command
    std::vector<std::string> replies_;  // of the line being run
    std::deque<EScpiError> errors_;
    std::uint8_t esr_ = 0;
    std::uint8_t ese_ = 0;
    std::uint8_t sre_ = 0;
    TStatusRegister operation_;
    TStatusRegister questionable_;
    std::uint64_t waitingFor_ = 0; // the posted command this client waits for; 0: none
    std::uint64_t lastPost_ = 0;
    int outstanding_ = 0; // posted commands that have not run yet
    bool closed_ = false;
    bool finished_ = false;
};

} // namespace scpi
