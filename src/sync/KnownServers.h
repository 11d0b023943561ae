#pragma once

#include <QString>

namespace karvel {
class Database;
}

namespace karvel::sync {

// The server addresses this vault has synced with as a client, kept in the vault itself (a
// vault may be any file, and karvel.ini belongs to the user, not to the vault). Plain SQL: the
// stock sqlcipher shell reads and writes it too. Throws Error on a database failure.
bool isKnownServer(Database& db, const QString& address);
void rememberServer(Database& db, const QString& address);

}  // namespace karvel::sync
