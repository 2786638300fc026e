// The user's setting as the stand-in reads it from the environment, against the C library's reading
// of the same environment through getenv: the named layouts, then layouts drawn at random from
// entries that set the four variables, leave them empty, give them twice, or only begin as they do.
#include "service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const entries[] = {
    "LC_ALL=",
    "LC_ALL=ja_JP.UTF-8",
    "LC_ALL=zh_TW.UTF-8",
    "LC_TIME=",
    "LC_TIME=zh_TW.UTF-8",
    "LC_TIME=th_TH",
    "LANG=",
    "LANG=ja_JP.UTF-8",
    "LANG=C",
    "LOCPATH=",
    "LOCPATH=/first",
    "LOCPATH=/second",
    "LC_CTYPE=C",
    "LC_ALLX=1",
    "LC_TIMEX=1",
    "LANGUAGE=fr",
    "LOCPATHS=/x",
    "LC_ALL",
    "LOCPATH",
    "LC=1",
    "L=1",
    "X=1",
    "PATH=/bin",
};

struct reading {
    std::string name, locpath;
    bool operator==(const reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const reading& r)
{
    return out << r.name << " under LOCPATH " << r.locpath;
}

// What the stand-in and getenv read with `layout` as the whole environment.
std::pair<reading, reading> read_both(const std::vector<std::string>& layout)
{
    std::vector<std::string> copies = layout;
    std::vector<char*> environment;
    for (std::string& entry : copies)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    char** const saved = environ;
    environ = environment.data();
    const locale_service::user_setting ours = locale_service::read_user_setting();
    reading host{"C", ""};
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            host.name = value;
            break;
        }
    }
    if (const char* value = std::getenv("LOCPATH"))
        host.locpath = value;
    const reading stand_in{ours.name, ours.locpath};
    environ = saved;
    return {stand_in, host};
}

TEST(UserSetting, IsReadAsTheCLibraryReadsTheEnvironment)
{
    std::vector<std::vector<std::string>> layouts = {
        {"LC_ALL=", "LANG=ja_JP.UTF-8", "LC_TIME=zh_TW.UTF-8", "LOCPATH=/first"},
        {"LOCPATH=/first", "LOCPATH=/second", "LC_ALL=ja_JP.UTF-8"},
        {"LC_CTYPE=C", "X=1", "LC_ALL=zh_TW.UTF-8", "LOCPATH=/first"},
        {"LANG=C", "LC_TIME=", "LC_ALL=", "LOCPATH=/first", "LC_TIME=th_TH"},
        {},
    };
    std::mt19937 random(1100);
    std::uniform_int_distribution<std::size_t> length(0, 8), entry(0, std::size(entries) - 1);
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::string>& layout = layouts.emplace_back();
        for (std::size_t n = length(random); n > 0; --n)
            layout.emplace_back(entries[entry(random)]);
    }
    for (const std::vector<std::string>& layout : layouts) {
        const auto [stand_in, host] = read_both(layout);
        if (stand_in != host) {
            std::string shown;
            for (const std::string& e : layout)
                shown += " " + e;
            ADD_FAILURE() << "environment" << shown << ": " << stand_in << ", where the C library reads " << host;
        }
    }
}

}  // namespace
