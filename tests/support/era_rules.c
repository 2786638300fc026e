#include "era_rules.h"

#include <langinfo.h>
#include <stdio.h>
#include <string.h>

uint32_t era_count(locale_t locale)
{
    /* glibc hands the count back as the union's pointer: its first four bytes are the word,
     * whatever the byte order. */
    const char* item = nl_langinfo_l(_NL_TIME_ERA_NUM_ENTRIES, locale);
    uint32_t count;
    memcpy(&count, &item, sizeof count);
    return count;
}

int era_holds(locale_t locale, const struct tm* date)
{
    char era[256], century[256];
    strftime_l(era, sizeof era, "%EC", date, locale);
    strftime_l(century, sizeof century, "%C", date, locale);
    return era_count(locale) != 0 && strcmp(era, century) != 0;
}

void era_year_text(long year, int keep, char* out, size_t room)
{
    char digits[32];
    snprintf(digits, sizeof digits, "%02lu", year < 0 ? 0ul - (unsigned long)year : (unsigned long)year);
    const size_t length = strlen(digits);
    const char* kept = keep > 0 && length > (size_t)keep ? digits + length - (size_t)keep : digits;
    snprintf(out, room, "%s%s", year < 0 ? "-" : "", kept);
}
