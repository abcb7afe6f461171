// Test main for every test program: GoogleTest on top of a real Qt application
// on the offscreen platform, with errors captured instead of shown in a box.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ErrorDisplay.h"
#include "tests/support/CapturedErrors.h"

std::vector<std::string>& CapturedErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

std::vector<std::string>& CapturedQuestions()
{
    static std::vector<std::string> questions;
    return questions;
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    platform::TApplication app(argc, argv);
    platform::ShowError = [](const std::string& text) { CapturedErrors().push_back(text); };
    // A close that cannot store the settings goes on unless a test answers otherwise.
    platform::AskCloseAnyway = [](const std::string& text) {
        CapturedQuestions().push_back(text);
        return true;
    };
    return RUN_ALL_TESTS();
}
