#include "remote/ScpiSession.h"

#include <QScopeGuard>
#include <QTcpSocket>

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace scpi {

namespace {

// Printable ASCII and the tab; a CR is taken off the line end before this.
bool IsText(const std::string& line)
{
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte >= 0x7F)
            return false;
    }
    return true;
}

// The sessions whose commands are running now, innermost last.
std::vector<QPointer<TSession>> RunningSessions;

} // namespace

TSession* TSession::Running()
{
    return RunningSessions.empty() ? nullptr : RunningSessions.back().data();
}

TSession::TSession(QTcpSocket* socket, const TCommandTable& table, QObject* parent)
    : QObject(parent), socket_(socket), table_(table)
{
    socket->setParent(this);
    // What the panel has not taken stays with the sender: both buffers are small.
    socket->setReadBufferSize(static_cast<qint64>(MaxBacklog));
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, static_cast<int>(MaxBacklog));
    connect(socket, &QTcpSocket::readyRead, this, &TSession::ReadLines);
    connect(socket, &QTcpSocket::disconnected, this, &TSession::Disconnected);
}

void TSession::Close()
{
    lines_.clear();
    backlog_ = 0;
    steps_.clear();
    if (socket_)
        socket_->abort();
    Disconnected();
}

void TSession::Disconnected()
{
    if (closed_)
        return;
    // What the client sent before it left still runs, in order.
    closed_ = true;
    ReadLines();
    Settle();
}

bool TSession::HasWork() const
{
    return !waiting_ && (!steps_.empty() || !lines_.empty());
}

void TSession::ReadLines()
{
    const bool hadWork = HasWork();
    while (socket_ && backlog_ < MaxBacklog && socket_->bytesAvailable() > 0) {
        const QByteArray bytes = socket_->read(static_cast<qint64>(MaxBacklog));
        TakeBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    if (closed_ && (!socket_ || socket_->bytesAvailable() == 0)) {
        pending_.clear(); // a line the client did not finish changes nothing
        discarding_ = false;
    }
    if (!hadWork && HasWork())
        emit WorkReady();
}

void TSession::TakeBytes(const char* bytes, std::size_t size)
{
    std::size_t start = 0;
    while (start < size) {
        const void* lf = std::memchr(bytes + start, '\n', size - start);
        const std::size_t stop = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) : size;
        if (!discarding_) {
            pending_.append(bytes + start, stop - start);
            if (pending_.size() > MaxLine) {
                // Refused as a whole; the rest of the line is skipped unread.
                pending_.clear();
                discarding_ = true;
            }
        }
        if (lf == nullptr)
            break;
        backlog_ += pending_.size();
        lines_.push_back({std::move(pending_), std::exchange(discarding_, false)});
        pending_.clear();
        start = stop + 1;
    }
}

void TSession::BeginLine()
{
    TLine line = std::move(lines_.front());
    lines_.pop_front();
    backlog_ -= line.Text.size();
    if (!line.Text.empty() && line.Text.back() == '\r')
        line.Text.pop_back();
    if (line.TooLong) {
        steps_.push_back({{}, TooMuchData, "line longer than " + std::to_string(MaxLine) + " bytes", false});
    } else if (!IsText(line.Text)) {
        steps_.push_back({{}, CommandError, "bytes that are no text", false});
    } else {
        try {
            for (TCommandText& command : SplitMessage(line.Text))
                steps_.push_back({std::move(command), NoError, {}, false});
        } catch (const EScpiError& error) {
            steps_.push_back({{}, error.Code(), error.Detail(), false});
        }
    }
    steps_.push_back({{}, NoError, {}, true});
}

void TSession::Step()
{
    if (!HasWork())
        return;
    if (steps_.empty()) {
        BeginLine();
        ReadLines(); // the line's bytes make room for more
    }
    // Errors found in reading and the line's end cost nothing: they go with
    // the next command, and the reply leaves with the line's last command.
    bool ran = false;
    while (!waiting_ && !steps_.empty()) {
        const bool command = !steps_.front().EndOfLine && steps_.front().Error == NoError;
        if (command && ran)
            break;
        TStep step = std::move(steps_.front());
        steps_.pop_front();
        RunStep(step);
        ran = ran || command;
    }
    Settle();
}

void TSession::RunStep(const TStep& step)
{
    if (step.EndOfLine) {
        SendReply();
        return;
    }
    if (step.Error != NoError) {
        PushError(step.Error, step.Detail);
        return;
    }
    const TCommand* command = table_.Find(step.Command.Header);
    if (command && !step.Command.Query && command->Set && table_.Post)
        Post(step);
    else
        Run(step);
}

