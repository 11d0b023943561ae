#include "sync/SyncState.h"

namespace karvel::sync {

void SyncCounters::clear() {
    inserted = 0;
    updated = 0;
    ignored = 0;
    total = 0;
}

void SyncCounters::count(const QString& status) {
    if (status == QLatin1String("inserted")) {
        ++inserted;
    } else if (status == QLatin1String("updated")) {
        ++updated;
    } else if (status == QLatin1String("ignored")) {
        ++ignored;
    }
    ++total;
}

void SyncState::clearCounters() {
    merge.clear();
    send.clear();
}

namespace {

QString counts(const SyncCounters& c) {
    const QString nl = QStringLiteral("\r\n");
    return QStringLiteral("inserted: ") + QString::number(c.inserted.load()) + nl +
           QStringLiteral("updated: ") + QString::number(c.updated.load()) + nl +
           QStringLiteral("ignored: ") + QString::number(c.ignored.load()) + nl +
           QStringLiteral("total: ") + QString::number(c.total.load());
}

}  // namespace

QString sendSummary(const SyncCounters& counters) {
    return QStringLiteral("#OK - Registos enviados com sucesso: \r\n") + counts(counters);
}

QString receiveSummary(const SyncCounters& counters) {
    return QStringLiteral("#OK - Registos recebidos com sucesso\r\n") + counts(counters);
}

}  // namespace karvel::sync
