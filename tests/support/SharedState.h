#pragma once
// The logic modules keep their state at namespace level; every test starts
// from the program's start state: register image at its start values, the
// transport installed, no port object, all window hooks empty, no errors seen.
void ResetSharedState();
