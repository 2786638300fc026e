// The first call when memory runs out: each allocation it makes fails in turn, and programs run
// under limits of their address space and data. A call answers as it would with memory to spare;
// or fails with ERROR_NOT_ENOUGH_MEMORY where an allocation is known to have failed, its own or
// one inside newlocale, which then says ENOMEM; or answers in the C locale where newlocale said
// the locale is not there, as it does for every program of the host. Nothing it made is left
// behind when it fails, and it never aborts.
#include "host_calendar.h"
#include "process.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using test_support::describe_status;
using test_support::locale_dir;
using test_support::run;
using test_support::run_result;

const std::string c_answer = "3|0|00";
// A failure for want of memory: ERROR_NOT_ENOUGH_MEMORY, no text.
const std::string no_memory = "0|8|";
const std::string missing = "xx_NOT_INSTALLED.UTF-8";

// The answer with memory to spare.
std::string answer_for(const std::string& setting)
{
    return setting == missing ? c_answer : test_support::probe_answer(setting);
}

// What allocation_failures printed: the answer, what newlocale said, the locale objects left and
// the blocks of the stand-in's own left.
struct report {
    std::string answer, newlocale;
    long live = -1;
    long kept = -1;
};

report read_report(const std::string& line)
{
    const std::vector<std::string> f = test_support::fields_of(line, 6);
    if (f.size() < 6)
        return {};
    return {f[0] + "|" + f[1] + "|" + f[2], f[3], std::stol(f[4]), std::stol(f[5])};
}

// The answer under a failure that the report shows, given the answer with memory to spare.
void expect_sound(const report& r, const std::string& answer)
{
    if (r.answer == no_memory) {
        EXPECT_TRUE(r.newlocale == "ENOMEM" || r.newlocale == "own") << "8, but newlocale said " << r.newlocale;
        EXPECT_EQ(r.live, 0) << "a failed call kept a locale";
        EXPECT_EQ(r.kept, 0) << "a failed call kept memory of its own";
    } else if (r.answer == c_answer && answer != c_answer) {
        EXPECT_TRUE(r.newlocale != "ok" && r.newlocale != "ENOMEM" && r.newlocale != "own")
            << "the C locale, but newlocale said " << r.newlocale;
    } else {
        EXPECT_EQ(r.answer, answer) << "newlocale said " << r.newlocale;
    }
    EXPECT_LE(r.live, 1);
}

TEST(MemoryPressure, EachAllocationOfTheFirstCallMayFail)
{
    for (const std::string& setting : {std::string("ja_JP.UTF-8"), std::string("zh_TW.UTF-8"),
                                       std::string("xx_LATE.UTF-8"), std::string("xx_ODD.UTF-8"), missing}) {
        SCOPED_TRACE(setting);
        const std::string answer = answer_for(setting);
        const std::vector<std::string> environment{"LOCPATH=" + locale_dir(), "LC_ALL=" + setting};
        run_result counted = run(ALLOCATION_FAILURES, {.args = {"count"}, .environment = environment});
        std::istringstream lines(counted.out);
        long allocations = 0;
        std::string line;
        lines >> allocations >> line;
        ASSERT_EQ(read_report(line).answer, answer) << counted.out << counted.err;
        if (setting == missing) {
            EXPECT_EQ(read_report(line).live, 0) << "the C locale's answer made a locale object";
        }
        ASSERT_GT(allocations, 0);

        int failed_for_memory = 0;
        for (long failing = 0; failing < allocations; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing) + " of " + std::to_string(allocations));
            run_result result =
                run(ALLOCATION_FAILURES, {.args = {"fail", std::to_string(failing)}, .environment = environment});
            EXPECT_EQ(describe_status(result.status), "exited with 0") << result.err;
            const report r = read_report(result.out.substr(0, result.out.find('\n')));
            expect_sound(r, answer);
            failed_for_memory += r.answer == no_memory;
        }
        EXPECT_GT(failed_for_memory, 0) << "no failed allocation reached the caller";
    }
}

// Runs `program`, with `arg` where given, under `ulimit -FLAG kib`. The program's path and its
// argument reach the shell as its own arguments, never as part of its script.
run_result run_limited(const char* flag, long kib, const std::string& setting, const std::string& program,
                       const std::string& arg = "")
{
    std::vector<std::string> args{"-c", std::string("ulimit -") + flag + " " + std::to_string(kib) + " && exec \"$@\"",
                                  "sh", program};
    if (!arg.empty())
        args.push_back(arg);
    return run("/bin/sh", {.args = args, .environment = {"LOCPATH=" + locale_dir(), "LC_ALL=" + setting}});
}

int lines_of(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Under limits of the address space (-v) and of the data (-d) wherever a minimal C program runs:
// era-probe prints its three lines, and the call answers soundly for an installed locale and for
// one that is not there.
TEST(MemoryPressure, AnswersSoundlyWhereverAMinimalCProgramRuns)
{
    const std::string installed = "ja_JP.UTF-8";
    const std::string answers[] = {answer_for(installed), answer_for(missing)};
    constexpr long larger_image = 128;  // KiB the loader may need beyond the reference's
    for (const char* flag : {"v", "d"}) {
        long reference_runs_from = 0;
        int missing_checked = 0;
        for (long kib = flag[0] == 'v' ? 1024 : 8; kib <= (flag[0] == 'v' ? 8192 : 1024); kib += 8) {
            if (lines_of(run_limited(flag, kib, installed, REFERENCE_PROBE).out) != 3)
                continue;
            if (!reference_runs_from)
                reference_runs_from = kib;
            SCOPED_TRACE(std::string("ulimit -") + flag + " " + std::to_string(kib));
            // Where the limit leaves no room for a program's image beside the C library, the loader
            // gives up (127) or the kernel ends it (SIGSEGV) before any of its code runs.
            const bool near_the_floor = kib < reference_runs_from + larger_image;
            const auto never_started = [&](const run_result& r) {
                const std::string status = describe_status(r.status);
                return near_the_floor && r.out.empty() &&
                       (status == "exited with 127" || status == "killed by signal 11");
            };
            run_result probe = run_limited(flag, kib, installed, ERA_PROBE);
            if (!never_started(probe)) {
                EXPECT_EQ(describe_status(probe.status), "exited with 0") << probe.err;
                EXPECT_EQ(lines_of(probe.out), 3) << probe.out;
            }
            const std::string settings[] = {installed, missing};
            for (int i = 0; i < 2; ++i) {
                run_result result = run_limited(flag, kib, settings[i], ALLOCATION_FAILURES, "report");
                if (never_started(result))
                    continue;
                SCOPED_TRACE(settings[i]);
                EXPECT_EQ(describe_status(result.status), "exited with 0") << result.err;
                const report r = read_report(result.out.substr(0, result.out.find('\n')));
                expect_sound(r, answers[i]);
                // Where the installed locale still loads, the missing one is the C locale's.
                if (i == 1 && r.answer != no_memory) {
                    EXPECT_EQ(r.answer, c_answer);
                    ++missing_checked;
                }
            }
        }
        EXPECT_GT(reference_runs_from, 0) << "the reference program ran under none of the -" << flag << " limits";
        EXPECT_GT(missing_checked, 0) << "no missing locale was looked up under the -" << flag << " limits";
    }
}

}  // namespace
