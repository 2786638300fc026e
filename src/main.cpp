// era-probe: asks the platform's date formatter for the era name and two-digit year of 1 January
// 1100 under the user's alternative calendar, and prints exactly what came back.
// The C runtime's own printf: its header comes before any of C++'s, which on MinGW would swap in
// a printf of their own, three times the size of the rest of the program.
#include <stdio.h>
#include <string.h>

#include <stdint.h>
#include <windows.h>

int main()
{
    SYSTEMTIME date;
    memset(&date, 0, sizeof date);
    date.wYear = 1100;
    date.wMonth = 1;
    date.wDay = 1;

    // Cleared, so that a failed call that wrote nothing prints an empty line.
    char text[64];
    memset(text, 0, sizeof text);

    int ret = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &date, "ggyy", text, sizeof text);
    DWORD error = GetLastError();

    printf("error: %d\n", static_cast<int>(static_cast<int32_t>(error)));
    printf("ret: %d\n", ret);
    // A failed call may leave the buffer without a zero: never read past it.
    printf("%.*s\n", static_cast<int>(sizeof text), text);
    return 0;
}
