#pragma once

#include <QWidget>

#include "update/Updater.h"

class QLabel;
class QPushButton;

namespace karvel {

class Navigator;

// Tab_Update: shown instead of the login when a newer version is published. Its way on is the
// update; when the update cannot be made (a failed attempt, a copy this process may not replace,
// a copy that a package manager updates) the continue button leads to the login page instead.
class UpdatePage : public QWidget {
    Q_OBJECT
  public:
    explicit UpdatePage(Navigator& nav);

    // UpdateWindowsApp; a failing step is reported with its text, the page stays and offers the
    // continue button.
    void b_update_045Click();
    // Continue without updating: the login page.
    void b_continue_047Click();

    // How the new program is started and how this one ends, replaceable so that an update can
    // run against a stand-in program file (Config::programFile).
    void setLauncher(Updater::Launcher launcher) { launcher_ = std::move(launcher); }
    void setQuitter(Updater::Quitter quitter) { quitter_ = std::move(quitter); }
    Updater::Settings updateSettings() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString runningProgram() const;
    // Why this copy cannot replace its own file, in the current language; empty when it can.
    QString blockedText() const;
    void showBlockedText();

    Navigator& nav_;
    Updater::Launcher launcher_;
    Updater::Quitter quitter_;
    QLabel* blocked_ = nullptr;
    QPushButton* continue_ = nullptr;
};

}  // namespace karvel
