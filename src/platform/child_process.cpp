#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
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
  std::set<pid_t> adoptedBefore;  // left behind by earlier programs: not its own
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
  // Its input, output and error and nothing else, even a descriptor a
  // library opened without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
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

// How long the descendants of a program that was ended may take to die
// before they are left to the system, and how often they are looked at.
constexpr int reapLimitMs = 2000;
constexpr int reapTickMs = 10;
// Rounds of finding and killing descendants: each round kills every one
// seen, so only one that forked just before its end is found in the next.
constexpr int killRounds = 50;

struct ProcessInfo {
  pid_t parent = 0;
  pid_t group = 0;
  char state = '?';
};

// Every process of the system, from /proc.
std::map<pid_t, ProcessInfo> processTable() {
  std::map<pid_t, ProcessInfo> table;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(it->path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // "pid (name) state ppid pgrp ...": the name may hold blanks and ")".
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    ProcessInfo info;
    long parent = 0;
    long group = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &info.state, &parent, &group) != 3) {
      continue;
    }
    info.parent = static_cast<pid_t>(parent);
    info.group = static_cast<pid_t>(group);
    table[static_cast<pid_t>(std::stol(name))] = info;
  }
  return table;
}

// Children of this process that no code of its own started: descendants of
// a program it ran, handed to it as their reaper. A child this process
// forked itself shares its process group; the program being run (running)
// is waited for by its runner.
bool adopted(pid_t pid, const ProcessInfo& info, pid_t running) {
  return info.parent == ::getpid() && info.group != ::getpgrp() && pid != running;
}

// Reaps the adopted children that have ended, without waiting and each by
// its own id, so that no other child's status is taken.
void reapAdoptedChildren(pid_t running) {
  for (const auto& [pid, info] : processTable()) {
    if (info.state != 'Z' || !adopted(pid, info, running)) continue;
    int status = 0;
    ::waitpid(pid, &status, WNOHANG);
  }
}

// The adopted children there are now.
std::set<pid_t> adoptedChildren() {
  std::set<pid_t> found;
  for (const auto& [pid, info] : processTable()) {
    if (adopted(pid, info, 0)) found.insert(pid);
  }
  return found;
}

// The program and every process below it, with the adopted children that
// came from it (those adopted before it started are not its own).
std::set<pid_t> descendants(pid_t root, const std::set<pid_t>& adoptedBefore) {
  const std::map<pid_t, ProcessInfo> table = processTable();
  std::set<pid_t> found = {root};
  for (const auto& [pid, info] : table) {
    if (adopted(pid, info, root) && adoptedBefore.count(pid) == 0) found.insert(pid);
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, info] : table) {
      if (found.count(info.parent) && found.insert(pid).second) grew = true;
    }
  }
  return found;
}

// Kills the program, its process group and every descendant (one that
// left the group with setsid too), reaps the program and waits a moment
// for the descendants handed to this process. Returns the program's wait
// status; ended gets the other processes killed.
int endProgramAndDescendants(pid_t pid, const std::set<pid_t>& adoptedBefore,
                             std::vector<long>* ended) {
  ::kill(-pid, SIGKILL);
  std::set<pid_t> killed = {pid};
  for (int round = 0; round < killRounds; ++round) {
    bool more = false;
    for (const pid_t p : descendants(pid, adoptedBefore)) {
      if (killed.insert(p).second) {
        ::kill(p, SIGKILL);
        more = true;
      }
    }
    if (!more) break;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  for (int waited = 0; waited < reapLimitMs; waited += reapTickMs) {
    reapAdoptedChildren(pid);
    const std::map<pid_t, ProcessInfo> table = processTable();
    const bool left = std::any_of(killed.begin(), killed.end(), [&](pid_t p) {
      const auto it = table.find(p);
      return it != table.end() && it->second.parent == ::getpid();
    });
    if (!left) break;
    ::usleep(reapTickMs * 1000);
  }
  if (ended) {
    for (const pid_t p : killed) {
      if (p != pid) ended->push_back(p);
    }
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
  // The reaper of the program's descendants, so that one that left its
  // process group can still be found and ended.
  static const bool subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)subreaper;
  reapAdoptedChildren(0);
  const std::set<pid_t> adoptedBefore = adoptedChildren();
  Child child = startProgram(argv);
  child.adoptedBefore = adoptedBefore;
  // A wait that an exception ends (the terminal gone, a signal to end)
  // leaves no program running: its process group is ended and reaped.
  struct Reaper {
    pid_t pid;
    const std::set<pid_t>& adoptedBefore;
    bool reaped = false;
    ~Reaper() {
      if (!reaped) endProgramAndDescendants(pid, adoptedBefore, nullptr);
      reapAdoptedChildren(pid);
    }
  } reaper{child.pid, child.adoptedBefore};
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
      status = endProgramAndDescendants(child.pid, child.adoptedBefore, &outcome.ended);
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
