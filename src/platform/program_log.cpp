#include "platform/program_log.h"

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_files.h"

namespace vendrax {

void appendLog(std::string_view message) {
  const std::string path = (dataDirectory() / logFileName).string();
  // Like the data files: a regular file only, so a FIFO cannot hang the write.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    const std::string line = std::string(stamp) + " " + std::string(message) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  }
  ::close(fd);
}

void logWarning(const std::string& message) {
  appendLog("Warnung: " + message);
}

}  // namespace vendrax
