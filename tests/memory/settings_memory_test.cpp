// Memory stays flat however many calls a process makes, under a setting the process first meets
// after many others, with LOCPATH set (glibc's newlocale loses a copy of it at every load).
#include "host_calendar.h"
#include "probe_request.h"

#include <cstdlib>
#include <malloc.h>
#include <string>

#include <gtest/gtest.h>

namespace {

std::size_t in_use()
{
    return mallinfo2().uordblks;
}

int call()
{
    char text[64];
    return probe_call(text);
}

TEST(SettingsMemory, StaysFlatOverAMillionCallsPastManySettings)
{
    setenv("LOCPATH", test_support::locale_dir().c_str(), 1);
    for (int setting = 1; setting <= 48; ++setting) {
        setenv("LC_ALL", ("ja_JP.UTF-8@setting" + std::to_string(setting)).c_str(), 1);
        ASSERT_GT(call(), 0) << setting;
    }
    // The last setting met: one more locale, and a name longer than any locale's, which means C.
    for (const std::string& last : {std::string("ja_JP.UTF-8@setting49"), "ja_JP.UTF-8@" + std::string(300, 'n')}) {
        SCOPED_TRACE(last.size());
        setenv("LC_ALL", last.c_str(), 1);
        for (int i = 0; i < 1000; ++i)
            call();
        const std::size_t before = in_use();
        for (int i = 0; i < 100; ++i)
            call();
        ASSERT_EQ(in_use(), before) << "bytes in use after a hundred calls under the last setting";
        for (int i = 0; i < 1'000'000; ++i)
            call();
        EXPECT_EQ(in_use(), before) << "bytes in use after a million calls under the last setting";
    }
}

}  // namespace
