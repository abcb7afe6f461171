#include "remote/ScpiSession.h"

#include <QScopeGuard>
#include <QTcpSocket>

#include <exception>
#include <utility>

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

} // namespace

TSession::TSession(QTcpSocket* socket, const TCommandTable& table, QObject* parent)
    : QObject(parent), socket_(socket), table_(table)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &TSession::ReadLines);
    connect(socket, &QTcpSocket::disconnected, this, &TSession::Disconnected);
}

void TSession::Close()
{
    steps_.clear();
    if (socket_)
        socket_->abort();
    Disconnected();
}

void TSession::Disconnected()
{
    if (closed_)
        return;
    closed_ = true;
    pending_.clear();  // a line the client did not finish changes nothing
    Pump();
}

void TSession::ReadLines()
{
    if (!socket_ || closed_)
        return;
    const QByteArray bytes = socket_->readAll();
    std::size_t start = 0;
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    while (start < size) {
        const qsizetype end = bytes.indexOf('\n', static_cast<qsizetype>(start));
        const std::size_t stop = end < 0 ? size : static_cast<std::size_t>(end);
        if (!discarding_) {
            pending_.append(bytes.constData() + start, stop - start);
            if (pending_.size() > MaxLine) {
                // Refused as a whole; the rest of the line is skipped unread.
                pending_.clear();
                discarding_ = true;
            }
        }
        if (end < 0)
            break;
        if (discarding_) {
            discarding_ = false;
            steps_.push_back({{}, TooMuchData, "line longer than 65536 bytes", false});
            steps_.push_back({{}, NoError, {}, true});
        } else {
            std::string line;
            line.swap(pending_);
            TakeLine(line);
        }
        start = stop + 1;
    }
    Pump();
}

void TSession::TakeLine(const std::string& text)
{
    std::string line = text;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!IsText(line)) {
        steps_.push_back({{}, CommandError, "bytes that are no text", false});
    } else {
        try {
            for (TCommandText& command : SplitMessage(line))
                steps_.push_back({std::move(command), NoError, {}, false});
        } catch (const EScpiError& error) {
            steps_.push_back({{}, error.Code(), error.Detail(), false});
        }
    }
    steps_.push_back({{}, NoError, {}, true});
}

void TSession::Pump()
{
    while (!waiting_ && !steps_.empty()) {
        TStep step = std::move(steps_.front());
        steps_.pop_front();
        if (step.EndOfLine) {
            SendReply();
            continue;
        }
        if (step.Error != NoError) {
            PushError(step.Error, step.Detail);
            continue;
        }
        const TCommand* command = table_.Find(step.Command.Header);
        const bool posted = command && !step.Command.Query && command->Set && table_.Post;
        if (!posted) {
            Run(step);
            continue;
        }
        waiting_ = true;
        table_.Post([self = QPointer<TSession>(this), step] {
            if (!self)
                return;
            bool resumed = false;
            // From the event loop: the action is still running then.
            const auto resumeLater = [self, &resumed] {
                if (std::exchange(resumed, true))
                    return;
                QMetaObject::invokeMethod(self, [self] { if (self) self->Resume(); }, Qt::QueuedConnection);
            };
            self->Run(step, resumeLater);
            if (!self)
                return;
            if (!std::exchange(resumed, true))
                self->Resume();
            else
                self->Pump();  // it may have finished meanwhile
        });
        return;
    }
    if (closed_ && !waiting_ && running_ == 0 && steps_.empty() && !finished_) {
        finished_ = true;
        emit Finished();
    }
}

void TSession::Resume()
{
    waiting_ = false;
    Pump();
}

void TSession::Run(const TStep& step, std::function<void()> resume)
{
    const bool query = step.Command.Query;
    TCall call{step.Command.Params, {}, std::move(resume)};
    ++running_;
    const auto leave = qScopeGuard([this] { --running_; });
    try {
        if (!RunSessionCommand(step.Command.Header, query, call)) {
            const TCommand* command = table_.Find(step.Command.Header);
            const auto* action = command ? (query ? &command->Query : &command->Set) : nullptr;
            if (action == nullptr || !*action)
                throw EScpiError(UndefinedHeader, step.Command.Header + (query ? "?" : ""));
            (*action)(call);
        }
        if (query)
            replies_.push_back(call.Reply);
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

void TSession::SendReply()
{
    if (replies_.empty())
        return;
    std::string line;
    for (std::size_t n = 0; n < replies_.size(); ++n)
        line += (n > 0 ? ";" : "") + replies_[n];
    replies_.clear();
    line += '\n';
    if (!socket_ || closed_)
        return;
    socket_->write(line.data(), static_cast<qint64>(line.size()));
    if (socket_->bytesToWrite() > MaxUnreadReplies)
        Close();  // it would make the panel hold its replies without end
}

} // namespace scpi
