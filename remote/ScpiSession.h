#pragma once
// One remote client: its socket, the line framing, its own error queue and
// the order of its commands. A command that changes state runs where the
// user's input would (TCommandTable::Post); the client's later commands and
// queries wait behind it, other clients go on. The server gives every client
// with work one command a turn (Step), so no client's input, however much,
// holds up the others or the window.
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "remote/Scpi.h"

class QTcpSocket;

namespace scpi {

class TSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t MaxLine = 64 * 1024; // bytes before the LF
    // Complete lines not yet begun, in bytes. Beyond it the socket is not
    // read: the bytes wait in the kernel, whose flow control then holds the
    // sender back.
    static constexpr std::size_t MaxBacklog = 64 * 1024;
    // Replies of one line; past it the rest of the line is not run (-430).
    static constexpr std::size_t MaxLineReplies = 1024 * 1024;
    static constexpr std::size_t ErrorQueueSize = 16;
    static constexpr qint64 MaxUnreadReplies = 1024 * 1024;  // a client that stops reading is dropped

    TSession(QTcpSocket* socket, const TCommandTable& table, QObject* parent);

    // Ends the connection at once; commands not yet run are dropped.
    void Close();

    // A command (or a line's end) waits and nothing holds it back.
    bool HasWork() const;
    // The client's turn: runs its next command.
    void Step();

    // The client whose command is running now, the innermost one: a command
    // of another client may run inside the output loop that an earlier
    // command started, and the loop's own frames belong to the command that
    // started it. Null when no client's command runs.
    static TSession* Running();
    // Queues an error for this client, as one of its commands would.
    void ReportError(int code, const std::string& detail) { PushError(code, detail); }

signals:
    // HasWork() has become true.
    void WorkReady();
    // The connection has ended and every command it had queued has run.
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

    void ReadLines();
    void TakeBytes(const char* bytes, std::size_t size);
    void BeginLine();
    void RunStep(const TStep& step);
    void Post(const TStep& step);
    void Resume();  // the posted command has run (or let the client go on)
    void Settle(); // tells the server of work, or ends once all has run
    void Run(const TStep& step, std::function<void()> resume = {});
    bool RunSessionCommand(const std::string& header, bool query, TCall& call);
    void PushError(int code, const std::string& detail = {});
    void DropRestOfLine();
    void SendReply();
    void Disconnected();

    QPointer<QTcpSocket> socket_;
    const TCommandTable& table_;
    std::string pending_;      // bytes of the line not yet complete
    bool discarding_ = false;  // the current line went over MaxLine
    std::deque<TLine> lines_; // complete, not yet begun
    std::size_t backlog_ = 0; // bytes in lines_
    std::deque<TStep> steps_; // of the line begun
    std::vector<std::string> replies_; // of the line begun
    std::size_t replyBytes_ = 0;
    std::deque<EScpiError> errors_;
    bool waiting_ = false;  // a posted command has not run yet
    bool closed_ = false;
    bool finished_ = false;
    int running_ = 0;  // commands of this client running now (a loop may run inside one)
};

} // namespace scpi
