// Calls late in a process's life, in a program of their own (late_calls.cpp): each must answer
// for the setting in force when it is made.
#include "host_calendar.h"
#include "process.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

TEST(LateCalls, AnswerForTheSettingInForceAtAnyMomentOfTheProcess)
{
    test_support::run_result result =
        test_support::run(LATE_CALLS, {.environment = {"LOCPATH=" + test_support::locale_dir(), "LC_ALL=ja_JP.UTF-8"}});
    EXPECT_EQ(test_support::describe_status(result.status), "exited with 0");
    EXPECT_EQ(result.err, "");

    const char* const moments[] = {
        "main",
        "thread",
        "thread's thread_local destructor",
        "thread's key destructor",
        "main's thread_local destructor",
        "atexit handler",
        "static destructor",
    };
    std::istringstream lines(result.out);
    std::string line;
    for (const char* moment : moments) {
        SCOPED_TRACE(moment);
        ASSERT_TRUE(std::getline(lines, line)) << "no line; all it printed:\n" << result.out;
        const std::vector<std::string> f = test_support::fields_of(line, 3);
        ASSERT_EQ(f.size(), 3u) << line;
        EXPECT_EQ(f[0], moment);
        EXPECT_EQ(f[2], test_support::probe_answer(f[1])) << "under " << f[1];
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

}  // namespace
