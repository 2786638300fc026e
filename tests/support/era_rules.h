/* What the host's C library says of a locale's eras, as the tests' oracles read it: for the test
 * programs in C and C++ alike. */
#ifndef TEST_SUPPORT_ERA_RULES_H
#define TEST_SUPPORT_ERA_RULES_H

#include <locale.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How many era records the locale claims, as era_calendar.cpp reads the count: not 0 where the
 * locale has an era calendar. */
uint32_t era_count(locale_t locale);

/* Whether an era of the locale holds the date, as glibc's strftime decides it: where none does,
 * its %EC falls back to the century. */
int era_holds(locale_t locale, const struct tm* date);

/* The era year `year` as the stand-in writes it, into `out`: its digits, two at least, only the
 * last `keep` of them where `keep` is above 0, after a minus sign where it is negative (glibc's
 * %Ey writes -4 as "-4"). */
void era_year_text(long year, int keep, char* out, size_t room);

#ifdef __cplusplus
}
#endif

#endif
