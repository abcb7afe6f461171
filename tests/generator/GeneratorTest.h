#pragma once
// Base fixture for the generator module's tests: every test starts from the
// program's start state and leaves it behind for the next one.
#include <gtest/gtest.h>

#include <functional>

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start values for every variable, empty hooks, fresh register image, and
    // no transport: the loop tests record frames themselves.
    static void ResetToStartState();

private:
    std::function<void(int)> savedWait_;
    std::function<void()> savedProcessMessages_;
};
