#pragma once

#include <QString>

namespace karvel {

// Files that hold vault data are readable by their owner only, from the moment they exist.
// POSIX modes; every function works on the path as given (a link is followed).

// Sets the process-wide defaults of both programs: new files owner-only (umask 077) and no core
// dump of a process that holds the master password in memory. Call first thing in main().
void hardenProcess();

// Creates an empty file with mode 0600 when nothing exists at path. True when it created one;
// false when something was there already or the file could not be made.
bool createOwnerOnlyFile(const QString& path);

// Takes group and other bits off an existing regular file (a vault or settings file written by an
// older Karvel). Does nothing when path is missing or not a regular file; true unless chmod failed.
bool restrictToOwner(const QString& path);

// Creates folder with mode 0700 (its missing parents with the usual mode); an existing folder is
// left as it is. Throws Error when the folder cannot be made.
void ensureOwnerOnlyFolder(const QString& folder);

}  // namespace karvel
