/*
 * Shared helpers for the fuzz targets. require aborts the process when a property fails, so
 * libFuzzer records the input as a crash. visible escapes text for readable reports. memoryVault
 * keeps two in-memory databases that are opened once and live for the whole run.
 * LLVMFuzzerInitialize creates the core application once, before any input is tried.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "store/Schema.h"

namespace karvel::fuzz {

void require(bool ok, const char* property, const QString& details) {
    if (ok) return;
    std::fprintf(stderr, "\n*** property broken: %s\n%s\n", property, qUtf8Printable(details));
    // abort need not flush stdio streams, so the report is flushed first.
    std::fflush(stderr);
    std::abort();
}

QString visible(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\') {
            out += QStringLiteral("\\\\");
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString visible(const QStringList& texts) {
    QStringList shown;
    for (const QString& t : texts) shown.append(QLatin1Char('"') + visible(t) + QLatin1Char('"'));
    return QLatin1Char('[') + shown.join(QStringLiteral(", ")) + QLatin1Char(']');
}

Database& memoryVault(int which) {
    static Database vaults[2];
    Database& db = vaults[which];
    // The table is created only when the vault is first opened. Later calls return the database
    // with whatever rows the caller left, so each target clears them itself.
    if (!db.isOpen()) {
        db.setConnection(QStringLiteral(":memory:"), QStringLiteral("fuzz"));
        db.open();
        db.exec(Get_Create_Vault_SQL());
    }
    return db;
}

ResultSet vaultRows(Database& db) {
    return db.query(QStringLiteral("SELECT * FROM vault ORDER BY guid"));
}

}  // namespace karvel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // These are static because QCoreApplication keeps references to argc and argv after its
    // constructor returns.
    static int argc = 1;
    static char name[] = "karvel-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives for the whole run; libFuzzer ends the process without unwinding.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    return 0;
}
