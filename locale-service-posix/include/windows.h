/* The platform's date formatter and thread error state, as a POSIX host provides them.
 * Only what a caller of GetDateFormatA needs is declared; sizes are fixed whatever the host's long is. */
#ifndef LOCALE_SERVICE_POSIX_WINDOWS_H
#define LOCALE_SERVICE_POSIX_WINDOWS_H

#include <stdint.h>

#define WINAPI

typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef DWORD LCID;
typedef const char* LPCSTR;
typedef char* LPSTR;

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

#ifdef __cplusplus
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is eight WORDs without padding");
#else
_Static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is eight WORDs without padding");
#endif

#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_INVARIANT 0x007Fu

#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u

#define DATE_SHORTDATE 0x01u
#define DATE_LONGDATE 0x02u
#define DATE_USE_ALT_CALENDAR 0x04u
#define DATE_YEARMONTH 0x08u
#define DATE_LTRREADING 0x10u
#define DATE_RTLREADING 0x20u
#define DATE_AUTOLAYOUT 0x40u
#define DATE_MONTHDAY 0x80u

#define ERROR_SUCCESS 0u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_FLAGS 1004u

#ifdef __cplusplus
extern "C" {
#endif

int WINAPI GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                          int cchDate);
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

#ifdef __cplusplus
}
#endif

#endif
