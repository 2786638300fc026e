// The thread's last-error code: each thread has its own, starting at 0. Only a failing call and
// SetLastError change it; a successful call leaves it as it was.
#include "service.h"

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}

extern "C" DWORD WINAPI GetLastError(void)
{
    return last_error;
}

extern "C" void WINAPI SetLastError(DWORD dwErrCode)
{
    last_error = dwErrCode;
}

int locale_service::fail(DWORD code)
{
    last_error = code;
    return 0;
}
