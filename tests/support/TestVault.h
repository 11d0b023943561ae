#pragma once

#include <QMetaObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/AppContext.h"
#include "platform/Config.h"
#include "tests/support/ScriptedDialogs.h"

namespace karvel {

class MainWindow;

namespace test {

inline const QString kPassword = QStringLiteral("Str0ng!Pass");

// A throw-away home: the documents folder, vault and karvel.ini of one test, removed afterwards.
class TestVault {
  public:
    TestVault();

    QString home() const { return dir_.path(); }
    QString documents() const;
    QString databasePath() const { return config_.databasePath(); }
    QString iniPath() const { return config_.iniPath(); }
    const Config& config() const { return config_; }
    // What a test changes before a window is made on this vault.
    Config& config() { return config_; }

    // Creates the vault with the schema and leaves db open on it.
    void create(Database& db, const QString& password = kPassword) const;

    // The environment a child process needs so that its documents folder is this one.
    QProcessEnvironment environment() const;

  private:
    QTemporaryDir dir_;
    Config config_;
};

// Runs the sqlcipher shell on a file with PRAGMA key and returns what it printed (stdout and
// stderr together); exitCode receives its exit status.
QString sqlcipherShell(const QString& path, const QString& password, const QString& sql,
                       int* exitCode = nullptr);

// A whole window on a test vault, with scripted dialogs.
struct TestApp {
    // adjust changes the window's configuration before the window is made.
    explicit TestApp(const TestVault& vault, const std::function<void(Config&)>& adjust = {});
    ~TestApp();
    ScriptedDialogs dialogs;
    AppContext ctx;
    std::unique_ptr<MainWindow> window;

    // Types into the login boxes and presses the login button, once it takes presses again after
    // a wrong password.
    void login(const QString& password, const QString& confirmation = {});
    // Lets the window's long work (backup, import, ...) run to its end, what follows it included.
    void finishLongWork();

    // The window's control of that name and type; a missing one ends the test program, so a
    // renamed control shows as the name it lost.
    template <typename T = QWidget>
    T* control(const char* name) const {
        return static_cast<T*>(findControl(name, T::staticMetaObject));
    }
    // A left click on the named control.
    void click(const char* name) const;
    // The objectName of the page that shows.
    QString page() const;

  private:
    QObject* findControl(const char* name, const QMetaObject& type) const;
};

}  // namespace test
}  // namespace karvel
