// The built program, run in a clean environment under the locales compiled for the tests.
#include "host_calendar.h"
#include "process.h"

#include <gtest/gtest.h>

using test_support::describe_status;
using test_support::host_era_and_year;
using test_support::host_strftime;
using test_support::locale_dir;
using test_support::output;
using test_support::run;
using test_support::run_options;
using test_support::run_result;

namespace {

// Starts the program for the tests below under exactly the variables a test names plus the search
// path for the compiled locales. The list comes in by value, so the caller's own copy stays
// without LOCPATH. It replaces whatever environment the options held; their arguments, input and
// output choice pass through untouched.
run_result run_probe(std::vector<std::string> environment, run_options options = {})
{
    environment.push_back("LOCPATH=" + locale_dir());
    options.environment = environment;
    return run(ERA_PROBE, options);
}

// The output expected when formatting succeeds. The return value counts bytes and includes the
// terminating zero, so 西暦00 in UTF-8 has 3 + 3 + 2 = 8 bytes and gives "ret: 9".
std::string success(const std::string& text)
{
    return "error: 0\nret: " + std::to_string(text.size() + 1) + "\n" + text + "\n";
}

TEST(Probe, ReportsWhatTheUsersCalendarSaysOf1100)
{
    // Code 87 is ERROR_INVALID_PARAMETER, the answer for a locale that has eras when none of them
    // holds the day. The text line is still printed, empty, hence the second newline at the end.
    const std::string outside = "error: 87\nret: 0\n\n";
    // The first three rows spell out their output, so a mistake shared by the program and the host
    // helpers would still show. Rows about precedence put xx_LATE.UTF-8 on the variable that
    // should win: its failure cannot be confused with the answer of the C locale or of a Japanese
    // one.
    struct {
        std::vector<std::string> environment;
        std::string out;
    } cases[] = {
        {{"LC_ALL=ja_JP.UTF-8"}, "error: 0\nret: 9\n西暦00\n"},
        {{"LC_ALL=C"}, "error: 0\nret: 3\n00\n"},
        {{"LC_ALL=xx_LATE.UTF-8"}, outside},
        // What the host's own formatter gives as era and era year, in each locale's code set.
        {{"LC_ALL=ja_JP.EUC-JP"}, success(host_era_and_year("ja_JP.EUC-JP", test_support::probe_day))},
        {{"LC_ALL=zh_TW.UTF-8"}, success(host_era_and_year("zh_TW.UTF-8", test_support::probe_day))},
        {{"LC_ALL=th_TH.UTF-8"}, success(host_era_and_year("th_TH.UTF-8", test_support::probe_day))},
        // No era calendar: the Gregorian year, and no era name.
        {{"LC_ALL=en_US.UTF-8"}, success(host_strftime("en_US.UTF-8", "%y", test_support::probe_day))},
        {{"LC_ALL=xx_NOT_INSTALLED.UTF-8"}, "error: 0\nret: 3\n00\n"},
        {{}, "error: 0\nret: 3\n00\n"},
        // The setting is LC_ALL, else LC_TIME, else LANG, each only where it is not empty.
        {{"LC_TIME=ja_JP.UTF-8"}, success(host_era_and_year("ja_JP.UTF-8", test_support::probe_day))},
        {{"LANG=xx_LATE.UTF-8"}, outside},
        {{"LC_ALL=", "LC_TIME=", "LANG=xx_LATE.UTF-8"}, outside},
        {{"LC_ALL=", "LC_TIME=xx_LATE.UTF-8", "LANG=ja_JP.UTF-8"}, outside},
        {{"LC_ALL=C", "LC_TIME=xx_LATE.UTF-8"}, "error: 0\nret: 3\n00\n"},
        {{"LC_ALL=xx_LATE.UTF-8", "LC_TIME=C", "LANG=C"}, outside},
        // A name given twice counts with its first value, empty or not.
        {{"LC_ALL=xx_LATE.UTF-8", "LC_ALL=ja_JP.UTF-8"}, outside},
        {{"LC_ALL=", "LC_ALL=ja_JP.UTF-8", "LANG=xx_LATE.UTF-8"}, outside},
        {{"LANG=xx_LATE.UTF-8", "LC_TIME=", "LC_TIME=ja_JP.UTF-8"}, outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.environment));
        run_result result = run_probe(c.environment);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(describe_status(result.status), "exited with 0");
    }
}

// Compares with a plain run instead of a fixed text, so the one thing tested is that the extra
// input changes nothing. The arguments and the input carry another date, a picture and a locale
// name, which would alter the answer if they were read.
TEST(Probe, ReadsNoArgumentsInputOrOtherSettings)
{
    const std::vector<std::string> setting{"LC_ALL=ja_JP.UTF-8"};
    const std::string expected = run_probe(setting).out;
    std::vector<std::string> unrelated = setting;
    // The LC_ variables added here name locales with era calendars of their own, so taking the
    // calendar from one of them would change the output. LC_ALL stays in the list and outranks
    // them.
    unrelated.insert(unrelated.end(),
                     {"TZ=Asia/Tokyo", "LC_MESSAGES=th_TH.UTF-8", "LC_NUMERIC=th_TH.UTF-8", "LC_CTYPE=zh_TW.UTF-8",
                      "LANGUAGE=th", "HOME=/nonexistent", "POSIXLY_CORRECT=1", "TERM=dumb"});
    struct {
        const char* what;
        std::vector<std::string> environment;
        run_options options;
    } cases[] = {
        {"arguments", setting, {.args = {"--help", "-d", "2020-01-01", "ggyy"}}},
        {"standard input", setting, {.input = "2020-01-01\nxx_LATE.UTF-8\n"}},
        {"unrelated variables", unrelated, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_result result = run_probe(c.environment, c.options);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(describe_status(result.status), "exited with 0");
    }
}

// Covers three unusable outputs, each with an answer that succeeds and one that fails. What was
// printed is not compared; the exit status and an empty standard error are what a caller could
// still observe.
TEST(Probe, ExitsWithZeroWhenItsOutputCannotBeWritten)
{
    for (output out : {output::closed, output::full, output::broken}) {
        for (const char* setting : {"LC_ALL=ja_JP.UTF-8", "LC_ALL=xx_LATE.UTF-8"}) {
            SCOPED_TRACE(std::string(setting) + " output " + std::to_string(static_cast<int>(out)));
            run_result result = run_probe({setting}, {.out = out});
            EXPECT_EQ(describe_status(result.status), "exited with 0");
            EXPECT_EQ(result.err, "");
        }
    }
}

}  // namespace
