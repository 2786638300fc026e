// On the platform a write to a closed pipe just fails. A POSIX host would instead end the process
// with SIGPIPE, so a program linked with this library ignores that signal from before its entry
// routine runs, and sees a failed write as it would on the platform. The library's link options
// name the symbol below, so that this file is linked into every such program.
#include <csignal>

extern "C" const int locale_service_ignores_sigpipe = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return 1;
}();
