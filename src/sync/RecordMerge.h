#pragma once

#include <QJsonObject>
#include <QString>

#include "platform/LogSink.h"

namespace karvel {
class Database;
}

namespace karvel::sync {

struct SyncCounters;

// Merges one received record JSON into the vault and returns "inserted", "updated" or "ignored":
// a new guid is inserted, a copy updated strictly later (compared as date-times) overwrites the
// local one, anything else is left alone. The look-up, the write and the counting are one locked
// unit. Every member is read before anything is written, so a record with a missing member or an
// unreadable time stamp changes nothing. Failures are thrown to the caller. Log lines name the
// guid only.
QString HandleRecordSync(Database& db, const QJsonObject& record, SyncCounters& counters,
                         const LogSink& clientLog);

}  // namespace karvel::sync
