// The state of one run of the program: the date, the active client, the
// installation's settings, the result table and what the text editor keeps
// between calls. runProgram owns it and hands it to the actions that need it.
#pragma once

#include <filesystem>
#include <string>

#include "data/calendar_date.h"
#include "data/client_file.h"
#include "data/hours_import.h"
#include "data/year_results.h"

namespace vendrax {

// The installation settings as the screens use them.
struct RunSettings {
  // The owner's name (code page 437) and the hash of the access password
  // (empty: no password).
  std::string ownerName;
  std::string passwordHash;
  // True when an installation settings file exists.
  bool setUp = false;
  int maxClients = 99;
  int maxEmployees = 99;
  // The folders that stand for the diskette drives A: and B: of the backup
  // (absolute paths, or empty: the drive is not set up).
  std::filesystem::path backupDriveA;
  std::filesystem::path backupDriveB;
  // The drive map for DOS paths named in other programs' files.
  DriveMap drives;
  // Where printouts go (UTF-8: a folder, a device or a command), as the
  // program window of a read-only run shows it.
  std::string printPlace;

  // The folder of drive letter "a"/"A" or "b"/"B"; empty when it is not set
  // up or for any other letter.
  std::filesystem::path backupDrive(char letter) const;
};

// The client the screens work on: its number (prefix of its employee file's
// name) and its record, free ("@" first) until one is chosen.
struct ActiveClient {
  int number = 1;
  ClientRecord record = ClientRecord::freeRecord();
  bool chosen() const { return !record.isFree(); }
};

// The text editor's state of the run.
struct EditorRunState {
  // What one call leaves for the next.
  struct Carried {
    // The search form's values.
    std::string searchText;
    std::string searchIgnoreCase = "j";
    std::string searchWholeWord = "n";
    // The replace form's two texts and the replacements made so far.
    std::string replaceSearch;
    std::string replaceWith;
    long replacements = 0;
    // Direction of the last line-drawing move: 1 right, 2 down, 3 left,
    // 4 up; 0 none yet.
    int lastDirection = 0;
  } carried;
  // The free text memory is this budget less the text, the deleted-text
  // buffer and the search texts (tests set it small to reach the "memory
  // full" messages).
  long textMemoryBudget = 64 * 1024;
};

struct RunState {
  // The system date, or --date.
  Date today;
  ActiveClient client;
  RunSettings settings;
  // The accepted password once the gate has been passed (kept in memory
  // only; empty before).
  std::string enteredPassword;
  // The monthly result table: the result items of the employee and month
  // being computed, printed and stored. The main loop empties items 1 to 43
  // after every action.
  ResultItems results;
  EditorRunState editor;
  // What the last action left for the next main screen's bottom row (where
  // an archive or a document went), code page 437.
  std::string actionNotice;
  // The folder of the contribution statement's accumulator files: empty
  // for the data directory; a read-only run's private temporary folder.
  std::filesystem::path scratchFolder;
};

// The process back to its state before start-up, for every layer up to
// this one: an empty window stack, the mouse not switched off and no button
// held, the current directory as the data directory and no file fault hook
// (tests run screens one after another in one process).
void resetSessionState();

}  // namespace vendrax