void TSession::Post(const TStep& step)
{
    waiting_ = true;
    table_.Post([self = QPointer<TSession>(this), step] {
        if (!self)
            return;
        bool resumed = false;
        // From the event loop: the action is still running then.
        const auto resumeLater = [self, &resumed] {
            if (std::exchange(resumed, true))
                return;
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->Resume();
                },
                Qt::QueuedConnection);
        };
        self->Run(step, resumeLater);
        if (!self)
            return;
        if (!std::exchange(resumed, true))
            self->Resume();
        else
            self->Settle(); // it may have finished meanwhile
    });
}

void TSession::Resume()
{
    waiting_ = false;
    Settle();
}

void TSession::Settle()
{
    if (HasWork()) {
        emit WorkReady();
        return;
    }
    if (closed_ && !waiting_ && running_ == 0 && steps_.empty() && lines_.empty() && !finished_) {
        finished_ = true;
        emit Finished();
    }
}

void TSession::Run(const TStep& step, std::function<void()> resume)
{
    const bool query = step.Command.Query;
    TCall call{step.Command.Params, {}, std::move(resume)};
    ++running_;
    RunningSessions.emplace_back(this);
    const auto leave = qScopeGuard([this] {
        RunningSessions.pop_back();
        --running_;
    });
    try {
        if (!RunSessionCommand(step.Command.Header, query, call)) {
            const TCommand* command = table_.Find(step.Command.Header);
            const auto* action = command ? (query ? &command->Query : &command->Set) : nullptr;
            if (action == nullptr || !*action)
                throw EScpiError(UndefinedHeader, Quoted(step.Command.Header + (query ? "?" : "")));
            (*action)(call);
        }
        if (query) {
            replyBytes_ += call.Reply.size() + 1;
            replies_.push_back(std::move(call.Reply));
            if (replyBytes_ > MaxLineReplies)
                DropRestOfLine();
        }
    } catch (const EScpiError& error) {
        // A range names the command it belongs to: "FREQ 0 ... 99999999 Hz".
        const bool range = error.Code() == DataOutOfRange && !error.Detail().empty();
        PushError(error.Code(), range ? step.Command.Header + " " + error.Detail() : error.Detail());
    } catch (const std::exception& error) {
        PushError(DeviceSpecificError, error.what());
    }
}

// The commands of the client itself: its error queue and the order of its
// commands. False when the header is none of them.
bool TSession::RunSessionCommand(const std::string& header, bool query, TCall& call)
{
    if (!query && HeaderMatches("*CLS", header)) {
        call.NoParams();
        errors_.clear();
    } else if (!query && HeaderMatches("*WAI", header)) {
        // Every earlier command of this client has run: commands run in order.
        call.NoParams();
    } else if (query && HeaderMatches("*OPC", header)) {
        call.NoParams();
        call.Reply = "1";
    } else if (query && HeaderMatches("SYSTem:ERRor:[NEXT]", header)) {
        call.NoParams();
        if (errors_.empty()) {
            call.Reply = "0,\"No error\"";
        } else {
            call.Reply = errors_.front().ReplyText();
            errors_.pop_front();
        }
    } else if (query && HeaderMatches("SYSTem:ERRor:COUNt", header)) {
        call.NoParams();
        call.Reply = std::to_string(errors_.size());
    } else {
        return false;
    }
    return true;
}

void TSession::PushError(int code, const std::string& detail)
{
    if (errors_.size() >= ErrorQueueSize)
        return;  // the last entry already says the queue overflowed
    if (errors_.size() == ErrorQueueSize - 1)
        errors_.emplace_back(QueueOverflow);
    else
        errors_.emplace_back(code, detail);
}

// The line's replies would grow without end (a line of queries over a long
// list): what was made is sent, the rest of the line is not run.
void TSession::DropRestOfLine()
{
    while (!steps_.empty() && !steps_.front().EndOfLine)
        steps_.pop_front();
    PushError(QueryDeadlocked,
              "replies of one line over " + std::to_string(MaxLineReplies)
                  + " bytes; the rest of the line was not run");
}

void TSession::SendReply()
{
    replyBytes_ = 0;
    if (replies_.empty())
        return;
    std::string line;
    for (std::size_t n = 0; n < replies_.size(); ++n)
        line += (n > 0 ? ";" : "") + replies_[n];
    replies_.clear();
    line += '\n';
    if (!socket_ || closed_)
        return;
    if (socket_->bytesToWrite() > MaxUnreadReplies) {
        Close(); // it does not read its replies: the panel would hold them without end
        return;
    }
    socket_->write(line.data(), static_cast<qint64>(line.size()));
    socket_->flush();
}

} // namespace scpi
