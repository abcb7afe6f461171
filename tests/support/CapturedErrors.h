#pragma once
// Error texts the window would have shown in a message box during a test.
#include <string>
#include <vector>

std::vector<std::string>& CapturedErrors();
