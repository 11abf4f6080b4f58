// A smoke test through a second real terminal: key_echo in a detached tmux
// session of 80 x 25 (TERM=screen inside, whose entry lacks the Ctrl+arrow
// keys), keys sent with send-keys, the screen read with capture-pane.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vendrax::e2e {
namespace {

struct Result {
  int status = -1;
  std::string output;
};

// Runs a program (looked up in PATH) and collects its standard output.
Result run(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    // "no server running" and the like, expected when the session has ended.
    if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    unsetenv("TMUX");
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  Result r;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    r.output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class Tmux {
 public:
  // The server's socket lies in a directory of the test's own, removed with
  // it: tmux leaves the socket behind when the server ends.
  Tmux() {
    std::string dir = (std::filesystem::temp_directory_path() / "vendrax-e2e-XXXXXX").string();
    if (mkdtemp(dir.data())) dir_ = dir;
    socket_ = (dir_ / "tmux").string();
  }
  ~Tmux() {
    tmux({"kill-server"});
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  Result tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-u", "-S", socket_, "-f", "/dev/null"});
    return run(args);
  }
  std::string pane(bool withEscapes = false) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "e2e"};
    if (withEscapes) args.push_back("-e");
    return tmux(args).output;
  }
  bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  std::filesystem::path dir_;
  std::string socket_;
};

std::string line(const std::string& text, int number) {
  std::size_t start = 0;
  for (int i = 1; i < number && start != std::string::npos; ++i) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return "";
  return text.substr(start, text.find('\n', start) - start);
}

TEST(Tmux, KeysAndScreenThroughASecondTerminal) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  ASSERT_EQ(t.tmux({"start-server", ";", "set-option", "-g", "default-terminal", "screen", ";",
                    "new-session", "-d", "-s", "e2e", "-x", "80", "-y", "25", KEY_ECHO_PATH})
                .status,
            0);
  ASSERT_TRUE(t.waitUntil([&] { return line(t.pane(), 3).find(" Farbe ja") != std::string::npos; }))
      << t.pane();
  EXPECT_EQ(line(t.pane(), 1), " Tastenprobe");
  EXPECT_EQ(line(t.pane(), 2), "╔☺öB§░");
  // The title in white on blue.
  EXPECT_NE(line(t.pane(true), 1).find("44m"), std::string::npos)
      << testing::PrintToString(line(t.pane(true), 1));

  ASSERT_EQ(t.tmux({"send-keys", "-t", "e2e", "F1", "C-Left", "Home", "C-NPage", "M-x"}).status, 0);
  ASSERT_EQ(t.tmux({"send-keys", "-t", "e2e", "-l", "ö"}).status, 0);
  EXPECT_TRUE(t.waitUntil([&] {
    return line(t.pane(), 5) == "F1 CtrlLeft Home CtrlPgDn AltX 0x94";
  })) << t.pane();

  ASSERT_EQ(t.tmux({"send-keys", "-t", "e2e", "Escape"}).status, 0);
  // Esc ends key_echo, and with it the session.
  EXPECT_TRUE(t.waitUntil([&] { return t.tmux({"has-session", "-t", "e2e"}).status != 0; }));
}

}  // namespace
}  // namespace vendrax::e2e
