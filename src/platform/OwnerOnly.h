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

// Makes folder owner-only: creates it with mode 0700 (its missing parents with the usual mode), or
// sets an existing one (or the folder a link at its place leads to) to 0700 and takes group and
// other bits off the regular files directly in it, which older Karvel versions left readable by
// all. Throws Error when that folder belongs to another user, is not a folder or cannot be made.
void ensureOwnerOnlyFolder(const QString& folder);

// True when path itself (not the target of a link) is a regular file of this process's user.
bool isOwnRegularFile(const QString& path);

}  // namespace karvel
