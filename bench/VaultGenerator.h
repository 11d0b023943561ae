#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace karvel {
class Database;
}

namespace karvel::bench {

inline const QString kBenchPassword = QStringLiteral("B3nch!Mark");

// One generated record's texts in the vault's column order from category to notes (12 fields).
QStringList generatedRecord(int index);

// Fills db (open, schema in place) with count generated records in one transaction: realistic
// texts with accented Portuguese words, 30 categories, 10 types, 5% deleted. guids are derived
// from the index and a prefix, so two vaults can share records.
void fillVault(Database& db, int count, const QString& guidPrefix = QStringLiteral("gen"));

// A fresh vault file at path with count records; returns with the connection closed.
void createVault(const QString& path, int count);

// The folder where generated inputs stay between runs: $KARVEL_BENCH_CACHE, or cache/ in the
// bench build tree.
QString cacheFolder();

// cacheFolder()/name, made by make(partPath) unless it is there already. make writes a file or
// folder under a name of its own, renamed once complete, all under a lock file: a run that is cut
// short, or a second bench process at the same time, never sees a half-made input. The names of
// generated inputs carry the generator's version, so a changed generator makes new ones.
QString cachedFile(const QString& name, const std::function<void(const QString& partPath)>& make);

// A documents folder holding karvel.db with count generated records, made once: the search index
// built and the intro tour dismissed, as after a person's first logins. Every call brings the
// vault up to the schema of this build (untimed work a benchmark should not pay for).
QString cachedVaultFolder(int count);

// The same records in karvel-cli's CSV form, 12 fields a line.
QString cachedCsv(int count);

// A word that occurs in about a third of the generated records, and one that occurs in a few.
inline const QString kCommonWord = QStringLiteral("conta");
inline const QString kRareWord = QStringLiteral("zebrafish");

}  // namespace karvel::bench
