#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace karvel {

class Navigator;

// Tab_Login: the master password, confirmed on the first run.
class LoginPage : public QWidget {
    Q_OBJECT
  public:
    explicit LoginPage(Navigator& nav);

    void setFirstRun(bool firstRun);
    bool isFirstRun() const;
    void focusPassword();
    void clearPasswords();

    void B_Login_000Click();
    void b_login_pass_eye_1Click();

  private:
    // Throws when a step after the vault opened fails; opened tells whether it had.
    void firstLogin(bool& opened);

    Navigator& nav_;
    QLineEdit* password1_;
    QLineEdit* password2_;
    QWidget* confirmRow_;
    QLabel* confirmLabel_;
    QToolButton* eye_;
    QPushButton* login_;
};

}  // namespace karvel
