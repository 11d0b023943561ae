#pragma once

#include <QString>

#include "platform/LogSink.h"

namespace karvel {

class Database;

QString Get_Create_Settings_SQL();
QString Get_Insert_Settings_SQL();
QString Get_Create_Vault_SQL();
QString Get_Create_Index_SQL();

// What an attempt to open or build the vault ended with; message is the text to show the user
// when ok is false.
struct OpenOutcome {
    bool ok = false;
    QString message;
};

// (Re)opens the one connection on path with password as the key. incorrectPasswordMessage is the
// login's message in the current language; a failure reports it followed by the database path.
OpenOutcome ConnectDataBase(Database& db, const QString& path, const QString& password,
                            const QString& incorrectPasswordMessage, const LogSink& log);

// Connects and creates whatever part of the schema is missing.
OpenOutcome CreateDatabase(Database& db, const QString& path, const QString& password,
                           const QString& incorrectPasswordMessage, const LogSink& log);

// Drops and recreates the vault table; every record is lost, the settings row stays.
OpenOutcome RecreateTable(Database& db, const QString& path, const QString& password,
                          const QString& incorrectPasswordMessage, const LogSink& log);

}  // namespace karvel
