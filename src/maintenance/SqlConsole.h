#pragma once

#include <QString>

#include "store/Statement.h"

namespace karvel {

class Database;

// What one run of the SQL console gave: the rows of a query, or nothing for a statement.
struct SqlConsoleResult {
    bool opened = false;  // true when the text ran as a query; result holds its rows
    ResultSet result;
};

// The console's test: the first six characters are "select" or "PRAGMA", ignoring letter case.
// A text that starts with a blank, a line break or a comment is not a query.
bool isQueryText(const QString& text);

// Runs the user's own text on the vault. A query fetches every row of its first statement; any
// other text runs as one batch of statements, each committed at once unless the text opens a
// transaction itself. Throws Error with the engine's text.
SqlConsoleResult runConsoleSql(Database& db, const QString& text);

// The text of one result value as the grid shows it: NULL as an empty cell.
QString consoleCellText(const QVariant& value);

}  // namespace karvel
