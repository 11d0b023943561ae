#pragma once

#include <QString>
#include <QStringList>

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

// A word that occurs in about a third of the generated records, and one that occurs in a few.
inline const QString kCommonWord = QStringLiteral("conta");
inline const QString kRareWord = QStringLiteral("zebrafish");

}  // namespace karvel::bench
