// Formats the probe's date at moments late in a process's life: in a thread and in its
// thread_local and pthread key destructors, in the main thread's thread_local destructor, in an
// atexit handler and in a static destructor. Each destructor's object is made before the first
// call of its thread, and each changes LC_ALL before it calls. Prints a line a call:
//   <moment>|<LC_ALL>|<ret>|<error>|<text>
#include "probe_request.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace {

void report(const char* moment)
{
    char text[64] = {};
    SetLastError(0);
    int ret = probe_call(text);
    DWORD error = GetLastError();
    std::printf("%s|%s|%d|%u|%.64s\n", moment, std::getenv("LC_ALL"), ret, static_cast<unsigned>(error), text);
    std::fflush(stdout);
}

void report_with(const char* moment, const char* setting)
{
    setenv("LC_ALL", setting, 1);
    report(moment);
}

struct late_call {
    const char* moment;
    const char* setting;
    ~late_call() { report_with(moment, setting); }
};

late_call at_static_destruction{"static destructor", "ja_JP.UTF-8"};
thread_local late_call at_thread_exit{"thread's thread_local destructor", "zh_TW.UTF-8"};

pthread_key_t key;

void* thread(void*)
{
    (void)at_thread_exit;  // made now, before this thread's first call
    pthread_setspecific(key, "set");
    report("thread");
    return nullptr;
}

}  // namespace

int main()
{
    // Made now, before this thread's first call.
    at_thread_exit.moment = "main's thread_local destructor";
    at_thread_exit.setting = "th_TH.UTF-8";
    std::atexit([] { report_with("atexit handler", "ja_JP.EUC-JP"); });
    pthread_key_create(&key, [](void*) { report_with("thread's key destructor", "xx_LATE.UTF-8"); });
    report("main");
    pthread_t other;
    pthread_create(&other, nullptr, thread, nullptr);
    pthread_join(other, nullptr);
    return 0;
}
