// Measures what one key at the password gate costs: the check of the typed
// text against the stored hash runs after every key.
//  (a) wall and CPU time of one check with the hash parameters of a new
//      set-up (target: under 30 ms), next to a hash of the former, dearer
//      parameters, which still verifies;
//  (b) the gate itself on a memory console: eight wrong keys typed ahead and
//      Esc, which must end the program (target: under 30 ms a key).
// Exits with status 1 when a target is missed.
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/memory_console.h"
#include "session/run_state.h"
#include "shell/password_gate.h"
#include "shell/settings.h"
#include "ui/screen.h"

namespace {

using namespace vendrax;
using Clock = std::chrono::steady_clock;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Cost {
  double wallMs;
  double cpuMs;
  double bestMs;  // the quickest, least disturbed by other load
};

// Median of several checks of a wrong text against the hash.
Cost checkCost(const std::string& hash) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < 15; ++i) {
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    if (passwordMatches(hash, "falsch")) std::puts("a wrong password matched!");
    cpu.push_back((threadCpuSeconds() - cpuStart) * 1000);
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2], wall.front()};
}

}  // namespace

int main() {
  bool ok = true;
  const std::string hash = hashPassword(normalisePassword("geheim"));
  const Cost now = checkCost(hash);

  char former[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(former, "geheim", 6, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    std::puts("hashing with the former parameters failed");
    return 2;
  }
  const Cost before = checkCost(former);
  const bool formerVerifies = passwordMatches(former, "geheim") && passwordNeedsRehash(former);
  std::printf(
      "(a) one check, %zu MiB and %llu passes: %.1f ms wall, %.1f ms CPU (median), %.1f ms "
      "best; target < 30 ms\n"
      "    former hash (%zu MiB, %llu passes): %.1f ms wall, %.1f ms CPU%s; now %.0f %% of it\n",
      passwordHashMemory >> 20, passwordHashPasses, now.wallMs, now.cpuMs, now.bestMs,
      static_cast<std::size_t>(crypto_pwhash_MEMLIMIT_INTERACTIVE) >> 20,
      static_cast<unsigned long long>(crypto_pwhash_OPSLIMIT_INTERACTIVE), before.wallMs,
      before.cpuMs, formerVerifies ? ", still verifies" : " (does NOT verify!)",
      100 * now.cpuMs / before.cpuMs);
  ok = ok && now.wallMs < 30 && formerVerifies;

  MemoryConsole console;
  setConsole(&console);
  initScreen();
  RunState run;
  run.settings.passwordHash = hash;
  console.type("\"abcdefgh\" Esc");
  bool ended = false;
  const auto start = Clock::now();
  try {
    passwordGate(run);
  } catch (const ProgramExit&) {
    ended = true;
  }
  const double perKey = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 9;
  setConsole(nullptr);
  std::printf("(b) gate: 8 keys typed ahead and Esc: %.1f ms a key, %s; target < 30 ms\n", perKey,
              ended ? "Esc ended the program" : "Esc did NOT end the program");
  ok = ok && ended && perKey < 30 && console.scriptDone();

  std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");
  return ok ? 0 : 1;
}
