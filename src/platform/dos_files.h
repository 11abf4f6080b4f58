// Files as the DOS program knew them: 8.3 names matched without regard to
// case in the data directory of the run, directory searches with "*" and "?"
// masks, the fixed-length record I/O the data files share and the files
// written whole. One header for the users of all of them.
#pragma once

#include "platform/data_directory.h"
#include "platform/data_file_io.h"
#include "platform/directory_index.h"
#include "platform/dos_names.h"
#include "platform/file_replacement.h"
