#pragma once

#include <QWidget>

#include "update/Updater.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace karvel {

class Navigator;

// Tab_Update: shown instead of the login when a newer version is published. Its way on is the
// update; when the update cannot be made (a failed or cancelled attempt, a copy this process may
// not replace, a copy that a package manager updates) the continue button leads to the login page
// instead. The download runs while the window goes on taking input, so that it can be cancelled.
class UpdatePage : public QWidget {
    Q_OBJECT
  public:
    explicit UpdatePage(Navigator& nav);

    // Sets the page's texts in the language installed; the status tells the versions found at
    // start-up.
    void retranslate();

    // Starts UpdateWindowsApp; a failing step is reported with its text, the page stays and
    // offers the continue button.
    void b_update_045Click();
    // Ends the download under way; the program stays as it was, and the continue button shows.
    void b_cancel_updateClick();
    // Continue without updating: the login page.
    void b_continue_047Click();

    // How the new program is started and how this one ends, replaceable so that an update can
    // run against a stand-in program file (Config::programFile).
    void setLauncher(Updater::Launcher launcher) { launcher_ = std::move(launcher); }
    void setQuitter(Updater::Quitter quitter) { quitter_ = std::move(quitter); }
    Updater::Settings updateSettings() const;

  protected:
    void showEvent(QShowEvent* event) override;
    // Leaving the page (the lock, closing the window) cancels a download under way: an update
    // is made only while the page that offers it is in front.
    void hideEvent(QHideEvent* event) override;

  private:
    QString runningProgram() const;
    // Why this copy cannot replace its own file, in the current language; empty when it can.
    QString blockedText() const;
    // While the download runs only the cancel button (and the flags) can be pressed.
    void setUpdating(bool updating);
    // The update has ended short of installing; error, when there is one, is shown.
    void updateEnded(const QString& error);

    Navigator& nav_;
    Updater::Launcher launcher_;
    Updater::Quitter quitter_;
    Updater* updater_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* blocked_ = nullptr;
    QPushButton* update_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* continue_ = nullptr;
};

}  // namespace karvel
