// The first call when memory runs out: each allocation it makes fails in turn, and the program
// runs under limits of its address space. A call either answers as it would with memory to spare
// or fails with ERROR_NOT_ENOUGH_MEMORY; it never aborts, and never answers for a locale the
// setting does not name.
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

const std::string out_of_memory = "0|8|";

TEST(MemoryPressure, EachAllocationOfTheFirstCallMayFail)
{
    for (const std::string setting : {"ja_JP.UTF-8", "zh_TW.UTF-8", "xx_LATE.UTF-8"}) {
        SCOPED_TRACE(setting);
        const std::vector<std::string> environment{"LOCPATH=" + locale_dir(), "LC_ALL=" + setting};
        run_result counted = run(ALLOCATION_FAILURES, {.args = {"count"}, .environment = environment});
        std::istringstream lines(counted.out);
        long allocations = 0;
        std::string answer;
        lines >> allocations >> answer;
        ASSERT_EQ(answer, test_support::probe_answer(setting)) << counted.out << counted.err;
        ASSERT_GT(allocations, 0);

        int failed_for_memory = 0;
        for (long failing = 0; failing < allocations; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing) + " of " + std::to_string(allocations));
            run_result result =
                run(ALLOCATION_FAILURES, {.args = {"fail", std::to_string(failing)}, .environment = environment});
            EXPECT_EQ(describe_status(result.status), "exited with 0") << result.err;
            const std::string out = result.out.substr(0, result.out.find('\n'));
            EXPECT_TRUE(out == test_support::probe_answer(setting) || out == out_of_memory) << out;
            failed_for_memory += out == out_of_memory;
        }
        EXPECT_GT(failed_for_memory, 0) << "no failed allocation reached the caller";
    }
}

// Prints the program's output and exit status with the address space limited to `kib`.
run_result run_limited(const char* program, long kib)
{
    return run("/bin/sh", {.args = {"-c", "ulimit -v " + std::to_string(kib) + " && exec " + program},
                           .environment = {"LOCPATH=" + locale_dir(), "LC_ALL=ja_JP.UTF-8"}});
}

int lines_of(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The system's loader may fail to map the C library for a program a few pages larger than the
// reference, before any of its code runs; once it runs, it must print its three lines.
TEST(MemoryPressure, PrintsThreeLinesWhereverAMinimalCProgramDoes)
{
    const std::string answered =
        "error: 0\nret: 9\n" + test_support::host_era_and_year("ja_JP.UTF-8", {1100, 1, 1}) + "\n";
    const std::string out_of_memory_lines = "error: 8\nret: 0\n\n";
    constexpr long larger_image = 128;  // KiB of address space the loader may need beyond the reference's
    long reference_runs_from = 0;
    for (long kib = 1024; kib <= 8192; kib += 8) {
        if (lines_of(run_limited(REFERENCE_PROBE, kib).out) != 3)
            continue;
        if (!reference_runs_from)
            reference_runs_from = kib;
        SCOPED_TRACE("ulimit -v " + std::to_string(kib));
        run_result result = run_limited(ERA_PROBE, kib);
        if (describe_status(result.status) == "exited with 127" && result.out.empty() &&
            kib < reference_runs_from + larger_image)
            continue;  // the loader could not start it
        EXPECT_EQ(describe_status(result.status), "exited with 0") << result.err;
        EXPECT_TRUE(result.out == answered || result.out == out_of_memory_lines) << result.out << result.err;
    }
    EXPECT_GT(reference_runs_from, 0) << "the reference program ran under none of the limits";
}

}  // namespace
