/*
 * Writes a document through a std::ostream, either the caller's standard output or a temporary
 * file in the target's folder. The constructor refuses unsuitable targets before it makes that
 * file, the stream then fills a buffer drained to its descriptor, and commit flushes, syncs,
 * closes and renames, in that order. A failure before the rename leaves the old target untouched,
 * and the destructor then unlinks the temporary file. An empty file_ marks the standard output
 * case throughout. Call commit once, after the last write, because it closes the descriptor.
 */
#include "platform/document_output.h"

#include <array>
#include <cerrno>
#include <ostream>
#include <streambuf>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_file_io.h"
#include "platform/errors.h"
#include "platform/file_replacement.h"
#include "platform/read_only.h"
#include "platform/unique_fd.h"

namespace vendrax {

namespace fs = std::filesystem;

namespace {

// The size of the buffer between the document's stream and its file.
constexpr std::size_t outputBufferSize = std::size_t{1} << 16;

// What the target is when it may not be replaced: the German text of the
// refusal; "" for a regular file or a name that is not taken.
std::string refusalOf(const fs::path& target) {
  struct stat st;
  // lstat looks at the name itself, so a link shows as a link and not as what it points to. A
  // failing lstat counts as a free name here; trouble such as a missing folder is left to the
  // later steps.
  if (::lstat(target.c_str(), &st) != 0) return "";
  const std::string name = target.string();
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode)) {
    return name +
           " ist eine symbolische Verknüpfung und wird nicht ersetzt; geben Sie die Datei an, auf "
           "die sie zeigt";
  }
  if (S_ISDIR(st.st_mode)) return name + " ist ein Ordner; geben Sie einen Dateinamen an";
  if (S_ISFIFO(st.st_mode)) {
    return name +
           " ist eine benannte Pipe und wird nicht ersetzt; geben Sie eine Datei an oder "
           "\"-\" für die Standardausgabe";
  }
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    return name +
           " ist ein Gerät und wird nicht ersetzt; geben Sie eine Datei an oder \"-\" "
           "für die Standardausgabe";
  }
  return name + " ist keine gewöhnliche Datei und wird nicht ersetzt; geben Sie eine Datei an";
}

void refuseUnlessReplaceable(const fs::path& target) {
  if (const std::string refusal = refusalOf(target); !refusal.empty()) throw OutputRefused(refusal);
}

// A stream buffer writing to a descriptor; the first failing write is kept
// and every later one fails too.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + size()); }
  int error() const { return error_; }

 protected:
  // Called when the buffer is full: after a successful drain it is empty, so c fits. An eof
  // argument only drains, and not_eof keeps that success from looking like a failure.
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  std::size_t size() const { return buffer_.size(); }
  // write may take only part: with 65536 bytes pending and 40000 taken, the next round offers the
  // other 25536. Once error_ is set nothing more is written, and the pending bytes are dropped as
  // the buffer is reset.
  bool drain() {
    const char* at = pbase();
    while (error_ == 0 && at < pptr()) {
      const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write of 0 bytes sets no errno; EIO stands in, which also ends the loop.
        error_ = n < 0 ? errno : EIO;
        break;
      }
      at += n;
    }
    setp(buffer_.data(), buffer_.data() + size());
    return error_ == 0;
  }

  int fd_;
  int error_ = 0;
  std::array<char, outputBufferSize> buffer_{};
};

}  // namespace

std::string shownOutputName(const fs::path& target) {
  return target == standardOutputName ? "die Standardausgabe" : target.string();
}

// The member order matters: buffer takes its descriptor from temp, and stream points to buffer.
// Those inner pointers need a fixed address, which the unique_ptr gives.
struct DocumentOutput::File {
  fs::path target;
  TemporaryFile temp;
  DescriptorBuffer buffer;
  std::ostream stream;
  bool committed = false;

  File(const fs::path& t, TemporaryFile made)
      : target(t), temp(std::move(made)), buffer(temp.fd.get()), stream(&buffer) {}
};

DocumentOutput::DocumentOutput(const fs::path& target, std::ostream& standardOutput)
    : standardOutput_(&standardOutput) {
  // Leaves file_ empty, which the other methods read as standard output.
  if (target == standardOutputName) return;
  refuseReadOnlyWrite(target);
  refuseUnlessReplaceable(target);
  // A rename ignores the old file's own rights: a write-protected file must
  // refuse the change as an ordinary write would.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    failFileOperation(errno, "Schreiben von", target);
  }
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  removeStaleTemporaryFiles(dir);
  TemporaryFile made = createTemporaryIn(dir, target);
  struct stat old;
  // 07777 strips the file type: 0100640 becomes 0640. A new file gets 0666 less the umask, so 0644
  // under 022.
  const mode_t mode = ::lstat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
  if (::fchmod(made.fd.get(), mode) != 0) {
    // Saved first, since unlink may change errno. The unlink is needed here because no destructor
    // runs for an object whose constructor throws.
    const int err = errno;
    ::unlink(made.path.c_str());
    failFileOperation(err, "Setzen der Rechte von", target);
  }
  file_ = std::make_unique<File>(target, std::move(made));
}

DocumentOutput::~DocumentOutput() {
  if (file_ && !file_->committed) ::unlink(file_->temp.path.c_str());
}

std::ostream& DocumentOutput::stream() {
  return file_ ? file_->stream : *standardOutput_;
}

bool DocumentOutput::toStandardOutput() const {
  return !file_;
}

void DocumentOutput::commit() {
  if (!file_) {
    standardOutput_->flush();
    // The stream state also holds failures of earlier writes, but no errno, hence EIO.
    if (!*standardOutput_)
      throw ProcessingError::fromErrno(EIO, "Schreiben von", standardOutputName);
    return;
  }
  File& f = *file_;
  f.stream.flush();
  // The buffer's error comes first because it has the real errno, such as ENOSPC; the stream state
  // alone only tells that something failed.
  if (f.buffer.error() != 0) failFileOperation(f.buffer.error(), "Schreiben von", f.target);
  if (!f.stream) failFileOperation(EIO, "Schreiben von", f.target);
  if (const int injected = injectedFileFault(FileStep::sync, f.target)) {
    failFileOperation(injected, "Festschreiben von", f.target);
  }
  // Synced before the rename, so that after a crash the target's name does not stand for contents
  // that never reached the disk.
  if (::fsync(f.temp.fd.get()) != 0) failFileOperation(errno, "Festschreiben von", f.target);
  closeChecked(f.temp.fd, f.target);
  // Put in place meanwhile: a FIFO or a link is still not replaced.
  refuseUnlessReplaceable(f.target);
  if (const int injected = injectedFileFault(FileStep::rename, f.target)) {
    failFileOperation(injected, "Umbenennen nach", f.target);
  }
  if (::rename(f.temp.path.c_str(), f.target.c_str()) != 0) {
    failFileOperation(errno, "Umbenennen nach", f.target);
  }
  // Set straight after the rename: the temporary name is gone, and the destructor must not unlink
  // it even if the next step raises.
  f.committed = true;
  const fs::path dir = f.target.parent_path();
  flushDirectoryEntry(dir.empty() ? fs::path(".") : dir, f.target);
}

}  // namespace vendrax
