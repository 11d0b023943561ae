/*
 * Deletes every vault row whose deleted flag is set, in one statement.
 */
#include "maintenance/Purge.h"

#include "store/Database.h"

namespace karvel {

qint64 PurgeDeleted(Database& db) {
    return db.exec(QStringLiteral("delete from vault where deleted"));
}

}  // namespace karvel
