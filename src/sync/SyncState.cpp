/*
 * Keeps the run's sync counts and turns them into the summary lines a phase ends with. Each count
 * is a separate atomic bumped by the methods below, and the summaries read those counts and put
 * them under a head line in the wording the caller asks for: translated for the window, fixed for
 * karvel-cli.
 */
#include "sync/SyncState.h"

#include <QCoreApplication>

namespace karvel::sync {

// Each count is reset on its own, so a reader running alongside may see some counts cleared and
// others not yet.
void SyncCounters::clear() {
    inserted = 0;
    updated = 0;
    ignored = 0;
    total = 0;
}

// The total is bumped for every call, so with the statuses "inserted", "updated" and "other" the
// counts end as inserted 1, updated 1, ignored 0, total 3.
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

struct Text {
    Q_DECLARE_TR_FUNCTIONS(SyncState)
};

// One "name: value" line per count, joined with CRLF and with no line end after the total. The
// names stay in English in both wordings.
QString counts(const SyncCounters& c) {
    const QString nl = QStringLiteral("\r\n");
    return QStringLiteral("inserted: ") + QString::number(c.inserted.load()) + nl +
           QStringLiteral("updated: ") + QString::number(c.updated.load()) + nl +
           QStringLiteral("ignored: ") + QString::number(c.ignored.load()) + nl +
           QStringLiteral("total: ") + QString::number(c.total.load());
}

}  // namespace

// The head line is followed by CRLF and then the four count lines.
QString sendSummary(const SyncCounters& counters, SummaryWording wording) {
    const QString head = wording == SummaryWording::Interface
                             ? Text::tr("#OK - Records sent successfully: ")
                             : QStringLiteral("#OK - Registos enviados com sucesso: ");
    return head + QStringLiteral("\r\n") + counts(counters);
}

QString receiveSummary(const SyncCounters& counters, SummaryWording wording) {
    const QString head = wording == SummaryWording::Interface
                             ? Text::tr("#OK - Records received successfully")
                             : QStringLiteral("#OK - Registos recebidos com sucesso");
    return head + QStringLiteral("\r\n") + counts(counters);
}

// The Fixed wording returns the shared constant unchanged, so callers that compare the text with
// kSendFailed still match.
QString sendFailed(SummaryWording wording) {
    return wording == SummaryWording::Interface
               ? Text::tr("#ERROR - An error occurred while sending the records")
               : kSendFailed;
}

QString receiveFailed(SummaryWording wording) {
    return wording == SummaryWording::Interface
               ? Text::tr("#ERROR - An error occurred while receiving the records")
               : kReceiveFailed;
}

}  // namespace karvel::sync
