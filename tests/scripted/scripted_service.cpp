// A scripted fake of the platform's date formatter and last-error state. It records each call on
// standard error, which the program never writes, and answers as its environment says:
//   SCRIPTED_RET    what GetDateFormatA returns
//   SCRIPTED_ERROR  what GetLastError returns
//   SCRIPTED_WRITE  bytes, in hex, that GetDateFormatA writes to the start of the buffer
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void record_hex(const char* label, const void* data, std::size_t size)
{
    std::fprintf(stderr, " %s=", label);
    for (std::size_t i = 0; i < size; ++i)
        std::fprintf(stderr, "%02x", static_cast<const unsigned char*>(data)[i]);
}

// Fills the stack that the program's entry routine is about to use.
[[gnu::noinline]] void dirty_stack()
{
    volatile unsigned char stack[64 * 1024];
    for (auto& byte : stack)
        byte = 0xA5;
}

const char* script(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

// Linked with --wrap=main: the runtime calls this in place of the program's entry routine, so that
// memory the routine never wrote does not read as zeros by chance.
extern "C" int __real_main(int argc, char** argv, char** envp);
extern "C" int __wrap_main(int argc, char** argv, char** envp)
{
    dirty_stack();
    int status = __real_main(argc, argv, envp);
    asm volatile("" ::: "memory");  // a call, not a jump: the routine's frame lies in what was filled
    return status;
}

extern "C" int WINAPI GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat,
                                     LPSTR lpDateStr, int cchDate)
{
    std::fprintf(stderr, "GetDateFormatA locale=%#x flags=%#x", static_cast<unsigned>(Locale),
                 static_cast<unsigned>(dwFlags));
    record_hex("date", lpDate, sizeof *lpDate);
    record_hex("picture", lpFormat, std::strlen(lpFormat) + 1);
    std::fprintf(stderr, " capacity=%d", cchDate);
    record_hex("buffer", lpDateStr, static_cast<std::size_t>(cchDate));
    std::fprintf(stderr, "\n");

    const char* hex = script("SCRIPTED_WRITE");
    for (int i = 0; hex[0] && hex[1] && i < cchDate; ++i, hex += 2) {
        char pair[3] = {hex[0], hex[1], 0};
        lpDateStr[i] = static_cast<char>(std::strtoul(pair, nullptr, 16));
    }
    return std::atoi(script("SCRIPTED_RET"));
}

extern "C" DWORD WINAPI GetLastError(void)
{
    std::fprintf(stderr, "GetLastError\n");
    return static_cast<DWORD>(std::strtoul(script("SCRIPTED_ERROR"), nullptr, 10));
}
