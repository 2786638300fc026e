// The program against a scripted fake of the platform: what it passes, and how it prints
// whatever comes back.
#include "process.h"

#include <windows.h>

#include <cstring>
#include <gtest/gtest.h>

using test_support::describe_status;
using test_support::run;
using test_support::run_result;

namespace {

// Writes two lowercase digits per byte with no separator, the form in which the fake logs memory
// and reads SCRIPTED_WRITE. The cast to unsigned char matters: where char is signed, a byte such
// as 0xE8 would widen to ffffffe8 and be cut to "ff".
std::string hex(const void* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<const unsigned char*>(data)[i]);
        text += pair;
    }
    return text;
}

// Numbers travel as strings, so a test can script values an int cannot hold, such as 4294967295.
// The bytes to write travel as hex because an environment value ends at its first zero byte.
run_result run_scripted(const std::string& ret, const std::string& error, const std::string& write)
{
    return run(ERA_PROBE_SCRIPTED, {.environment = {"SCRIPTED_RET=" + ret, "SCRIPTED_ERROR=" + error,
                                                    "SCRIPTED_WRITE=" + hex(write.data(), write.size())}});
}

// The fake logs its calls on standard error, so comparing the whole log fixes the arguments, the
// number of calls and their order. Another platform call between the two, if logged, would break
// the match.
TEST(ScriptedPlatform, AsksForTheEraAndYearOf1100AndTakesTheErrorRightAfter)
{
    run_result result = run_scripted("9", "0", "");

    SYSTEMTIME probe;
    // The log shows the whole structure as raw bytes, so the time and the day of the week must be
    // zero here, as they must be in what the program passes.
    std::memset(&probe, 0, sizeof probe);
    probe.wYear = 1100;
    probe.wMonth = 1;
    probe.wDay = 1;
    // The program must hand over a zeroed buffer. The fake fills the stack with 0xA5 before the
    // program's entry routine runs, so a buffer left uninitialised would show in the log.
    char cleared[64] = {};
    // The length 5 takes in the picture's terminating zero, which the fake logs too.
    std::string expected = "GetDateFormatA locale=0x400 flags=0x4 date=" + hex(&probe, sizeof probe) +
                           " picture=" + hex("ggyy", 5) + " capacity=64 buffer=" + hex(cleared, sizeof cleared) +
                           "\nGetLastError\n";
    EXPECT_EQ(result.err, expected);
    EXPECT_EQ(describe_status(result.status), "exited with 0");
}

TEST(ScriptedPlatform, PrintsWhatCameBackExactly)
{
    // Exactly the buffer's capacity with no terminating zero: printing has to stop at 64 bytes by
    // itself.
    const std::string filled(64, 'A');
    // Strings with zeros inside are built with an explicit length, since a plain literal would end
    // at the first one. Error codes print as signed 32-bit numbers: 2147483648 becomes -2147483648
    // and 4294967295 becomes -1. Standard error is not compared here because it holds the fake's
    // log.
    struct {
        const char* what;
        std::string ret, error, write, out;
    } cases[] = {
        {"success", "9", "0", std::string("西暦00", 9), "error: 0\nret: 9\n西暦00\n"},
        {"successful empty result", "1", "0", std::string(1, '\0'), "error: 0\nret: 1\n\n"},
        {"failure that wrote nothing", "0", "87", "", "error: 87\nret: 0\n\n"},
        {"failure that filled the buffer with no zero", "0", "122", filled, "error: 122\nret: 0\n" + filled + "\n"},
        {"text stops at its first zero", "3", "0", std::string("ab\0cd", 5), "error: 0\nret: 3\nab\n"},
        {"largest positive code", "0", "2147483647", "", "error: 2147483647\nret: 0\n\n"},
        {"codes from 2^31 print negative", "0", "2147483648", "", "error: -2147483648\nret: 0\n\n"},
        {"all bits set", "0", "4294967295", "", "error: -1\nret: 0\n\n"},
        {"negative return value", "-5", "0", "", "error: 0\nret: -5\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_result result = run_scripted(c.ret, c.error, c.write);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(describe_status(result.status), "exited with 0");
    }
}

}  // namespace
