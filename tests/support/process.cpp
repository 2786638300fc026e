/*
 * Starts a child with posix_spawn, feeds its standard input and gathers its two output streams
 * through pipes in a single poll loop, then reaps it. A descriptor of -1 marks a finished stream
 * throughout, and the loop ends once all three are finished. The helpers at the end turn the wait
 * status and the printed lines into something a test can compare or show.
 */
#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

struct pipe_pair {
    int read = -1, write = -1;
    pipe_pair()
    {
        int fds[2];
        // Close-on-exec keeps the original descriptors out of the child, which gets just the
        // copies made by dup2. If it inherited the write end of its own input, it would never see
        // that input end.
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error(std::strerror(errno));
        read = fds[0];
        write = fds[1];
    }
};

void close_fd(int& fd)
{
    if (fd >= 0)
        close(fd);
    // The -1 makes a second call harmless and tells poll to skip the entry.
    fd = -1;
}

// Builds the null-terminated array that posix_spawn expects. The pointers lead into the strings of
// `texts`, which must stay alive and unchanged while the array is used.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

run_result run(const std::string& program, const run_options& options)
{
    pipe_pair in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    switch (options.out) {
    case output::pipe:
        posix_spawn_file_actions_adddup2(&actions, out.write, 1);
        break;
    case output::closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case output::full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case output::broken:
        posix_spawn_file_actions_adddup2(&actions, out.write, 1);
        // Closed before the spawn, so that even the child's first write finds no reader.
        close_fd(out.read);  // nobody will ever read what it writes
        break;
    }

    // The child starts with SIGPIPE at its default, whatever this process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the signal set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    std::vector<std::string> envp = options.environment;
    pid_t pid;
    int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers(argv).data(), pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent has to drop its copies of the child's ends: while it held a write end, reading
    // the other end would never report end of file and the loop below would not finish.
    close_fd(in.read);
    close_fd(out.write);
    close_fd(err.write);
    // posix_spawn returns the error number itself instead of setting errno.
    if (spawned != 0)
        throw std::runtime_error(program + ": " + std::strerror(spawned));

    // The child may never read its input, so that input must not block us.
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t given = 0;
    if (options.input.empty())
        close_fd(in.write);

    run_result result;
    while (in.write >= 0 || out.read >= 0 || err.read >= 0) {
        pollfd fds[3] = {{in.write, POLLOUT, 0}, {out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        // An interrupted poll leaves revents at the 0 set above, so the pass does nothing and the
        // loop polls again.
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            throw std::runtime_error(std::strerror(errno));
        if (fds[0].revents) {
            ssize_t n = write(in.write, options.input.data() + given, options.input.size() - given);
            if (n > 0)
                given += static_cast<std::size_t>(n);
            // A failed write, such as EPIPE from a child that has closed its input, just ends the
            // feeding; it is not an error of the run.
            if (n <= 0 || given == options.input.size())
                close_fd(in.write);
        }
        auto drain = [](const pollfd& polled, int& fd, std::string& text) {
            // Any event counts, not just POLLIN: a hang-up with no data left leads to a read of 0
            // bytes, which closes the descriptor.
            if (!polled.revents)
                return;
            char chunk[4096];
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n > 0)
                text.append(chunk, static_cast<std::size_t>(n));
            else
                close_fd(fd);
        };
        drain(fds[1], out.read, result.out);
        drain(fds[2], err.read, result.err);
    }
    // Both outputs may end before the child does, so this can still block until it exits.
    while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

std::string describe_status(int status)
{
    if (WIFEXITED(status))
        return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

std::vector<std::string> fields_of(const std::string& line, std::size_t count)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Adding to the size rather than subtracting from `count` keeps a count of 0 from wrapping
    // around. With count 3, "a|b|c|d" gives "a", "b" and "c|d"; an empty line gives one empty
    // field.
    for (std::size_t bar; fields.size() + 1 < count && (bar = line.find('|', start)) != std::string::npos;
         start = bar + 1)
        fields.push_back(line.substr(start, bar - start));
    fields.push_back(line.substr(start));
    return fields;
}

}  // namespace test_support
