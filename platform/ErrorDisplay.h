#pragma once
// The one place where an error that escapes a handler is shown to the user.
#include <QApplication>
#include <functional>
#include <string>

namespace platform {

// Shows an error text; the default opens a modal message box. Tests replace it.
extern std::function<void(const std::string&)> ShowError;

// Asks whether to close although something failed: true for "Close anyway",
// false for "Stay". The default opens a modal question box. Tests replace it.
extern std::function<bool(const std::string&)> AskCloseAnyway;

// Runs a handler and shows any error it raises, so no exception ever crosses
// the window system's event dispatch.
void RunGuarded(const std::function<void()>& handler);

// Application object whose event dispatch shows escaped errors as a last resort.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
