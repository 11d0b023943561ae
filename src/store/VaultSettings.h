#pragma once

#include <QString>

namespace karvel {

class Database;

// What the window keeps inside the vault rather than in karvel.ini: the `settings` table, whose
// one row (line 1) the schema creates. Each call is one statement on the shared connection and
// throws Error with SQLite's text on failure.
namespace vaultSettings {

// Whether the intro tour is no longer shown after a login: its box was ticked, or the settings
// row is missing (a vault made elsewhere) and there is nothing to read.
bool introDismissed(Database& db);
void dismissIntro(Database& db);

// The address of the sync server last found on the network, or an empty text.
QString syncServer(Database& db);
void setSyncServer(Database& db, const QString& address);

}  // namespace vaultSettings
}  // namespace karvel
