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

// A whole window on the vault, logged in and shown, with short timers.
struct RecordsApp {
    explicit RecordsApp(const TestVault& vault) : ctx(shortTimers(vault.config()), dialogs) {
        window = std::make_unique<MainWindow>(ctx);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qFatal("the window did not show");
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        window->findChild<QLineEdit*>(QStringLiteral("v_password_1"))->setText(kPassword);
        window->findChild<QPushButton*>(QStringLiteral("B_Login_000"))->click();
        if (window->currentPage()->objectName() != QLatin1String("Tab_Main"))
            qFatal("login did not reach the list");
    }
    ~RecordsApp() {
        window.reset();
        ctx.db.close();
    }

    template <typename T = QWidget>
    T* control(const char* name) const {
        T* widget = window->findChild<T*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    QString page() const { return window->currentPage()->objectName(); }
    void click(const char* name) const { QTest::mouseClick(control(name), Qt::LeftButton); }

    static Config shortTimers(Config config) {
        config.searchDelayMs = 40;
        return config;
    }

    ScriptedDialogs dialogs;
    AppContext ctx;
    std::unique_ptr<MainWindow> window;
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
