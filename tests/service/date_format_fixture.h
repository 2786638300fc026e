// Calls of GetDateFormatA under a chosen LC_TIME setting, with the locales compiled for the tests.
#pragma once

#include "host_calendar.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

// A last-error code no call sets, to show that a successful call leaves the code alone.
constexpr DWORD preset_error = 0xC0FFEE;

struct answer {
    int ret;
    DWORD error;
    std::string text;  // the bytes before the terminating zero, on success

    bool operator==(const answer&) const = default;
};

inline void PrintTo(const answer& a, std::ostream* os)
{
    *os << "{ret " << a.ret << ", error " << a.error << ", text " << testing::PrintToString(a.text) << "}";
}

inline SYSTEMTIME date_of(civil_date date)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(date.year);
    st.wMonth = static_cast<WORD>(date.month);
    st.wDay = static_cast<WORD>(date.day);
    return st;
}

inline answer success(const std::string& text)
{
    return {static_cast<int>(text.size()) + 1, preset_error, text};
}

inline answer failure(DWORD error)
{
    return {0, error, ""};
}

class DateFormat : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("LOCPATH", locale_dir().c_str(), 1);
        use_setting("C");
    }

    static void use_setting(const std::string& lc_all)
    {
        setenv("LC_ALL", lc_all.c_str(), 1);
        unsetenv("LC_TIME");
        unsetenv("LANG");
    }

    // Calls with a buffer roomy enough for any of the tests' pictures and checks that a success
    // wrote its zero where it says.
    static answer format(LCID locale, DWORD flags, const SYSTEMTIME* date, const char* picture)
    {
        char buffer[256];
        std::fill(std::begin(buffer), std::end(buffer), '\x5a');
        SetLastError(preset_error);
        int ret = GetDateFormatA(locale, flags, date, picture, buffer, sizeof buffer);
        DWORD error = GetLastError();
        if (ret <= 0)
            return {ret, error, ""};
        std::string text(buffer, static_cast<std::size_t>(ret - 1));
        EXPECT_EQ(buffer[ret - 1], '\0');
        EXPECT_EQ(text.find('\0'), std::string::npos);
        return {ret, error, text};
    }

    static answer format(DWORD flags, civil_date date, const char* picture)
    {
        SYSTEMTIME st = date_of(date);
        return format(LOCALE_USER_DEFAULT, flags, &st, picture);
    }
};

}  // namespace test_support
