#pragma once
// One remote client on the server's thread: its socket, the line framing, its
// error queue and status registers, and the order of its commands. A command
// that changes state runs on the window's thread where the user's input would
// (TCommandTable::Post); the client's later commands and queries wait behind
// it, other clients go on. Queries read the state the window published. The
// server gives every client with work one command a turn (Step), so no
// client's input, however much, holds up the others.
#include <QObject>
#include <QPointer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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
    // Queues an error for the client, as one of its commands would.
    void ReportError(int code, const std::string& detail);

    // On the window's thread: the client whose command runs now, the
    // innermost one (a command of another client may run inside the output
    // loop that an earlier command started, and the loop's own frames belong
    // to the command that started it). Null when no client's command runs.
    static std::shared_ptr<TMailbox> Running();
    // Marks the client's command as running for as long as it lives.
    class TRunning {
    public:
        explicit TRunning(std::shared_ptr<TMailbox> mailbox);
        ~TRunning();
        TRunning(const TRunning&) = delete;
        TRunning& operator=(const TRunning&) = delete;
    };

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
    // Complete lines not yet begun, in bytes. Beyond it the socket is not
    // read: the bytes wait in the kernel, whose flow control then holds the
    // sender back.
    static constexpr std::size_t MaxBacklog = 64 * 1024;
    // Replies of one line; past it the rest of the line is not run (-430).
    static constexpr std::size_t MaxLineReplies = 1024 * 1024;
    static constexpr std::size_t ErrorQueueSize = 16;
    static constexpr qint64 MaxUnreadReplies = 1024 * 1024; // a client that stops reading is dropped

    TSession(QTcpSocket* socket, const TCommandTable& table, const TStateBoard& board, QObject* parent);
    ~TSession() override;

    // Ends the connection at once; commands not yet run are dropped.
    void Close();

    // A command (or a line's end) waits and nothing holds it back.
    bool HasWork() const;
    // The client's turn: runs its next command.
    void Step();

    // Queues an error for this client, as one of its commands would.
    void ReportError(int code, const std::string& detail) { PushError(code, detail); }

signals:
    // HasWork() has become true.
    void WorkReady();
    // The connection has ended and every command it had handed to the window has run.
    void Finished();

private:
    struct TStep {
        TCommandText Command;
        int Error = NoError;  // set: report it instead of running
        std::string Detail;
        bool EndOfLine = false;
    };
    struct TLine {
        std::string Text;
        bool TooLong = false; // over MaxLine: refused as a whole
    };
    // What a command run on the window's thread left for its client.
    struct TOutcome {
        int Error = NoError;
        std::string Detail;
        std::string Reply;
        bool Query = false;
    };

    void ReadLines();
    void TakeBytes(const char* bytes, std::size_t size);
    void BeginLine();
    void RunStep(const TStep& step);
    // A posted command ran (or let the client go on): id is the one posted.
    void Resume(std::uint64_t id);
    void Completed(std::uint64_t id, const TOutcome& outcome);
    void Settle(); // tells the server of work, or ends once all has run
    const TCommand* Resolve(const TCommandText& command);
    // The command of a header as written; remembers what it found, since a
    // client repeats its few headers and a match runs through every pattern.
    const TCommand* Find(const std::string& header);
    // Runs an action on this thread or the window's; what it left for the client.
    static TOutcome Execute(const std::function<void(TCall&)>& action, TCall& call, const TCommandText& text);
    void Take(const TOutcome& outcome);
    void Run(const TCommand& command, const TCommandText& text);
    void Post(const TCommand& command, const TCommandText& text);
    // Hands a sync to the window; done runs here once the frames of every
    // earlier command have left the port. Waits for it when asked.
    void PostSync(bool wait, std::function<void(TSession&)> done);
    std::vector<TCommand> SessionCommands();
    void AddReply(std::string reply);
    void PushError(int code, const std::string& detail = {});
    void DropRestOfLine();
    std::uint8_t StatusByte() const;
    void SendReply();
    void Disconnected();

    QPointer<QTcpSocket> socket_;
    const TCommandTable& table_;
    const TStateBoard& board_;
    std::vector<TCommand> own_; // the commands of the session itself
    static constexpr std::size_t MaxFound = 256;
    std::unordered_map<std::string, const TCommand*> found_; // headers as written
    std::shared_ptr<TMailbox> mailbox_;
    std::string pending_;      // bytes of the line not yet complete
    bool discarding_ = false;  // the current line went over MaxLine
    std::deque<TLine> lines_; // complete, not yet begun
    std::size_t backlog_ = 0; // bytes in lines_
    std::deque<TStep> steps_; // of the line begun
    std::string path_; // the header path of the line's previous command
    std::vector<std::string> replies_; // of the line begun
    std::size_t replyBytes_ = 0;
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
