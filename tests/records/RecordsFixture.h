#pragma once

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/MainWindow.h"
#include "store/Database.h"
#include "tests/support/TestVault.h"

namespace karvel::test {

// One stored record; what is left out takes the values a new record of the window would have.
struct Rec {
    QString guid{};
    QString description{};
    QString category{};
    QString type{};
    QString value1{};
    QString value2{};
    QString value3{};
    QString value4{};
    QString notes{};
    int deleted = 0;
    QString label2 = QStringLiteral("Password:");
    QString updatedAt = QStringLiteral("2025-01-02 03:04:05.678");
};

inline void insertRecord(Database& db, const Rec& r) {
    db.exec(QStringLiteral("INSERT INTO vault (guid, description, category, type, field1_label, "
                           "field1_value, field2_label, field2_value, field3_label, field3_value, "
                           "field4_label, field4_value, notes, deleted, updated_at) VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {r.guid, r.description, r.category, r.type, QStringLiteral("User:"), r.value1, r.label2,
             r.value2, QStringLiteral("url:"), r.value3, QStringLiteral("other:"), r.value4,
             r.notes, r.deleted, r.updatedAt});
}

// One stored value of a record, read past any cursor; null when the record is not there.
inline QVariant stored(Database& db, const QString& guid, const QString& column) {
    const ResultSet r = db.query(
        QStringLiteral("select ") + column + QStringLiteral(" from vault where guid = ?"), {guid});
    return r.rows.isEmpty() ? QVariant() : r.rows.at(0).at(0);
}

// A vault with the given records whose intro tour is switched off, so login leads to the list.
inline void makeVault(const TestVault& vault, const QList<Rec>& records) {
    Database db;
    vault.create(db);
    db.exec(QStringLiteral("update settings set do_not_show_again_1 = 1"));
    for (const Rec& r : records) insertRecord(db, r);
    db.close();
}

// The window of TestApp on the vault with a short search delay, shown, active and logged in to
// the record list.
struct RecordsApp : TestApp {
    explicit RecordsApp(const TestVault& vault)
        : TestApp(vault, [](Config& config) { config.searchDelayMs = 40; }) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qFatal("the window did not show");
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        login(kPassword);
        if (page() != QLatin1String("Tab_Main")) qFatal("login did not reach the list");
    }
};

// The descriptions the list shows, top to bottom.
inline QStringList listedDescriptions(const RecordsApp& app) {
    auto* grid = app.control<QAbstractItemView>("StringGrid_Vault");
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        out.append(grid->model()->index(row, 0).data().toString());
    return out;
}

}  // namespace karvel::test
