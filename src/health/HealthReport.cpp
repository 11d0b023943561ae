/*
 * Builds a vault's password health report. runHealthReport pages through the undeleted records by
 * rowid and flags old records as it goes. For each hidden second value that is not a one-time
 * code, it checks the zxcvbn entropy and the strength rule, then keeps only a Holder with the
 * password's SHA-1 digest. The Holder list then feeds findReused, which also fills a map from
 * digest to holder indices; the optional breached-list stage reuses that map to search each
 * distinct password once. sortFindings puts the result in report order at the end, also on a
 * cancelled run, and the remaining functions turn findings into text for people and for programs.
 */
#include "health/HealthReport.h"

#include <zxcvbn.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

#include "health/BreachedHashes.h"
#include "otp/Totp.h"
#include "passwords/PasswordStrength.h"
#include "store/Database.h"
#include "store/FieldMasking.h"
#include "store/TextFold.h"
#include "store/TimeStamp.h"

namespace karvel::health {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(HealthReport)
};

// Records read per locked unit: the lock is held briefly and the passwords of only this many
// records are in memory at once.
constexpr int kChunkRows = 1000;
// The progress callback fires after every 256th record and every 256th digest searched, plus at
// the start and end of each stage.
constexpr qint64 kProgressEvery = 256;

// What is kept of a record with a password once the password is gone.
struct Holder {
    QString guid;
    QString description;
    QByteArray digest;  // SHA-1 of the password's UTF-8 bytes, as the breached lists hash it
};

// A record's password: the second value when the hiding rule hides it and it is no one-time code.
std::optional<QString> passwordOf(const QString& label, const QString& value) {
    // Gives nothing for an empty value, a label MaskPassword does not hide, or a one-time code
    // secret, so such records count toward records but not toward passwords.
    if (value.isEmpty() || !MaskPassword(label) || otp::isOneTimeCodeField(label, value))
        return std::nullopt;
    return value;
}

// The record's last change: its update time, or its creation when the update time is unreadable
// or "never".
QDateTime lastChange(const QString& updatedAt, const QString& createdAt) {
    const QDateTime updated = timestamp::fromStoredText(updatedAt);
    // The text is compared with kNever as well as parsed, so a "never" update time falls back to
    // the creation time; when neither is usable the result is invalid, and no Old finding is made.
    if (updated.isValid() && updatedAt != QLatin1String(timestamp::kNever)) return updated;
    const QDateTime created = timestamp::fromStoredText(createdAt);
    if (created.isValid() && createdAt != QLatin1String(timestamp::kNever)) return created;
    return {};
}

Finding finding(FindingKind kind, const QString& guid, const QString& description) {
    Finding f;
    f.kind = kind;
    f.guid = guid;
    f.description = description;
    return f;
}

// By kind, then group, then the record list's order (folded description, then guid).
void sortFindings(QList<Finding>& findings) {
    // Folds each distinct description once, instead of inside every comparison of the sort.
    QHash<QString, QString> folds;
    for (const Finding& f : findings) {
        if (!folds.contains(f.description)) folds.insert(f.description, foldText(f.description));
    }
    // Ties fall through to guid, so the final order does not depend on the order in which the
    // findings were appended.
    std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.group != b.group) return a.group < b.group;
        const QString& fa = folds[a.description];
        const QString& fb = folds[b.description];
        if (fa != fb) return fa < fb;
        return a.guid < b.guid;
    });
}

// The records sharing a password, grouped; groups numbered from 1 in the order of the list of
// their first member.
void findReused(const QList<Holder>& holders, QList<Finding>& findings,
                QHash<QByteArray, QList<qsizetype>>& byDigest) {
    // Holds indices into holders, grouped by digest; the caller keeps this map for the breached
    // search.
    for (qsizetype i = 0; i < holders.size(); ++i) byDigest[holders.at(i).digest].append(i);
    QList<QList<qsizetype>> groups;
    // QHash iteration order is arbitrary, so groups are numbered only after the explicit sort
    // below.
    for (const QList<qsizetype>& members : std::as_const(byDigest)) {
        if (members.size() > 1) groups.append(members);
    }
    const auto firstOf = [&](const QList<qsizetype>& members) {
        QString first;
        for (qsizetype i : members) {
            // NUL sorts below every other character, so a description that is a prefix of another
            // sorts first ("Bank" before "Banking"), which matches sortFindings' folded
            // description, then guid, order.
            const QString key = foldText(holders.at(i).description) + QChar(0) + holders.at(i).guid;
            // The key always holds the separator and is never empty, so an empty first only means
            // that no member has been looked at yet.
            if (first.isEmpty() || key < first) first = key;
        }
        return first;
    };
    QList<QString> firsts;
    for (const QList<qsizetype>& members : groups) firsts.append(firstOf(members));
    QList<qsizetype> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return firsts.at(a) < firsts.at(b); });
    // Groups are numbered from 1: groups whose first members are "alpha" and "bank" get 1 and 2.
    int number = 0;
    for (qsizetype g : order) {
        ++number;
        for (qsizetype i : groups.at(g)) {
            Finding f = finding(FindingKind::Reused, holders.at(i).guid, holders.at(i).description);
            f.group = number;
            // Each member repeats its group's size, so three records sharing a password give three
            // findings with groupSize 3.
            f.groupSize = int(groups.at(g).size());
            findings.append(f);
        }
    }
}

}  // namespace

