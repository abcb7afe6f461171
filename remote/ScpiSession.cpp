#include "remote/ScpiSession.h"

#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "remote/ScpiServer.h"

namespace scpi {

namespace {

// The standard event status register's bits.
constexpr std::uint8_t EsrOperationComplete = 1u << 0;
constexpr std::uint8_t EsrQueryError = 1u << 2;
constexpr std::uint8_t EsrDeviceError = 1u << 3;
constexpr std::uint8_t EsrExecutionError = 1u << 4;
constexpr std::uint8_t EsrCommandError = 1u << 5;

// The status byte's bits.
constexpr std::uint8_t StbErrorQueue = 1u << 2;
constexpr std::uint8_t StbQuestionable = 1u << 3;
constexpr std::uint8_t StbMessageAvailable = 1u << 4;
constexpr std::uint8_t StbEventStatus = 1u << 5;
constexpr std::uint8_t StbRequestService = 1u << 6;
constexpr std::uint8_t StbOperation = 1u << 7;

// The event status bit that an error sets, by the class of its code.
std::uint8_t EsrBitOf(int code)
{
    if (code <= -100 && code > -200)
        return EsrCommandError;
    if (code <= -200 && code > -300)
        return EsrExecutionError;
    if (code <= -300 && code > -400)
        return EsrDeviceError;
    if (code <= -400 && code > -500)
        return EsrQueryError;
    return 0;
}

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

// Hands a reply to the kernel at once, as far as it takes it; returns the
// bytes taken. Qt's buffered write would switch its write notifier on and off
// for it, waking the server's loop twice for every reply.
std::size_t SendNow(qintptr descriptor, const std::string& bytes)
{
    const ssize_t sent = ::send(static_cast<int>(descriptor), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent > 0 ? static_cast<std::size_t>(sent) : 0; // on an error Qt's own write finds it
}

// The header without its last node: where the next header of the line is looked up first.
std::string PathOf(const std::string& header)
{
    const std::size_t colon = header.rfind(':');
    return colon == std::string::npos ? std::string() : header.substr(0, colon);
}

std::string Text(std::uint64_t number)
{
    return std::to_string(number);
}

// On the window's thread: the clients whose commands are running now, innermost last.
std::vector<std::shared_ptr<TMailbox>>& RunningClients()
{
    static std::vector<std::shared_ptr<TMailbox>> clients;
    return clients;
}

} // namespace

void TMailbox::Send(std::function<void(TSession&)> call)
{
    const std::lock_guard guard(lock_);
    if (TSession* session = session_)
        QMetaObject::invokeMethod(
            session, [session, call = std::move(call)] { call(*session); }, Qt::QueuedConnection);
}

void TMailbox::Close()
{
    const std::lock_guard guard(lock_);
    session_ = nullptr;
}

void TMailbox::ReportError(int code, const std::string& detail)
{
    Send([code, detail](TSession& session) { session.ReportError(code, detail); });
}

std::shared_ptr<TMailbox> TMailbox::Running()
{
    return RunningClients().empty() ? nullptr : RunningClients().back();
}

TMailbox::TRunning::TRunning(std::shared_ptr<TMailbox> mailbox)
{
    RunningClients().push_back(std::move(mailbox));
}

TMailbox::TRunning::~TRunning()
{
    RunningClients().pop_back();
}

std::uint16_t TStatusRegister::Events(const TConditionBits& bits) const
{
    std::uint16_t events = 0;
    for (unsigned bit = 0; bit < Seen.size(); ++bit)
        if (bits.Rises[bit] > Seen[bit])
            events |= static_cast<std::uint16_t>(1u << bit);
    return events;
}

TSession::TSession(QTcpSocket* socket, const TCommandTable& table, const TStateBoard& board, QObject* parent)
    : QObject(parent), socket_(socket), table_(table), board_(board), mailbox_(std::make_shared<TMailbox>(this))
{
    own_ = SessionCommands();
    // Events from before the client came are none of its business.
    const std::shared_ptr<const TPanelState> state = board_.Current();
    operation_.Seen = state->Operation.Rises;
    questionable_.Seen = state->Questionable.Rises;
    socket->setParent(this);
    // What the panel has not taken stays with the sender: both buffers are small.
    socket->setReadBufferSize(static_cast<qint64>(MaxBacklog));
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, static_cast<int>(MaxBacklog));
    connect(socket, &QTcpSocket::readyRead, this, &TSession::ReadLines);
    connect(socket, &QTcpSocket::disconnected, this, &TSession::Disconnected);
}

TSession::~TSession()
{
    mailbox_->Close();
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
    return waitingFor_ == 0 && (!steps_.empty() || !lines_.empty());
}

void TSession::ReadLines()
{
    const bool hadWork = HasWork();
    while (socket_ && backlog_ < MaxBacklog && socket_->bytesAvailable() > 0) {
        const QByteArray bytes = socket_->read(std::min(socket_->bytesAvailable(), static_cast<qint64>(MaxBacklog)));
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
    path_.clear(); // every message starts at the root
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
    while (waitingFor_ == 0 && !steps_.empty()) {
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
    try {
        const TCommand* command = Resolve(step.Command);
        const bool own = command >= own_.data() && command < own_.data() + own_.size();
        const bool query = step.Command.Query;
        if (!own && (query ? command->QueryOnWindow : static_cast<bool>(command->Set)))
            Post(*command, step.Command);
        else
            Run(*command, step.Command);
    } catch (const EScpiError& error) {
        PushError(error.Code(), error.Detail());
    }
}

void TSession::Settle()
{
    if (HasWork()) {
        emit WorkReady();
        return;
    }
    if (closed_ && waitingFor_ == 0 && outstanding_ == 0 && steps_.empty() && lines_.empty() && !finished_) {
        finished_ = true;
        emit Finished();
    }
}

const TCommand* TSession::Find(const std::string& header)
{
    if (const auto known = found_.find(header); known != found_.end())
        return known->second;
    const TCommand* command = FindCommand(own_, header);
    if (!command)
        command = FindCommand(table_.Commands, header);
    if (command) {
        if (found_.size() >= MaxFound)
            found_.clear(); // spellings without end (case, short and long forms) keep no memory
        found_.emplace(header, command);
    }
    return command;
}

// After ';' a header is looked up below the previous command's path first,
// then from the root; a leading ':' starts at the root, and common commands
// leave the path as it is.
const TCommand* TSession::Resolve(const TCommandText& text)
{
    const std::string& header = text.Header;
    const bool common = !header.empty() && header.front() == '*';
    std::vector<std::string> candidates;
    if (!common && !text.Rooted && !path_.empty())
        candidates.push_back(path_ + ":" + header);
    candidates.push_back(header);
    for (const std::string& candidate : candidates) {
        if (const TCommand* command = Find(candidate)) {
            if (!common)
                path_ = PathOf(candidate);
            return command;
        }
    }
    for (const std::string& candidate : candidates)
        if (FindCommand(own_, candidate, true) || FindCommand(table_.Commands, candidate, true))
            throw EScpiError(HeaderSuffixOutOfRange, Quoted(header));
    throw EScpiError(UndefinedHeader, Quoted(header + (text.Query ? "?" : "")));
}

TSession::TOutcome TSession::Execute(const std::function<void(TCall&)>& action, TCall& call, const TCommandText& text)
{
    TOutcome outcome;
    try {
        if (!action)
            throw EScpiError(UndefinedHeader, Quoted(text.Header + (text.Query ? "?" : "")));
        action(call);
        outcome.Reply = std::move(call.Reply);
        if (call.Error) {
            outcome.Error = call.Error->Code();
            outcome.Detail = call.Error->Detail();
        }
    } catch (const EScpiError& error) {
        // A range names the command it belongs to: "FREQ 0 ... 99999999 Hz".
        const bool range = error.Code() == DataOutOfRange && !error.Detail().empty();
        outcome.Error = error.Code();
        outcome.Detail = range ? text.Header + " " + error.Detail() : error.Detail();
    } catch (const std::exception& error) {
        outcome.Error = DeviceSpecificError;
        outcome.Detail = error.what();
    }
    outcome.Query = text.Query && !call.Deferred; // a deferred reply comes with its sync
    return outcome;
}

// A query that failed answers only when it made a reply all the same (*TST?).
void TSession::Take(const TOutcome& outcome)
{
    if (outcome.Error != NoError)
        PushError(outcome.Error, outcome.Detail);
    if (outcome.Query && (outcome.Error == NoError || !outcome.Reply.empty()))
        AddReply(outcome.Reply);
}

void TSession::Run(const TCommand& command, const TCommandText& text)
{
    const std::shared_ptr<const TPanelState> state = board_.Current();
    TCall call{text.Params, {}, {}, state.get(), false, std::nullopt};
    Take(Execute(text.Query ? command.Query : command.Set, call, text));
}

void TSession::Post(const TCommand& command, const TCommandText& text)
{
    const std::uint64_t id = ++lastPost_;
    waitingFor_ = id;
    ++outstanding_;
    table_.Post([table = &table_, command = &command, text, mailbox = mailbox_, id] {
        TCall call{text.Params, {}, {}, nullptr, false, std::nullopt};
        bool continued = false;
        // From the event loop: the action (a RUN) is running by then.
        call.Continue = [table, mailbox, id, &continued] {
            if (std::exchange(continued, true))
                return;
            table->Later([table, mailbox, id] {
                table->Publish();
                mailbox->Send([id](TSession& session) { session.Resume(id); });
            });
        };
        const TMailbox::TRunning running(mailbox);
        const TOutcome outcome = Execute(text.Query ? command->Query : command->Set, call, text);
        table->Publish();
        mailbox->Send([id, outcome](TSession& session) { session.Completed(id, outcome); });
    });
}

void TSession::PostSync(bool wait, std::function<void(TSession&)> done)
{
    const std::uint64_t id = ++lastPost_;
    if (wait)
        waitingFor_ = id;
    ++outstanding_;
    table_.Post([table = &table_, mailbox = mailbox_, id, done = std::move(done)] {
        table->Sync([table, mailbox, id, done] {
            table->Publish();
            mailbox->Send([id, done](TSession& session) {
                if (done)
                    done(session);
                session.Completed(id, {});
            });
        });
    });
}

void TSession::Completed(std::uint64_t id, const TOutcome& outcome)
{
    --outstanding_;
    Take(outcome);
    Resume(id);
}

void TSession::Resume(std::uint64_t id)
{
    if (waitingFor_ == id)
        waitingFor_ = 0;
    Settle();
}

std::vector<TCommand> TSession::SessionCommands()
{
    const auto byteRegister = [this](const char* pattern, std::uint8_t TSession::*field) {
        return TCommand{pattern,
                        [this, field](TCall& call) {
                            this->*field = static_cast<std::uint8_t>(IntegerParam(call.Param(), 0, 255));
                        },
                        [this, field](TCall& call) {
                            call.NoParams();
                            call.Reply = Text(this->*field);
                        }};
    };
    // STATus:<name>[:EVENt]?, :CONDition? and :ENABle[?].
    const auto statusRegister = [this](const std::string& name, TStatusRegister TSession::*reg,
                                       TConditionBits TPanelState::*bits) {
        return std::vector<TCommand>{
            {"STATus:" + name + ":[EVENt]",
             {},
             [this, reg, bits](TCall& call) {
                 call.NoParams();
                 const TConditionBits& condition = call.Panel().*bits;
                 call.Reply = Text((this->*reg).Events(condition));
                 (this->*reg).Seen = condition.Rises;
             }},
            {"STATus:" + name + ":CONDition",
             {},
             [bits](TCall& call) {
                 call.NoParams();
                 call.Reply = Text((call.Panel().*bits).Condition);
             }},
            {"STATus:" + name + ":ENABle",
             [this, reg](TCall& call) {
                 (this->*reg).Enable = static_cast<std::uint16_t>(IntegerParam(call.Param(), 0, 65535));
             },
             [this, reg](TCall& call) {
                 call.NoParams();
                 call.Reply = Text((this->*reg).Enable);
             }},
        };
    };
    std::vector<TCommand> commands = {
        {"*CLS",
         [this](TCall& call) {
             call.NoParams();
             errors_.clear();
             esr_ = 0;
             operation_.Seen = call.Panel().Operation.Rises;
             questionable_.Seen = call.Panel().Questionable.Rises;
         },
         {}},
        byteRegister("*ESE", &TSession::ese_),
        byteRegister("*SRE", &TSession::sre_),
        {"*ESR",
         {},
         [this](TCall& call) {
             call.NoParams();
             call.Reply = Text(std::exchange(esr_, 0));
         }},
        {"*STB",
         {},
         [this](TCall& call) {
             call.NoParams();
             call.Reply = Text(StatusByte());
         }},
        // Complete once the frames of every earlier command have left the port.
        {"*OPC",
         [this](TCall& call) {
             call.NoParams();
             PostSync(false, [](TSession& session) { session.esr_ |= EsrOperationComplete; });
         },
         [this](TCall& call) {
             call.NoParams();
             call.Deferred = true;
             PostSync(true, [](TSession& session) { session.AddReply("1"); });
         }},
        {"*WAI",
         [this](TCall& call) {
             call.NoParams();
             PostSync(true, {});
         },
         {}},
        {"SYSTem:ERRor:[NEXT]",
         {},
         [this](TCall& call) {
             call.NoParams();
             if (errors_.empty()) {
                 call.Reply = "0,\"No error\"";
             } else {
                 call.Reply = errors_.front().ReplyText();
                 errors_.pop_front();
             }
         }},
        {"SYSTem:ERRor:COUNt",
         {},
         [this](TCall& call) {
             call.NoParams();
             call.Reply = Text(errors_.size());
         }},
        {"STATus:PRESet",
         [this](TCall& call) {
             call.NoParams();
             operation_.Enable = 0;
             questionable_.Enable = 0;
         },
         {}},
    };
    for (auto rows : {statusRegister("OPERation", &TSession::operation_, &TPanelState::Operation),
                      statusRegister("QUEStionable", &TSession::questionable_, &TPanelState::Questionable)})
        commands.insert(commands.end(), rows.begin(), rows.end());
    return commands;
}

std::uint8_t TSession::StatusByte() const
{
    const std::shared_ptr<const TPanelState> state = board_.Current();
    std::uint8_t status = 0;
    if (!errors_.empty())
        status |= StbErrorQueue;
    if ((questionable_.Events(state->Questionable) & questionable_.Enable) != 0)
        status |= StbQuestionable;
    if (!replies_.empty())
        status |= StbMessageAvailable;
    if ((esr_ & ese_) != 0)
        status |= StbEventStatus;
    if ((operation_.Events(state->Operation) & operation_.Enable) != 0)
        status |= StbOperation;
    if ((status & sre_ & ~StbRequestService) != 0)
        status |= StbRequestService;
    return status;
}

void TSession::AddReply(std::string reply)
{
    replyBytes_ += reply.size() + 1;
    replies_.push_back(std::move(reply));
    if (replyBytes_ > MaxLineReplies)
        DropRestOfLine();
}

void TSession::PushError(int code, const std::string& detail)
{
    esr_ |= EsrBitOf(code);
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
    const std::size_t sent = socket_->bytesToWrite() == 0 ? SendNow(socket_->socketDescriptor(), line) : 0;
    if (sent < line.size()) {
        socket_->write(line.data() + sent, static_cast<qint64>(line.size() - sent));
        socket_->flush(); // the reply leaves now, not at a later turn of the loop
    }
}

} // namespace scpi
