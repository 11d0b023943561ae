#pragma once

#include <QWidget>

#include "update/Updater.h"

namespace karvel {

class Navigator;

// Tab_Update: shown instead of the login when a newer version is published; its one way on is
// the update.
class UpdatePage : public QWidget {
    Q_OBJECT
  public:
    explicit UpdatePage(Navigator& nav);

    // UpdateWindowsApp; a failing step is reported with its text and the page stays.
    void b_update_045Click();

    // What the update works on, replaceable so that it can run against a stand-in program file:
    // the running program file, how the new one is started and how this one ends.
    void setRunningProgram(const QString& path) { runningProgram_ = path; }
    void setLauncher(Updater::Launcher launcher) { launcher_ = std::move(launcher); }
    void setQuitter(Updater::Quitter quitter) { quitter_ = std::move(quitter); }
    Updater::Settings updateSettings() const;

  private:
    Navigator& nav_;
    QString runningProgram_;
    Updater::Launcher launcher_;
    Updater::Quitter quitter_;
};

}  // namespace karvel
