#pragma once
// Error texts the window would have shown in a message box during a test.
#include <string>
#include <vector>

std::vector<std::string>& CapturedErrors();
// Questions the window would have asked before closing (the answer is "close anyway").
std::vector<std::string>& CapturedQuestions();
