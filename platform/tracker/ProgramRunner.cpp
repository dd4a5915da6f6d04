/*
 * Starts a child with posix_spawnp, feeds its standard input through a pipe and waits for its
 * exit. The steps depend on each other: the parent closes its read end after the start, writes the
 * input, closes the write end so that the child sees the end of file, and only then waits. The
 * result combines the exit state with that of the write.
 */
#include "platform/tracker/ProgramRunner.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/support/FileIO.h"

extern char** environ;

namespace {

// Writes to a pipe whose reader went away without the process dying of
// SIGPIPE: the signal is blocked in this thread and a pending one taken back.
status_t WriteAllToPipe(int fd, const char* data, size_t size)
{
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending before the write is not ours, so it must not be taken back below.
    bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);

    status_t status = WriteAll(fd, data, size);
    if (status != B_OK && !wasPending) {
        struct timespec none = {0, 0};
        // Must come before the old mask is restored, or the signal would be delivered then. The
        // zero timeout returns at once when the write failed for another reason and nothing is
        // pending.
        while (sigtimedwait(&pipeSet, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    return status;
}

} // namespace

status_t RunProgram(const ProgramRun& run, int* exitCode)
{
    if (exitCode != nullptr)
        *exitCode = -1;
    if (run.program.empty())
        return B_BAD_VALUE;

    std::vector<char*> argv;
    // The pointers refer to the strings in run, which must stay unchanged until the spawn returns.
    argv.push_back(const_cast<char*>(run.program.c_str()));
    for (const std::string& argument : run.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int inputPipe[2] = {-1, -1};
    // Close-on-exec keeps the write end out of the child; with a copy of its own it would never
    // see the end of its input. The duplicate made on standard input does not inherit the flag.
    if (pipe2(inputPipe, O_CLOEXEC) != 0)
        return StatusFromErrno(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (run.quietErrors)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The child starts with default signal handling and nothing blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    int error =
        posix_spawnp(&child, run.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With the parent's read end gone, writing to a child that has exited fails with EPIPE instead
    // of filling the pipe and blocking.
    close(inputPipe[0]);
    if (error != 0) {
        close(inputPipe[1]);
        // posix_spawnp returns the error number itself, so errno is not consulted.
        return StatusFromErrno(error);
    }

    status_t writeStatus = B_OK;
    if (run.input != nullptr && run.inputSize > 0)
        writeStatus =
            WriteAllToPipe(inputPipe[1], static_cast<const char*>(run.input), run.inputSize);
    close(inputPipe[1]);

    int waitStatus = 0;
    while (waitpid(child, &waitStatus, 0) < 0) {
        if (errno != EINTR)
            return StatusFromErrno(errno);
    }
    if (WIFEXITED(waitStatus)) {
        if (exitCode != nullptr)
            *exitCode = WEXITSTATUS(waitStatus);
        // A failing exit code outranks a write error.
        if (WEXITSTATUS(waitStatus) != 0)
            return B_ERROR;
        // The program ended well but did not take every byte.
        return writeStatus;
    }
    return B_ERROR;
}
