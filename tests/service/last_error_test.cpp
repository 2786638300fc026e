// The thread's last-error code.
#include <windows.h>

#include <gtest/gtest.h>
#include <thread>

namespace {

int failing_call()
{
    return GetDateFormatA(0x0411, 0, nullptr, "yyyy", nullptr, 0);
}

TEST(LastError, EachThreadHasItsOwnStartingAtZero)
{
    // Differs from both codes expected in the other thread, so a slot shared between threads would
    // fail a check.
    SetLastError(1234);
    // Neither starts at its expected value.
    DWORD in_other_thread_at_start = 1, in_other_thread_after_failure = 1;
    std::thread other([&] {
        in_other_thread_at_start = GetLastError();
        failing_call();
        in_other_thread_after_failure = GetLastError();
    });
    // The join makes the other thread's plain writes visible to the checks below.
    other.join();
    EXPECT_EQ(in_other_thread_at_start, ERROR_SUCCESS);
    EXPECT_EQ(in_other_thread_after_failure, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLastError(), 1234u);
}

}  // namespace