// Counts by scanning all findings, so the cost grows with their number.
qsizetype HealthReport::count(FindingKind kind) const {
    return std::count_if(findings.begin(), findings.end(),
                         [kind](const Finding& f) { return f.kind == kind; });
}

HealthReport runHealthReport(Database& db, const HealthOptions& options,
                             const std::atomic<bool>& cancel, const HealthProgress& progress) {
    HealthReport report;
    // Opened first, so that a file that cannot be read fails before the long part.
    std::optional<BreachedHashFile> breached;
    if (!options.breachedFile.isEmpty()) breached.emplace(options.breachedFile);

    // Used only for progress; records added or removed during the run can make the number actually
    // read differ, which the last Records progress call allows for.
    const qint64 total = db.query(QStringLiteral("select count(*) from vault where deleted = 0"))
                             .rows.value(0)
                             .value(0)
                             .toLongLong();
    const QDateTime yearAgo = options.now.addYears(-1);
    QList<Holder> holders;
    // Keyset paging: each chunk asks for rowids above the last one seen, starting below any rowid,
    // so no row is read twice and no offset has to be skipped.
    qint64 lastRowid = std::numeric_limits<qint64>::min();
    const auto report_progress = [&](HealthStage stage, qint64 done, qint64 all) {
        if (progress) progress(stage, done, all);
    };
    report_progress(HealthStage::Records, 0, total);
    for (bool more = true; more;) {
        const ResultSet chunk = db.query(
            QStringLiteral("select rowid, guid, description, field2_label, field2_value, "
                           "updated_at, created_at from vault where deleted = 0 and rowid > ? "
                           "order by rowid limit ?"),
            {lastRowid, kChunkRows});
        // A short chunk ends the loop; when the last chunk is exactly full, one more query runs
        // and returns no rows.
        more = chunk.rows.size() == kChunkRows;
        for (const Row& row : chunk.rows) {
            // Checked for every row; a cancel in this stage returns the sorted Old and Weak
            // findings made so far, with neither the reuse nor the breach stage run.
            if (cancel.load(std::memory_order_relaxed)) {
                report.cancelled = true;
                sortFindings(report.findings);
                return report;
            }
            lastRowid = row.at(0).toLongLong();
            const QString guid = row.at(1).toString();
            const QString description = row.at(2).toString();
            ++report.records;

            const QDateTime changed = lastChange(row.at(5).toString(), row.at(6).toString());
            // An invalid time, from unreadable or never-set timestamps, makes no Old finding.
            if (changed.isValid() && changed < yearAgo) {
                Finding f = finding(FindingKind::Old, guid, description);
                f.changed = changed;
                report.findings.append(f);
            }

            const std::optional<QString> password =
                passwordOf(row.at(3).toString(), row.at(4).toString());
            if (password) {
                ++report.passwords;
                QByteArray utf8 = password->toUtf8();
                // The one UTF-8 copy serves both the zxcvbn estimate and the digest below.
                const double bits = ZxcvbnMatch(utf8.constData(), nullptr, nullptr);
                const bool failsRule = !meetsStrengthRule(*password);
                // Either test alone makes a Weak finding; findingDetail later names whichever of
                // the two applied.
                if (bits < kWeakEntropyBits || failsRule) {
                    Finding f = finding(FindingKind::Weak, guid, description);
                    f.entropyBits = bits;
                    f.failsRule = failsRule;
                    report.findings.append(f);
                }
                holders.append(
                    {guid, description, QCryptographicHash::hash(utf8, QCryptographicHash::Sha1)});
                // Overwrites the UTF-8 copy once both the estimate and the digest have been taken.
                utf8.fill('\0');
            }
            if (report.records % kProgressEvery == 0)
                report_progress(HealthStage::Records, report.records, total);
        }
    }
    // qMax keeps done from exceeding all when more records were read than were first counted.
    report_progress(HealthStage::Records, report.records, qMax(total, report.records));

    QHash<QByteArray, QList<qsizetype>> byDigest;
    findReused(holders, report.findings, byDigest);

    if (breached) {
        // In digest order, so that searches one after the other read near each other.
        QList<QByteArray> digests = byDigest.keys();
        std::sort(digests.begin(), digests.end());
        qint64 done = 0;
        report_progress(HealthStage::Breached, 0, digests.size());
        for (const QByteArray& digest : std::as_const(digests)) {
            // On cancel the loop stops and breachedChecked stays false; the findings made so far
            // are kept and still sorted.
            if (cancel.load(std::memory_order_relaxed)) {
                report.cancelled = true;
                break;
            }
            // May throw Error for a malformed or unordered file, in which case runHealthReport
            // returns no report.
            const qint64 seen = breached->count(digest);
            if (seen > 0) {
                for (qsizetype i : byDigest.value(digest)) {
                    Finding f = finding(FindingKind::Breached, holders.at(i).guid,
                                        holders.at(i).description);
                    f.seen = seen;
                    report.findings.append(f);
                }
            }
            if (++done % kProgressEvery == 0)
                report_progress(HealthStage::Breached, done, digests.size());
        }
        // Only a complete search sets breachedChecked and sends the final progress call.
        if (!report.cancelled) {
            report.breachedChecked = true;
            report_progress(HealthStage::Breached, done, digests.size());
        }
    }
    sortFindings(report.findings);
    return report;
}

