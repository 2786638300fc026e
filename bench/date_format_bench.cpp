// The cost of one call of the stand-in's GetDateFormatA against the host's strftime_l with a
// locale made once, both in ja_JP.UTF-8, for the probe's picture and a longer one. Prints the
// ratio stand-in / host of the median times for each.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const setting = "ja_JP.UTF-8";

SYSTEMTIME probe_date()
{
    SYSTEMTIME date{};
    date.wYear = 1100;
    date.wMonth = 1;
    date.wDay = 1;
    return date;
}

std::tm probe_tm()
{
    std::tm tm{};
    tm.tm_year = 1100 - 1900;
    tm.tm_mday = 1;
    tm.tm_wday = 1;  // a Monday
    return tm;
}

void stand_in(benchmark::State& state, DWORD flags, const char* picture)
{
    const SYSTEMTIME date = probe_date();
    char text[64];
    for (auto _ : state) {
        int ret = GetDateFormatA(LOCALE_USER_DEFAULT, flags, &date, picture, text, sizeof text);
        benchmark::DoNotOptimize(ret);
        benchmark::ClobberMemory();
        if (ret == 0)
            state.SkipWithError("GetDateFormatA failed");
    }
}

void host(benchmark::State& state, const char* format)
{
    locale_t names = newlocale(LC_TIME_MASK, setting, nullptr);
    if (!names) {
        state.SkipWithError("the test locale is not installed");
        return;
    }
    const std::tm tm = probe_tm();
    char text[64];
    for (auto _ : state) {
        std::size_t size = strftime_l(text, sizeof text, format, &tm, names);
        benchmark::DoNotOptimize(size);
        benchmark::ClobberMemory();
        if (size == 0)
            state.SkipWithError("strftime_l failed");
    }
    freelocale(names);
}

// Reports as the console does, keeping each benchmark's median time per call for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("LOCPATH", TEST_LOCALE_DIR, 0);
    setenv("LC_ALL", setting, 1);

    // The long picture is in the Gregorian calendar, as the host's %Y is.
    const struct {
        const char* name;
        DWORD flags;
        const char* picture;
        const char* format;
    } pairs[] = {
        {"probe", DATE_USE_ALT_CALENDAR, "ggyy", "%EC%Ey"},
        {"long", 0, "dddd, MMMM d, yyyy", "%A, %B %e, %Y"},
    };
    for (const auto& p : pairs) {
        for (auto* b : {benchmark::RegisterBenchmark((std::string(p.name) + "/GetDateFormatA").c_str(), stand_in,
                                                     p.flags, p.picture),
                        benchmark::RegisterBenchmark((std::string(p.name) + "/strftime_l").c_str(), host, p.format)})
            b->Repetitions(15)->MinTime(0.1)->ReportAggregatesOnly(true);
    }
    // Repetitions of the two sides of a pair run interleaved, so that both meet the same load.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto& p : pairs) {
        auto ours = reporter.medians.find(std::string(p.name) + "/GetDateFormatA");
        auto theirs = reporter.medians.find(std::string(p.name) + "/strftime_l");
        if (ours != reporter.medians.end() && theirs != reporter.medians.end() && theirs->second > 0)
            std::printf("%-6s \"%s\" / \"%s\": %.2f\n", p.name, p.picture, p.format, ours->second / theirs->second);
    }
    return 0;
}
