/* probe_script STEP...: makes the probe's request at each "call" step and prints the three lines
 * era-probe prints for it, with the steps between changing the process around it:
 *   NAME=VALUE     sets an environment variable       -NAME        unsets it
 *   own:NAME=VALUE puts NAME=VALUE into the environment from the program's own buffer, the same
 *                  at each such step: a later one rewrites the entry in place
 *   fds-used-up    opens files until none more opens  fds-freed    closes them again
 *   errno-enomem   leaves errno at ENOMEM, as an earlier, handled failure would
 *   guard-next-mapping   fills every gap between the process's mappings and maps an unreadable
 *                  page below the lowest, so that the next file mapped (the locale's LC_TIME)
 *                  lies right before it
 *   guard-held     prints whether the mapping right before that page is an LC_TIME file
 * Built twice: against the stand-in, whose GetDateFormatA answers, and as the yardstick, a C
 * program that does the same job with setlocale(LC_TIME, "") and strftime, carrying on in the C
 * locale where the setting names none that is installed. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#ifdef YARDSTICK
#include <locale.h>
#include <time.h>

#include "era_rules.h"
#endif

#include "probe_request.h"

#ifdef YARDSTICK
static DWORD last_error;

static int probe(char* text)
{
    if (!setlocale(LC_TIME, ""))
        setlocale(LC_TIME, "C");
    struct tm date;
    memset(&date, 0, sizeof date);
    date.tm_year = PROBE_YEAR - 1900;
    date.tm_mday = 1;
    locale_t current = duplocale(LC_GLOBAL_LOCALE);
    if (!current) {
        last_error = ERROR_NOT_ENOUGH_MEMORY;
        text[0] = '\0';
        return 0;
    }
    int ret;
    char year[64];
    if (!era_count(current)) { /* the Gregorian year */
        ret = (int)strftime(text, 64, "%y", &date) + 1;
    } else if (!era_holds(current, &date)) {
        last_error = ERROR_INVALID_PARAMETER;
        text[0] = '\0';
        ret = 0;
    } else {
        size_t size = strftime(text, 64, "%EC", &date);
        strftime(year, sizeof year, "%Ey", &date);
        era_year_text(strtol(year, NULL, 10), 2, text + size, 64 - size);
        ret = (int)strlen(text) + 1;
    }
    freelocale(current);
    return ret;
}
#else
static int probe(char* text)
{
    return probe_call(text);
}
#define last_error GetLastError()
#endif

static char* guard_page;

/* Each gap between two of the process's mappings above the largest gap (the area where mmap
 * places mappings, below the stack), filled with unreadable memory, so that the kernel places the
 * next mapping below the lowest of them; then one unreadable page right below that. */
static void guard_next_mapping(void)
{
    FILE* maps = fopen("/proc/self/maps", "r");
    unsigned long starts[1024], ends[1024];
    int count = 0;
    char line[512];
    while (maps && count < 1024 && fgets(line, sizeof line, maps) &&
           sscanf(line, "%lx-%lx", &starts[count], &ends[count]) == 2 && !strstr(line, "[stack]"))
        ++count;
    if (maps)
        fclose(maps);
    int widest = 0;
    for (int i = 1; i < count; ++i) {
        if (starts[i] - ends[i - 1] > starts[widest + 1] - ends[widest])
            widest = i - 1;
    }
    for (int i = widest + 2; i < count; ++i) {
        if (starts[i] > ends[i - 1])
            mmap((void*)ends[i - 1], starts[i] - ends[i - 1], PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    }
    guard_page = mmap(NULL, (size_t)sysconf(_SC_PAGESIZE), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

/* Prints "guarded" where the mapping right before the guard page is an LC_TIME file, else what
 * is there. */
static void guard_held(void)
{
    FILE* maps = fopen("/proc/self/maps", "r");
    unsigned long start, end;
    char line[512], before[512] = "nothing";
    while (maps && fgets(line, sizeof line, maps) && sscanf(line, "%lx-%lx", &start, &end) == 2) {
        if (end == (unsigned long)guard_page)
            snprintf(before, sizeof before, "%s", line);
    }
    if (maps)
        fclose(maps);
    if (strstr(before, "/LC_TIME\n"))
        printf("guarded\n");
    else
        printf("not guarded: before the page, %s\n", before);
    fflush(stdout);
}

static void call(void)
{
    char text[64];
    memset(text, 0, sizeof text);
    int ret = probe(text);
    DWORD error = last_error;
    printf("error: %d\nret: %d\n%.*s\n", (int)error, ret, (int)sizeof text, text);
    fflush(stdout);
}

int main(int argc, char** argv)
{
    int first_spare = -1, last_spare = -1;
    for (int i = 1; i < argc; ++i) {
        const char* step = argv[i];
        char* equals = strchr(step, '=');
        if (strcmp(step, "call") == 0) {
            call();
        } else if (strcmp(step, "fds-used-up") == 0) {
            int fd;
            while ((fd = open("/dev/null", O_RDONLY)) >= 0) {
                if (first_spare < 0)
                    first_spare = fd;
                last_spare = fd;
            }
        } else if (strcmp(step, "fds-freed") == 0) {
            for (int fd = first_spare; fd >= 0 && fd <= last_spare; ++fd)
                close(fd);
            first_spare = last_spare = -1;
        } else if (strcmp(step, "errno-enomem") == 0) {
            errno = ENOMEM;
        } else if (strcmp(step, "guard-next-mapping") == 0) {
            guard_next_mapping();
        } else if (strcmp(step, "guard-held") == 0) {
            guard_held();
        } else if (strncmp(step, "own:", 4) == 0) {
            static char own[4096];
            snprintf(own, sizeof own, "%s", step + 4);
            if (putenv(own) != 0)
                return 2;
        } else if (step[0] == '-') {
            unsetenv(step + 1);
        } else if (equals) {
            *equals = '\0';
            setenv(step, equals + 1, 1);
        } else {
            fprintf(stderr, "probe_script: unknown step %s\n", step);
            return 2;
        }
    }
    return 0;
}
