#pragma once

#include <QString>
#include <QStringList>

#include "store/Database.h"

// What every fuzz target shares: a Qt core application for the whole run (started by the
// LLVMFuzzerInitialize defined here), property checks that stop the run as a crash (so libFuzzer
// keeps the input that broke them), and in-memory vaults.
namespace karvel::fuzz {

// Stops the run with the property's name and the details when ok is false.
void require(bool ok, const char* property, const QString& details = {});

// The text with control characters and non-ASCII shown as escapes, for failure reports.
QString visible(const QString& text);
QString visible(const QStringList& texts);

// In-memory vault number `which` (0 or 1) holding the vault table, opened on first use and kept
// for the whole run; nothing reaches the disk.
Database& memoryVault(int which);

// Every row of the vault in guid order, all columns as the table holds them.
ResultSet vaultRows(Database& db);

}  // namespace karvel::fuzz
