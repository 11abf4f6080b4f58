// Several files of the data directory replaced all or nothing, and others
// removed with them. Each new file is written under a temporary name; once
// every one of them is on the disk, a journal naming them and the files to
// remove is stored, the temporary files are renamed over their targets, the
// files to remove go and the journal is removed. A run that is killed on the
// way leaves the journal, and the next run that locks the directory finishes
// the set before it does anything else (finishInterruptedFileSet).
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/file_replacement.h"

namespace vendrax {

class FileSet {
 public:
  // A replacement in the data directory of the run. The directory is listed
  // once: each name is then found, whatever its case, in that list.
  FileSet();
  // Removes the temporary files of a set that was not committed.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Writes the new contents of the file name under a temporary name. The
  // file gets the modification time mtime (seconds, nanoseconds); the
  // rights of the file it replaces, the usual ones for a new file, or the
  // owner's only with ownerOnly. A name taken by anything but a regular
  // file (a link, a FIFO, a folder) or by a write-protected file is refused
  // with a ProcessingError, as is a name given twice.
  void add(std::string_view name, std::string_view contents, std::time_t mtime, long mtimeNsec,
           bool ownerOnly);

  // Removes with the set every regular file of the directory with a DOS
  // name that the set does not write, but the log and those whose names are
  // in kept (upper case; every spelling of such a name stays). Call it after the
  // last add. A file with a second name, a write-protected file or another
  // user's is refused with a ProcessingError, as a replacement would be.
  // Returns the real names to be removed, sorted.
  std::vector<std::string> removeOthers(const std::set<std::string>& kept);

  // Flushes the new files to disk, then puts them all in place and removes
  // the files removeOthers chose. Before the journal is stored a failure
  // leaves every old file as it was; after it, the set is finished by the
  // next lock of the directory.
  void commit();

  std::size_t size() const { return files_.size(); }

 private:
  struct NewFile {
    std::string target;  // the real name in the directory
    std::string temp;    // the temporary file's name
    ino_t inode = 0;     // the temporary file's, for the journal
  };
  std::filesystem::path dir_;
  // Real names of the directory by their upper-case spelling: the file a
  // name means whatever its case.
  std::map<std::string, std::vector<std::string>> names_;
  std::vector<NewFile> files_;
  std::set<std::string> added_;  // upper-case names of files_
  struct Removal {
    std::string target;  // the real name in the directory
    ino_t inode;         // the file under that name when it was chosen
  };
  std::vector<Removal> removals_;
  bool committed_ = false;
  // The rights of a new file, asked of the system once for the set rather
  // than twice for every file.
  mode_t newMode_ = 0;
  bool newModeKnown_ = false;

  const std::string* realName(std::string_view name) const;
};

// What the lock of a data directory found of a replacement that was killed.
struct InterruptedFileSet {
  enum class Outcome {
    none,        // no journal
    finished,    // every new file is in place now
    rolledBack,  // a new file was missing before any was in place: all old
    incomplete,  // a new file was missing after others were in place
    pending,     // a read-only run found a journal and left it
  };
  Outcome outcome = Outcome::none;
  std::size_t files = 0;             // the new files of the set
  std::size_t removed = 0;           // the files the set removes
  std::vector<std::string> missing;  // the targets whose new file was lost

  // The German notice for the user ("" for none).
  std::string notice() const;
};

// Finishes (or, where a new file is missing and nothing is in place or
// removed yet, takes back) the replacement a journal in the data directory
// names, and removes the journal. The caller holds the directory's lock.
InterruptedFileSet finishInterruptedFileSet();

}  // namespace vendrax
