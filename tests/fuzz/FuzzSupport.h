#pragma once

#include <QString>
#include <QStringList>

#include "store/Database.h"

// What every fuzz target shares: a Qt core application for the whole run, property checks that
// stop the run as a crash (so libFuzzer keeps the input that broke them), and an in-memory vault.
namespace karvel::fuzz {

// Call from LLVMFuzzerInitialize.
void startApplication();

// Stops the run with the property's name and the details when ok is false.
void require(bool ok, const char* property, const QString& details = {});

// The text with control characters and non-ASCII shown as escapes, for failure reports.
QString visible(const QString& text);
QString visible(const QStringList& texts);

// Opens db on a fresh in-memory database holding the vault table (nothing on disk).
void openMemoryVault(Database& db);

// Every row of the vault in guid order, all columns as the table holds them.
ResultSet vaultRows(Database& db);

}  // namespace karvel::fuzz
