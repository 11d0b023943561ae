#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/LogSink.h"

namespace karvel {

class Database;

// The checks before a change of the master password, on the trimmed texts of the three boxes.
// Returns the message to show, or an empty text when the change may go ahead.
QString passwordChangeProblem(const QString& current, const QString& newPassword,
                              const QString& confirmation, const QString& globalPassword);

// The folder of the change's work files: the shared documents folder joined with "karvel".
QString passwordWorkFolder(const QString& sharedFolder);

// A work file of the change of the vault at vaultPath: "tmp_" (the new file) or "old_" (the parked
// old one), 16 random digits and lower-case letters, "_" and the vault's file name, so that every
// work file names its vault.
QString passwordWorkFile(const QString& workFolder, const QString& kind, const QString& vaultPath);

// The work files of one vault in workFolder: "tmp_" files with their journals, or "old_" files.
QStringList passwordWorkFiles(const QString& workFolder, const QString& kind,
                              const QString& vaultPath);

// Finishes or undoes a change that was cut off (power cut, kill), before any password is known:
// when the vault file is missing and a parked "old_" file of it exists, the newest one moves back
// (the old password works again); every "tmp_" file of the vault goes. Only a regular file of this
// user moves back, never a link. A parked file beside a present vault stays until
// discardParkedVaultFiles. Makes the work folder owner-only (as ensureOwnerOnlyFolder) and does
// nothing more while another process holds it for a change. Returns what it did, one line each;
// throws Error when the folder belongs to another user or a parked file cannot be moved back.
QStringList recoverInterruptedPasswordChange(const QString& vaultPath, const QString& workFolder);

// After a successful login to db's vault: counts its records (proving the file readable with the
// key in force) and then removes the parked "old_" files of that vault, which hold its records
// under an earlier password. Costs nothing when there are none. Returns the files removed.
QStringList discardParkedVaultFiles(Database& db, const QString& workFolder);

// The points at which a change can fail, in their order.
enum class PasswordChangeStep { CreateTemp, CopyRecords, ParkOld, PlaceNew, ProveNew, RemoveOld };

// The file operations of the change and a checkpoint before each step, so that tests can make
// every step fail. The defaults are the real operations and no checkpoint.
struct PasswordChangeSeams {
    std::function<bool(const QString& from, const QString& to)> moveFile;
    std::function<bool(const QString& path)> removeFile;
    std::function<void(PasswordChangeStep)> checkpoint;  // may throw Error
};

struct PasswordChangeOutcome {
    bool ok = false;
    QString error;    // why the change failed
    QString warning;  // a change that went through but left something behind
};

// Replaces the vault file at db's path by a copy keyed by newPassword, made in workFolder (created
// 0700 when missing; the work files are owner-only and held against recovery by another
// process for the length of the change): a new
// file with the schema and the old file's settings row gets every record through an attachment,
// the old file is parked, the new one moved into place and proven, the old one removed. The
// connection is closed and stays closed; on success the caller reconnects with newPassword.
//
// Whatever fails, the vault path ends up holding a file that opens with the password in force
// after the call (newPassword exactly when ok is true), every record is kept and the work files are
// removed; a work file stays only when it holds the only copy of the records, and the error names
// it. The connection lock is held throughout, so no other thread reopens the file midway.
PasswordChangeOutcome ChangeDatabasePassword_2DB(Database& db, const QString& workFolder,
                                                 const QString& oldPassword,
                                                 const QString& newPassword, const LogSink& log,
                                                 const PasswordChangeSeams& seams = {});

}  // namespace karvel
