/*
 * Shows errors and close questions in modal boxes, and turns any exception from a handler into a
 * shown message; the application object routes every event dispatch through that guard. ShowError
 * and AskCloseAnyway are replaceable function objects that RunGuarded and other callers share.
 */
#include "platform/ErrorDisplay.h"

#include <QMessageBox>
#include <QPushButton>
#include <exception>

#include "platform/ProfileFile.h"

namespace platform {

std::function<void(const std::string&)> ShowError = [](const std::string& text) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                          QString::fromStdString(text));
};

std::function<bool(const std::string&)> AskCloseAnyway = [](const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* closeAnyway = box.addButton(QStringLiteral("Close anyway"), QMessageBox::DestructiveRole);
    // Stay is the default button, so Enter keeps the window open; ending the box any way other
    // than clicking Close anyway returns false.
    box.setDefaultButton(box.addButton(QStringLiteral("Stay"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == closeAnyway;
};

void RunGuarded(const std::function<void()>& handler)
{
    try {
        // EProfileWriteError is caught before std::exception because it derives from
        // std::runtime_error, and the general clause would drop its reason.
        handler();
    } catch (const EProfileWriteError& error) {
        // The file's name alone does not tell what to change.
        ShowError(error.Reason().empty() ? error.what() : std::string(error.what()) + ": " + error.Reason());
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("Unknown error");
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // When the dispatch throws, handled keeps false, so the failed event reports as unhandled.
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace platform
