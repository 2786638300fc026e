// era-probe: asks the platform's date formatter for the era name and two-digit year of 1 January
// 1100 under the user's alternative calendar, and prints exactly what came back.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main()
{
    SYSTEMTIME date;
    std::memset(&date, 0, sizeof date);
    date.wYear = 1100;
    date.wMonth = 1;
    date.wDay = 1;

    // Cleared, so that a failed call that wrote nothing prints an empty line.
    char text[64];
    std::memset(text, 0, sizeof text);

    int ret = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &date, "ggyy", text, 64);
    DWORD error = GetLastError();

    std::printf("error: %d\n", static_cast<int>(static_cast<std::int32_t>(error)));
    std::printf("ret: %d\n", ret);
    // A failed call may leave the buffer without a zero: never read past it.
    std::printf("%.*s\n", static_cast<int>(sizeof text), text);
    return 0;
}
