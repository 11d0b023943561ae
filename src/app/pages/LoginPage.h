#pragma once

#include <QDeadlineTimer>
#include <QWidget>

#include "i18n/Language.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace karvel {

class Navigator;

// Tab_Login: the master password, confirmed on the first run.
class LoginPage : public QWidget {
    Q_OBJECT
  public:
    explicit LoginPage(Navigator& nav);

    // The wait after the given number of wrong passwords in a row: the base, doubled for each
    // further one, 30 s at the most.
    static int waitAfterWrongPasswords(int baseMs, int wrong);
    static constexpr int kLongestWaitMs = 30000;

    void setFirstRun(bool firstRun);
    bool isFirstRun() const;
    void focusPassword();
    void clearPasswords();

    void B_Login_000Click();
    void b_login_pass_eye_1Click();

    // Sets the page's captions and the countdown in the language installed.
    void retranslate();
    // While the login waits after a wrong password, the button is off and presses are dropped.
    bool isWaiting() const;

  private:
    void startWait();
    // Shows the seconds left, or gives the button back when the wait is over.
    void showWait();
    void showWaitText();
    // Throws when a step after the vault opened fails; opened tells whether it had.
    void firstLogin(bool& opened);

    Navigator& nav_;
    QLineEdit* password1_;
    QLineEdit* password2_;
    QWidget* confirmRow_;
    QLabel* confirmLabel_;
    QLabel* title_;
    QLabel* passwordLabel_;
    QToolButton* eye_;
    QPushButton* login_;
    QLabel* waitLabel_;
    QTimer* waitTimer_;
    QDeadlineTimer waitEnd_;
    int wrongPasswords_ = 0;
};

}  // namespace karvel
