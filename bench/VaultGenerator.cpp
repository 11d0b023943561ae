/*
 * Makes deterministic benchmark inputs and keeps them in a cache folder. generatedRecord derives
 * each record from its index alone; fillVault and createVault write such records into a vault, and
 * cachedCsv writes them as CSV. cachedFile guards each cached input with a per-name lock and a
 * .part name that is renamed on completion. cachedVaultFolder also settles a vault once per
 * process per size.
 */
#include "bench/VaultGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSet>
#include <cstdio>

#include "maintenance/CsvExport.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/SearchIndex.h"
#include "store/VaultSettings.h"

namespace karvel::bench {

namespace {

// Words drawn at random for descriptions, notes and the last field value. Neither kCommonWord nor
// kRareWord is among them, so they appear only where generatedRecord adds them.
const QStringList kWords = {
    QStringLiteral("acção"),     QStringLiteral("João"),    QStringLiteral("palavra"),
    QStringLiteral("segurança"), QStringLiteral("câmara"),  QStringLiteral("início"),
    QStringLiteral("página"),    QStringLiteral("número"),  QStringLiteral("informação"),
    QStringLiteral("endereço"),  QStringLiteral("família"), QStringLiteral("crédito"),
    QStringLiteral("cartão"),    QStringLiteral("serviço"), QStringLiteral("público"),
    QStringLiteral("código"),    QStringLiteral("último"),  QStringLiteral("rápido"),
    QStringLiteral("fácil"),     QStringLiteral("útil"),    QStringLiteral("casa"),
    QStringLiteral("trabalho"),  QStringLiteral("escola"),  QStringLiteral("loja"),
    QStringLiteral("viagem"),    QStringLiteral("saúde"),   QStringLiteral("médico"),
    QStringLiteral("farmácia"),  QStringLiteral("Lisboa"),  QStringLiteral("Porto"),
    QStringLiteral("Coimbra"),   QStringLiteral("Faro"),
};

QString words(QRandomGenerator& rng, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out.append(kWords.at(int(rng.bounded(kWords.size()))));
    return out.join(QLatin1Char(' '));
}

}  // namespace

QStringList generatedRecord(int index) {
    // The seed depends only on index, so a record is the same in every run and process. The order
    // of the rng calls below fixes every text, so changing that order changes all records.
    QRandomGenerator rng(quint32(index) * 2654435761u + 17);
    const QString category = QStringLiteral("Categoria %1").arg(index % 30);
    const QString type = QStringLiteral("Tipo %1").arg(index % 10);
    QString description = words(rng, 3) + QStringLiteral(" %1").arg(index);
    // Every index divisible by 3 (0, 3, 6, ...) gets kCommonWord.
    if (index % 3 == 0) description += QStringLiteral(" conta");
    QString notes = words(rng, 20);
    // Only indices 7, 20007, 40007, ... get kRareWord: five records in 100000.
    if (index % 20000 == 7) notes += QStringLiteral(" zebrafish");
    return {category,
            type,
            description,
            QStringLiteral("User:"),
            QStringLiteral("utilizador%1@exemplo.pt").arg(index),
            QStringLiteral("Password:"),
            QStringLiteral("Pw%1!x%2").arg(rng.generate(), 0, 16).arg(index),
            QStringLiteral("url:"),
            QStringLiteral("https://servico%1.exemplo.pt/entrar").arg(index % 500),
            QStringLiteral("other:"),
            words(rng, 2),
            notes};
}

void fillVault(Database& db, int count, const QString& guidPrefix) {
    Database::Session session = db.session();
    // One transaction wraps all inserts, so the records commit together rather than one write per
    // row.
    session.exec(QStringLiteral("BEGIN"));
    Statement insert =
        session.prepare(QStringLiteral("INSERT INTO vault (guid, category, type, description, "
                                       "field1_label, field1_value, field2_label, "
                                       "field2_value, field3_label, field3_value, field4_label, "
                                       "field4_value, notes, deleted, updated_at) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < count; ++i) {
        const QStringList fields = generatedRecord(i);
        insert.reset();
        // Index 42 with the default prefix gives {gen-00000042}, the index zero-padded to eight
        // digits.
        insert.bind(1, QStringLiteral("{%1-%2}").arg(guidPrefix).arg(i, 8, 10, QLatin1Char('0')));
        for (int f = 0; f < fields.size(); ++f) insert.bind(f + 2, fields.at(f));
        // One record in 20 (0, 20, 40, ...) is marked deleted.
        insert.bind(14, i % 20 == 0 ? 1 : 0);
        insert.bind(15, QStringLiteral("2026-01-01 10:00:00.000"));
        insert.run();
    }
    session.exec(QStringLiteral("COMMIT"));
}

void createVault(const QString& path, int count) {
    QFile::remove(path);
    Database db;
    const OpenOutcome created =
        CreateDatabase(db, path, kBenchPassword, QStringLiteral("wrong"), LogSink());
    if (!created.ok) qFatal("cannot create %s: %s", qPrintable(path), qPrintable(created.message));
    fillVault(db, count);
    db.close();
}

QString cacheFolder() {
    // Chosen once per process: the environment is read and the folder made at the first call only.
    static const QString folder = [] {
        const QString chosen = qEnvironmentVariableIsEmpty("KARVEL_BENCH_CACHE")
                                   ? QStringLiteral(KARVEL_BENCH_CACHE_DIR)
                                   : qEnvironmentVariable("KARVEL_BENCH_CACHE");
        if (!QDir().mkpath(chosen)) qFatal("cannot make the cache folder %s", qPrintable(chosen));
        return QDir(chosen).absolutePath();
    }();
    return folder;
}

QString cachedFile(const QString& name, const std::function<void(const QString& partPath)>& make) {
    const QDir folder(cacheFolder());
    const QString path = folder.filePath(name);
    // One lock a name: a slow input in the making holds up nobody who needs another.
    QLockFile lock(path + QStringLiteral(".lock"));
    // A stale time of 0 keeps the lock from being taken over by age while a slow make holds it;
    // the lock is released when lock goes out of scope on return.
    lock.setStaleLockTime(0);
    if (!lock.lock()) qFatal("cannot lock the cache folder %s", qPrintable(folder.path()));
    // Checked only once locked, so a process that waited finds what the holder finished.
    if (QFileInfo::exists(path)) return path;
    const QString part = path + QStringLiteral(".part");
    // A .part left by a cut-short run may be a folder or a file, so both are cleared.
    QDir(part).removeRecursively();
    QFile::remove(part);
    std::fprintf(stderr, "making %s (kept for later runs)\n", qPrintable(path));
    make(part);
    // Renaming only after make returns is what keeps half-made inputs out of sight.
    if (!QDir().rename(part, path)) qFatal("cannot rename %s", qPrintable(part));
    return path;
}

namespace {

// Opens the vault the way a login does (which brings an older file up to this build's schema),
// brings the search index up to date and leaves the WAL empty.
void settleVault(const QString& path, bool dismissIntro) {
    Database db;
    const OpenOutcome opened =
        CreateDatabase(db, path, kBenchPassword, QStringLiteral("wrong"), LogSink());
    if (!opened.ok) qFatal("cannot open %s: %s", qPrintable(path), qPrintable(opened.message));
    {
        Database::Session session = db.session();
        if (!search_index::refresh(session)) qFatal("cannot build the search index");
    }
    if (dismissIntro) vaultSettings::dismissIntro(db);
    // A truncating checkpoint moves the WAL into the main file and empties it. The cached file
    // then stands alone, and no benchmark pays for checkpointing.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
}

}  // namespace

QString cachedVaultFolder(int count) {
    // For 100000 records the name is vault-v1-100000; a freshly made vault is settled with the
    // intro dismissed.
    const QString folder =
        cachedFile(QStringLiteral("vault-v1-%1").arg(count), [count](const QString& part) {
            if (!QDir().mkpath(part)) qFatal("cannot make %s", qPrintable(part));
            const QString path = QDir(part).filePath(QStringLiteral("karvel.db"));
            createVault(path, count);
            settleVault(path, true);
        });
    // Counts settled in this process: each count is settled once per process, whether it was just
    // made or found in the cache.
    static QSet<int> settled;
    if (!settled.contains(count)) {
        settleVault(QDir(folder).filePath(QStringLiteral("karvel.db")), false);
        settled.insert(count);
    }
    return folder;
}

QString cachedCsv(int count) {
    return cachedFile(QStringLiteral("records-v1-%1.csv").arg(count), [count](const QString& part) {
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(part));
        QByteArray buffer;
        for (int i = 0; i < count; ++i) {
            buffer += csvRecord(generatedRecord(i)).toUtf8() + "\r\n";
            // Written in 1 MiB chunks so memory stays bounded whatever the count; lines end in CR
            // LF.
            if (buffer.size() > (1 << 20)) {
                file.write(buffer);
                buffer.clear();
            }
        }
        if (file.write(buffer) != buffer.size() || !file.flush())
            qFatal("cannot write %s", qPrintable(part));
    });
}

}  // namespace karvel::bench
