// era-probe's own policy on POSIX hosts: on the platform a write to a closed pipe just fails, and
// the program carries on to exit 0; a POSIX host would instead end it with SIGPIPE. So the
// program ignores that signal from before its entry routine runs.
#include <csignal>

namespace {
const int sigpipe_ignored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return 1;
}();
}  // namespace
