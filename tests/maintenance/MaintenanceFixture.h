#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "store/Statement.h"

namespace karvel {
class Database;
}

namespace karvel::test {

// One record with every column given, so snapshots can tell restored rows apart.
void addRecord(Database& db, const QString& guid, const QString& description, bool deleted = false);
// Every row of the vault with all its columns, in guid order.
QList<Row> vaultRows(Database& db);
// The schemas attached to the connection besides main.
QStringList attachedSchemas(Database& db);
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The settings row as "server|do_not_show_again_1".
QString settingsRow(Database& db);

}  // namespace karvel::test
