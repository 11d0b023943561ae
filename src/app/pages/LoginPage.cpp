/*
 * Takes the master password, with the confirm row shown only on the first run. A first login opens
 * the vault through CreateDatabase; after an idle lock, the typed text is instead compared with
 * the password held in memory. Each wrong password starts a growing wait: startWait sets a
 * deadline and turns the button off, and showWait re-arms a single-shot timer so the label counts
 * down whole seconds until the button comes back. If a step fails after the vault has opened,
 * BeginLogin closes the connection and restores the rows, so the next press is a first login
 * again.
 */
#include "app/pages/LoginPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/ErrorText.h"
#include "app/Navigator.h"
#include "app/Widgets.h"
#include "passwords/MasterPassword.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/TextUtil.h"
#include "store/Schema.h"
#include "store/VaultSettings.h"

namespace karvel {

LoginPage::LoginPage(Navigator& nav) : nav_(nav) {
    setObjectName(QStringLiteral("Tab_Login"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();

    auto* lock = makeImage(this, QStringLiteral("Image7"), QStringLiteral("lock"));
    layout->addWidget(lock, 0, Qt::AlignHCenter);

    auto* titleRow = new QHBoxLayout;
    title_ = makeLabel(this, QStringLiteral("l_karvel_027"));
    titleRow->addWidget(title_, 1);
    auto* pt = makeButton(this, QStringLiteral("Button4"), QStringLiteral("flag-pt"));
    auto* en = makeButton(this, QStringLiteral("Button5"), QStringLiteral("flag-en"));
    titleRow->addWidget(pt);
    titleRow->addWidget(en);
    layout->addLayout(titleRow);
    connect(pt, &QToolButton::clicked, this, [this] { nav_.chooseLanguage(LangPT, false); });
    connect(en, &QToolButton::clicked, this, [this] { nav_.chooseLanguage(LangEN, false); });

    auto* row1 = new QHBoxLayout;
    passwordLabel_ = makeLabel(this, QStringLiteral("L_Login_Password_001"));
    row1->addWidget(passwordLabel_);
    password1_ = new QLineEdit(this);
    password1_->setObjectName(QStringLiteral("v_password_1"));
    password1_->setEchoMode(QLineEdit::Password);
    row1->addWidget(password1_, 1);
    eye_ = makeButton(this, QStringLiteral("b_login_pass_eye_1"), QStringLiteral("eye"));
    // The "imageIndex" property holds the eye state: 1 means masked with the open-eye picture, 0
    // means shown with the struck eye. b_login_pass_eye_1Click flips it.
    eye_->setProperty("imageIndex", 1);
    row1->addWidget(eye_);
    layout->addLayout(row1);

    confirmRow_ = new QWidget(this);
    confirmRow_->setObjectName(QStringLiteral("Layout_Login_Password_2"));
    auto* row2 = new QHBoxLayout(confirmRow_);
    row2->setContentsMargins(0, 0, 0, 0);
    confirmLabel_ = makeLabel(confirmRow_, QStringLiteral("L_Login_Password_028"));
    row2->addWidget(confirmLabel_);
    password2_ = new QLineEdit(confirmRow_);
    password2_->setObjectName(QStringLiteral("v_password_2"));
    password2_->setEchoMode(QLineEdit::Password);
    row2->addWidget(password2_, 1);
    layout->addWidget(confirmRow_);

    login_ = new QPushButton(this);
    login_->setObjectName(QStringLiteral("B_Login_000"));
    login_->setDefault(true);
    layout->addWidget(login_);
    waitLabel_ = makeLabel(this, QStringLiteral("l_login_wait"));
    waitLabel_->setAlignment(Qt::AlignHCenter);
    waitLabel_->hide();
    layout->addWidget(waitLabel_);
    layout->addStretch();

    waitTimer_ = new QTimer(this);
    waitTimer_->setObjectName(QStringLiteral("Timer_Login_Wait"));
    // Single-shot timer: showWait re-arms it on every tick with the time left to the next whole
    // second.
    waitTimer_->setSingleShot(true);
    connect(waitTimer_, &QTimer::timeout, this, [this] { showWait(); });

    connect(login_, &QPushButton::clicked, this, [this] { B_Login_000Click(); });
    // Enter anywhere on the page presses the login button.
    connect(password1_, &QLineEdit::returnPressed, login_, &QPushButton::click);
    connect(password2_, &QLineEdit::returnPressed, login_, &QPushButton::click);
    connect(eye_, &QToolButton::clicked, this, [this] { b_login_pass_eye_1Click(); });
    retranslate();
}

// The counter is held in a 64-bit value, so doubling cannot overflow before the cap check. Example
// with a 1000 ms base: 1 wrong gives 1000; 3 wrong give 4000; 6 wrong double up to 32000, which
// stops the loop, and the cap returns 30000. A negative base is clamped to 0, and 0 stays 0, so
// there is then no wait at all.
int LoginPage::waitAfterWrongPasswords(int baseMs, int wrong) {
    qint64 wait = qMax(0, baseMs);
    for (int i = 1; i < wrong && wait < kLongestWaitMs; ++i) wait *= 2;
    return int(qMin<qint64>(wait, kLongestWaitMs));
}

bool LoginPage::isWaiting() const {
    // Waiting lasts exactly as long as the timer runs. showWait stops the timer at the same moment
    // it turns the button back on.
    return waitTimer_->isActive();
}

void LoginPage::startWait() {
    // The counter goes up before the wait is computed, so the first wrong password waits just the
    // base. A successful login resets it to 0.
    ++wrongPasswords_;
    waitEnd_.setRemainingTime(
        waitAfterWrongPasswords(nav_.ctx().config.loginWaitBaseMs, wrongPasswords_));
    // Presses and Enter while the button is off are dropped by the button itself.
    login_->setEnabled(false);
    password1_->setFocus();
    showWait();
}

void LoginPage::showWait() {
    // With a zero wait the deadline has already passed. The first call then stops the timer and
    // turns the button back on at once.
    const qint64 left = waitEnd_.remainingTime();
    if (left <= 0) {
        waitTimer_->stop();
        waitLabel_->hide();
        login_->setEnabled(true);
        return;
    }
    // The next change of the whole seconds shown, or the end.
    const qint64 part = left % 1000;
    waitTimer_->start(int(part > 0 ? part : 1000));
    showWaitText();
    waitLabel_->show();
}

void LoginPage::retranslate() {
    title_->setText(tr("Karvel - Simple and Safe"));
    passwordLabel_->setText(tr("Password:"));
    confirmLabel_->setText(tr("Confirm"));
    login_->setText(tr("Confirm"));
    showWaitText();
}

void LoginPage::showWaitText() {
    // Outside a wait the label is left untouched, so retranslate() can call this at any time.
    if (!isWaiting()) return;
    // Rounds up, so 2350 ms reads 3 s and 1 ms reads 1 s. The label never shows 0 while the button
    // is still off.
    const qint64 seconds = (qMax<qint64>(waitEnd_.remainingTime(), 0) + 999) / 1000;
    waitLabel_->setText(tr("Try again in %1 s").arg(seconds));
}

void LoginPage::setFirstRun(bool firstRun) {
    // isFirstRun() later reads this row's hidden flag. isHidden is used there rather than
    // isVisible, so the answer holds even before the page is on screen.
    confirmRow_->setVisible(firstRun);
    confirmLabel_->setVisible(firstRun);
}

bool LoginPage::isFirstRun() const {
    return !confirmRow_->isHidden();
}

void LoginPage::focusPassword() {
    password1_->setFocus();
}

void LoginPage::clearPasswords() {
    password1_->clear();
    password2_->clear();
}

void LoginPage::b_login_pass_eye_1Click() {
    // Flips between 1 and 0. Both boxes take the same echo mode, so the confirmation is never
    // shown differently from the password.
    const int index = eye_->property("imageIndex").toInt() == 1 ? 0 : 1;
    eye_->setProperty("imageIndex", index);
    setImage(eye_, index == 1 ? QStringLiteral("eye") : QStringLiteral("b-eye"));
    const auto mode = index == 1 ? QLineEdit::Password : QLineEdit::Normal;
    password1_->setEchoMode(mode);
    password2_->setEchoMode(mode);
}

void LoginPage::B_Login_000Click() {
    AppContext& ctx = nav_.ctx();
    // Dropping presses here also covers calls made directly, not through the disabled button.
    if (isWaiting()) return;
    if (nav_.isLoggedIn()) {
        // Back from the idle lock: compare with the password in memory, as typed.
        if (password1_->text() == ctx.masterPassword.value()) {
            wrongPasswords_ = 0;
            nav_.unlock();
            // The password stays nowhere on the page once it has done its work.
            clearPasswords();
            nav_.showLastTab();
        } else {
            startWait();
            ctx.dialogs.message(ctx.messages.incorrectPassword);
        }
        return;
    }
    // A failure after the vault opened must not leave a half-done login behind: the connection
    // closes, the page is as it was before this press, and the next press is a first login again.
    const bool confirmShown = !confirmRow_->isHidden();
    const bool password2Shown = !password2_->isHidden();
    bool opened = false;
    try {
        firstLogin(opened);
    } catch (const std::exception& e) {
        // Exceptions thrown before the vault opened are swallowed without a message.
        if (!opened) return;  // before the vault opens, a failure stays silent
        ctx.db.close();
        // Points the connection back at the database path, so the next press opens it afresh.
        ctx.db.setConnection(ctx.config.databasePath(), QString());
        confirmRow_->setVisible(confirmShown);
        confirmLabel_->setVisible(confirmShown);
        password2_->setVisible(password2Shown);
        ctx.dialogs.message(errorText(e));
    }
}

void LoginPage::firstLogin(bool& opened) {
    AppContext& ctx = nav_.ctx();
    // The trimmed text is written back into the boxes, so what stays on screen is exactly what was
    // checked.
    password1_->setText(trimControl(password1_->text()));
    password2_->setText(trimControl(password2_->text()));
    const QString password = password1_->text();
    const QString confirmation = password2_->text();
    // The confirmation is passed only on the first run; a null pointer asks for the strength check
    // alone.
    switch (checkMasterPassword(password, isFirstRun() ? &confirmation : nullptr)) {
        case MasterPasswordProblem::Differ:
            ctx.dialogs.message(ctx.messages.passwordsDiffer);
            return;
        case MasterPasswordProblem::TooWeak:
            ctx.dialogs.message(ctx.messages.strengthRule);
            return;
        case MasterPasswordProblem::None:
            break;
    }
    const OpenOutcome outcome = CreateDatabase(ctx.db, ctx.config.databasePath(), password,
                                               ctx.messages.incorrectPassword, nav_.log());
    if (!outcome.ok) {
        // A failed open counts as a wrong password and starts the wait, just as on the idle-lock
        // path.
        startWait();
        ctx.dialogs.message(outcome.message);
        return;
    }
    // Set before any step that may throw, so the caller's catch knows the connection has to be
    // closed.
    opened = true;
    ctx.masterPassword.openedWith(password);
    wrongPasswords_ = 0;

    // The lists, the editor's binding and the language of the combos.
    nav_.firstLoginOpened();
    // The vault opened and its records counted: a parked copy of it from a password change
    // that was cut off is no longer needed.
    discardParkedVaultFiles(ctx.db, passwordWorkFolder(ctx.config.sharedFolder));

    password2_->hide();

    // Read while the vault is open and before unlock. The result picks the main tab or the intro
    // tour.
    const bool introDismissed = vaultSettings::introDismissed(ctx.db);
    nav_.unlock();
    clearPasswords();
    if (introDismissed) {
        nav_.Change_2_Main_Tab();
    } else {
        nav_.startIntroTour();
    }
}

}  // namespace karvel
