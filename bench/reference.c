/* The least a POSIX program does for era-probe's answer: a locale from the environment's LC_TIME
   setting, strftime_l with the era name and era year of 1 January 1100, and the three lines. The
   era year is cut to its last two digits, as the picture "ggyy" asks. */
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

int main(void)
{
    struct tm date;
    memset(&date, 0, sizeof date);
    date.tm_year = 1100 - 1900;
    date.tm_mday = 1;
    date.tm_wday = 1; /* a Monday */

    locale_t names = newlocale(LC_TIME_MASK, "", (locale_t)0);
    if (!names)
        names = newlocale(LC_TIME_MASK, "C", (locale_t)0);
    char text[64];
    size_t size = strftime_l(text, sizeof text, "%EC%Ey", &date, names);

    size_t digits = size;
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9')
        --digits;
    if (size - digits > 2) {
        memmove(text + digits, text + size - 2, 2);
        size = digits + 2;
    }
    printf("error: %d\nret: %d\n%.*s\n", 0, (int)size + 1, (int)size, text);
    return 0;
}
