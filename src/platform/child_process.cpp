#include "platform/child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/errors.h"

extern char** environ;

namespace vendrax {

namespace {

bool executable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

constexpr std::size_t keptOutput = 4000;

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

ProgramOutcome runProgramWithInput(const std::vector<std::string>& argv, std::string_view input) {
  if (argv.empty()) throw ProcessingError(errorcode::illegalCall, "no program to start");
  // A socket for standard input: writing to a program that has gone away
  // gives EPIPE without a signal (MSG_NOSIGNAL).
  int in[2];
  int out[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
    throw ProcessingError::fromErrno(errno, "socketpair", argv[0]);
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    const int err = errno;
    ::close(in[0]);
    ::close(in[1]);
    throw ProcessingError::fromErrno(err, "pipe", argv[0]);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[1]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[0]);
    ::close(out[0]);
    throw ProcessingError::fromErrno(spawned, "start", argv[0]);
  }

  ProgramOutcome outcome;
  int inFd = in[0];
  const int outFd = out[0];
  ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  int outputFd = outFd;
  while (outputFd >= 0 || inFd >= 0) {
    pollfd fds[2];
    int count = 0;
    int outIndex = -1;
    int inIndex = -1;
    if (outputFd >= 0) {
      outIndex = count;
      fds[count++] = {outputFd, POLLIN, 0};
    }
    if (inFd >= 0) {
      inIndex = count;
      fds[count++] = {inFd, POLLOUT, 0};
    }
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::send(inFd, input.data(), input.size(), MSG_NOSIGNAL);
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      // A program that stops reading early gets no more; its exit status tells.
      if (input.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        ::close(inFd);
        inFd = -1;
      }
    }
    if (outIndex >= 0 && (fds[outIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[4096];
      const ssize_t n = ::read(outputFd, buffer, sizeof buffer);
      if (n > 0) {
        outcome.output.append(buffer, static_cast<std::size_t>(n));
        if (outcome.output.size() > keptOutput) {
          outcome.output.erase(0, outcome.output.size() - keptOutput);
        }
      } else if (n == 0 || errno != EINTR) {
        outputFd = -1;
      }
    }
  }
  if (inFd >= 0) ::close(inFd);
  ::close(outFd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace vendrax
