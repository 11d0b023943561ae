#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

namespace karvel {
class Database;
}

namespace karvel::health {

// The health of the passwords a vault holds, for every record not deleted. A record's password is
// its second value when the hiding rule hides it and it is not a one-time code secret. The report
// holds the findings and never a password: passwords are looked at one record at a time and only
// their SHA-1 digests are kept, to find the reused ones and to search the breached list.
//
// It runs on any one thread, takes the connection lock for one short read at a time, writes
// nothing, and can be cancelled from another thread through the flag it is given. Failures of the
// vault or the breached list throw Error.

enum class FindingKind { Weak, Reused, Old, Breached };
inline constexpr FindingKind kFindingKinds[] = {FindingKind::Weak, FindingKind::Reused,
                                                FindingKind::Old, FindingKind::Breached};

// zxcvbn's estimate under which a password is weak: 10^8 guesses, where the original zxcvbn's
// score 2 ends.
inline constexpr double kWeakEntropyBits = 26.6;

struct Finding {
    FindingKind kind = FindingKind::Weak;
    QString guid;
    QString description;
    double entropyBits = 0;  // Weak
    bool failsRule = false;  // Weak: fails the strength rule of master passwords
    int group = 0;           // Reused: the records sharing one password share a group number
    int groupSize = 0;       // Reused
    QDateTime changed;       // Old: the record's last change
    qint64 seen = 0;         // Breached: how often the breached list saw the password
};

struct HealthOptions {
    QString breachedFile;  // empty: no breached search
    QDateTime now = QDateTime::currentDateTime();
};

struct HealthReport {
    // By kind in the order of kFindingKinds; in a kind by group, then in the record list's order.
    QList<Finding> findings;
    qint64 records = 0;    // records looked at
    qint64 passwords = 0;  // of them with a password
    bool breachedChecked = false;
    bool cancelled = false;  // then the findings are those made so far

    qsizetype count(FindingKind kind) const;
};

enum class HealthStage { Records, Breached };
// Progress in a stage: done out of total (records, then distinct passwords searched).
using HealthProgress = std::function<void(HealthStage stage, qint64 done, qint64 total)>;

HealthReport runHealthReport(Database& db, const HealthOptions& options,
                             const std::atomic<bool>& cancel, const HealthProgress& progress = {});

// The kind's name and a finding's detail for people, in the interface language.
QString kindName(FindingKind kind);
QString findingDetail(const Finding& finding);
// The same for programs, the same in every language: "weak", "reused", "old", "breached"; the
// detail as name=value pairs joined by ';' ("entropy=12.3;rule=fail", "group=1;size=2",
// "changed=2024-01-31", "seen=42").
QString kindKeyword(FindingKind kind);
QString findingData(const Finding& finding);

}  // namespace karvel::health
