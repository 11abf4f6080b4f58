#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace vendrax {

namespace {

bool executable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

constexpr std::size_t keptOutput = 4000;
// How often a running program's end and the caller's wish to give up are
// looked at.
constexpr int pollTickMs = 50;

// A started program: its process id (also its process group's), the
// socket to its standard input and the pipe from its output.
struct Child {
  pid_t pid = 0;
  UniqueFd in;
  UniqueFd out;
};

// Starts argv[0] in a process group of its own. A socket for standard
// input: writing to a program that has gone away gives EPIPE without a
// signal (MSG_NOSIGNAL).
Child startProgram(const std::vector<std::string>& argv) {
  int in[2];
  int out[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
    throw ProcessingError::fromErrno(errno, "Verbinden mit", argv[0]);
  }
  Child child;
  child.in.reset(in[0]);
  const UniqueFd childIn(in[1]);
  if (::pipe2(out, O_CLOEXEC) != 0)
    throw ProcessingError::fromErrno(errno, "Verbinden mit", argv[0]);
  child.out.reset(out[0]);
  const UniqueFd childOut(out[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childIn.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, childOut.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, childOut.get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int spawned =
      ::posix_spawnp(&child.pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw ProcessingError::fromErrno(spawned, "Starten von", argv[0]);
  ::fcntl(child.in.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(child.out.get(), F_SETFL, O_NONBLOCK);
  return child;
}

// Waits up to timeoutMs for the program to take input or give output, and
// moves what it can; output beyond the last keptOutput bytes is dropped.
void exchangeData(Child& child, std::string_view& input, std::string& output, int timeoutMs) {
  pollfd fds[2];
  int count = 0;
  int outIndex = -1;
  int inIndex = -1;
  if (child.out) {
    outIndex = count;
    fds[count++] = {child.out.get(), POLLIN, 0};
  }
  if (child.in) {
    inIndex = count;
    fds[count++] = {child.in.get(), POLLOUT, 0};
  }
  if (::poll(fds, static_cast<nfds_t>(count), timeoutMs) <= 0) return;
  if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) {
    const ssize_t n = ::send(child.in.get(), input.data(), input.size(), MSG_NOSIGNAL);
    if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
    // A program that stops reading early gets no more; its exit status tells.
    if (input.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) child.in.reset();
  }
  if (outIndex >= 0 && (fds[outIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buffer[4096];
    // A bounded number of reads: a process left behind may keep writing.
    for (int reads = 0; reads < 16; ++reads) {
      const ssize_t n = ::read(child.out.get(), buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
        if (output.size() > keptOutput) output.erase(0, output.size() - keptOutput);
        continue;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) child.out.reset();
      break;
    }
  }
}

// Kills the program's process group and reaps the program; returns its
// wait status.
int endProcessGroup(pid_t pid) {
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::optional<std::string> findProgram(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    if (executable(path)) return path;
    return std::nullopt;
  }
  const char* pathVar = std::getenv("PATH");
  std::string_view dirs = pathVar ? pathVar : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + std::string(name);
    if (executable(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

ProgramOutcome runProgramWithInput(const std::vector<std::string>& argv, std::string_view input,
                                   const ProgramWait& wait) {
  if (argv.empty())
    throw ProcessingError(errorcode::illegalCall, "kein Programm zum Starten angegeben");
  Child child = startProgram(argv);
  // A wait that an exception ends (the terminal gone, a signal to end)
  // leaves no program running: its process group is ended and reaped.
  struct Reaper {
    pid_t pid;
    bool reaped = false;
    ~Reaper() {
      if (!reaped) endProcessGroup(pid);
    }
  } reaper{child.pid};
  if (input.empty()) child.in.reset();
  ProgramOutcome outcome;
  const auto start = std::chrono::steady_clock::now();
  long asked = -pollTickMs;  // when giveUp was last asked
  int status = 0;
  for (;;) {
    if (const pid_t done = ::waitpid(child.pid, &status, WNOHANG); done == child.pid) break;
    const long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    const bool late = wait.timeoutMs > 0 && elapsed >= wait.timeoutMs;
    // Asked once a tick, however fast the data moves.
    const bool ask = wait.giveUp && elapsed - asked >= pollTickMs;
    if (ask) asked = elapsed;
    if (late || (ask && wait.giveUp())) {
      outcome.end = late ? ProgramEnd::timedOut : ProgramEnd::gaveUp;
      status = endProcessGroup(child.pid);
      break;
    }
    int tick = pollTickMs;
    if (wait.timeoutMs > 0) tick = static_cast<int>(std::min<long>(tick, wait.timeoutMs - elapsed));
    exchangeData(child, input, outcome.output, tick);
  }
  reaper.reaped = true;
  // What the program wrote before it ended; nothing is waited for.
  child.in.reset();
  std::string_view rest;
  exchangeData(child, rest, outcome.output, 0);
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace vendrax
