/* The probe's request, as era-probe makes it: the era name and two-digit year of 1 January 1100
 * under the alternative calendar. For the test programs in C and C++ that make it too. */
#ifndef TEST_SUPPORT_PROBE_REQUEST_H
#define TEST_SUPPORT_PROBE_REQUEST_H

#include <windows.h>

#include <string.h>

#define PROBE_YEAR 1100
#define PROBE_PICTURE "ggyy"

static inline SYSTEMTIME probe_date(void)
{
    SYSTEMTIME date;
    memset(&date, 0, sizeof date);
    date.wYear = PROBE_YEAR;
    date.wMonth = 1;
    date.wDay = 1;
    return date;
}

/* The probe's call, into TEXT of 64 bytes. */
static inline int probe_call(char* text)
{
    SYSTEMTIME date = probe_date();
    return GetDateFormatA(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &date, PROBE_PICTURE, text, 64);
}

#endif
