#pragma once

#include <QtGlobal>

namespace karvel {

class Database;

// Removes for good every record whose deleted flag is set; returns how many went.
qint64 PurgeDeleted(Database& db);

}  // namespace karvel