QString kindName(FindingKind kind) {
    switch (kind) {
        case FindingKind::Weak:
            return Text::tr("weak password");
        case FindingKind::Reused:
            return Text::tr("reused password");
        case FindingKind::Old:
            return Text::tr("not changed for a year");
        case FindingKind::Breached:
            return Text::tr("breached password");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

QString kindKeyword(FindingKind kind) {
    switch (kind) {
        case FindingKind::Weak:
            return QStringLiteral("weak");
        case FindingKind::Reused:
            return QStringLiteral("reused");
        case FindingKind::Old:
            return QStringLiteral("old");
        case FindingKind::Breached:
            return QStringLiteral("breached");
    }
    return {};
}

QString findingDetail(const Finding& f) {
    switch (f.kind) {
        case FindingKind::Weak: {
            QStringList parts;
            // Only the reasons that apply are joined: entropy 12.3 together with failsRule gives
            // "about 12.3 bits of entropy, under 26.6; fewer than 8 characters ...".
            if (f.entropyBits < kWeakEntropyBits)
                parts.append(Text::tr("about %1 bits of entropy, under %2")
                                 .arg(f.entropyBits, 0, 'f', 1)
                                 .arg(kWeakEntropyBits, 0, 'f', 1));
            if (f.failsRule)
                parts.append(
                    Text::tr("fewer than 8 characters or fewer than 3 of the kinds "
                             "upper case, lower case, digit, symbol"));
            return parts.join(QStringLiteral("; "));
        }
        case FindingKind::Reused:
            return Text::tr("group %1: %2 records share this password")
                .arg(f.group)
                .arg(f.groupSize);
        case FindingKind::Old:
            return Text::tr("last changed on %1")
                .arg(f.changed.toString(QStringLiteral("yyyy-MM-dd")));
        case FindingKind::Breached:
            return Text::tr("seen %1 times in breaches").arg(f.seen);
    }
    return {};
}

// Uses fixed one-decimal numbers and untranslated words, so a password of 12.34 bits that fails
// the rule gives "entropy=12.3;rule=fail".
QString findingData(const Finding& f) {
    switch (f.kind) {
        case FindingKind::Weak:
            return QStringLiteral("entropy=%1;rule=%2")
                .arg(f.entropyBits, 0, 'f', 1)
                .arg(f.failsRule ? QStringLiteral("fail") : QStringLiteral("pass"));
        case FindingKind::Reused:
            return QStringLiteral("group=%1;size=%2").arg(f.group).arg(f.groupSize);
        case FindingKind::Old:
            return QStringLiteral("changed=%1")
                .arg(f.changed.toString(QStringLiteral("yyyy-MM-dd")));
        case FindingKind::Breached:
            return QStringLiteral("seen=%1").arg(f.seen);
    }
    return {};
}

}  // namespace karvel::health
