/*
 * Builds the update tab and runs one update attempt at a time. The constructor lays out the
 * widgets: a title with language flags, the version status, the update button, a hidden progress
 * bar and cancel button, the blocked reason, and the continue button. Pressing update creates an
 * Updater from updateSettings() and the launcher and quitter. Its finished, cancelled and
 * downloadProgressed signals are wired back to the page before UpdateWindowsApp is called.
 * updater_ is the state these methods share: it is non-null only while an attempt runs, and
 * updateEnded clears it. retranslate runs again on every show, so the texts and the blocked reason
 * are current.
 */
#include "app/pages/UpdatePage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppContext.h"
#include "app/Navigator.h"
#include "app/StartupChecks.h"
#include "app/Widgets.h"
#include "i18n/UpdateStatus.h"
#include "update/VersionCheck.h"

namespace karvel {

namespace {

// The download's progress bar counts in thousandths.
constexpr int kProgressSteps = 1000;

}  // namespace

// By default the launcher starts the new program detached with no arguments. The default quitter
// closes the top-level window and then ends the event loop.
UpdatePage::UpdatePage(Navigator& nav)
    : nav_(nav),
      launcher_([](const QString& program) { return QProcess::startDetached(program, {}); }),
      quitter_([this] {
          // window() is the top-level widget, or the page itself when it has no parent. Closing it
          // first lets the window's own close handling run before quit.
          if (QWidget* top = window()) top->close();
          QCoreApplication::quit();
      }) {
    setObjectName(QStringLiteral("Tab_Update"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(makeImage(this, QStringLiteral("Image2"), QStringLiteral("lock")), 0,
                      Qt::AlignHCenter);
    auto* titleRow = new QHBoxLayout;
    title_ = makeLabel(this, QStringLiteral("l_karvel_043"));
    title_->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(title_, 1);
    auto* pt = makeButton(this, QStringLiteral("Button3"), QStringLiteral("flag-pt"),
                          QStringLiteral("Português"));
    auto* en = makeButton(this, QStringLiteral("Button6"), QStringLiteral("flag-en"),
                          QStringLiteral("English"));
    titleRow->addWidget(pt);
    titleRow->addWidget(en);
    layout->addLayout(titleRow);
    status_ = makeLabel(this, QStringLiteral("l_karvel_044"));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignCenter);
    layout->addWidget(status_);
    update_ = new QPushButton(this);
    update_->setObjectName(QStringLiteral("b_update_045"));
    update_->setMinimumHeight(40);
    layout->addWidget(update_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pb_update"));
    progress_->setTextVisible(false);
    // The bar counts in thousandths, so a download of any size maps onto the same 0..1000 scale.
    progress_->setRange(0, kProgressSteps);
    progress_->hide();
    layout->addWidget(progress_);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("b_cancel_update"));
    cancel_->setMinimumHeight(40);
    cancel_->hide();
    layout->addWidget(cancel_);
    blocked_ = makeLabel(this, QStringLiteral("l_update_blocked"));
    blocked_->setWordWrap(true);
    blocked_->setAlignment(Qt::AlignCenter);
    layout->addWidget(blocked_);
    continue_ = new QPushButton(this);
    continue_->setObjectName(QStringLiteral("b_continue_047"));
    continue_->setMinimumHeight(40);
    layout->addWidget(continue_);
    layout->addStretch();
    // retranslate must run before the visibility test below, because it fills in blocked_'s text.
    retranslate();
    // From the start when the update cannot be made here; otherwise once an attempt has failed.
    continue_->setVisible(!blocked_->text().isEmpty());

    // The flags stay enabled during a download, because setUpdating touches only the update,
    // cancel, progress and continue widgets.
    connect(pt, &QToolButton::clicked, this, [this] { nav_.chooseLanguage(LangPT, false); });
    connect(en, &QToolButton::clicked, this, [this] { nav_.chooseLanguage(LangEN, false); });
    connect(update_, &QPushButton::clicked, this, [this] { b_update_045Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { b_cancel_updateClick(); });
    connect(continue_, &QPushButton::clicked, this, [this] { b_continue_047Click(); });
}

void UpdatePage::showEvent(QShowEvent* event) {
    // Whether the program file may be replaced can have changed while the page was hidden.
    retranslate();
    QWidget::showEvent(event);
}

void UpdatePage::hideEvent(QHideEvent* event) {
    // A minimised window hides the page too, by the window system's doing: that goes on.
    if (updater_ && !event->spontaneous()) updater_->cancel();
    QWidget::hideEvent(event);
}

QString UpdatePage::runningProgram() const {
    const QString configured = nav_.ctx().config.programFile;
    // A non-empty Config::programFile overrides this process's own executable as the file to be
    // replaced.
    return configured.isEmpty() ? QCoreApplication::applicationFilePath() : configured;
}

QString UpdatePage::blockedText() const {
    const AppContext& ctx = nav_.ctx();
    // A packaged copy skips the writability probe, because the package manager is its reason. For
    // example, an unpackaged copy with a writable file gives an empty text, and the update may
    // proceed. A packaged copy gives updateBlockedText(true, "").
    const QString unwritable = ctx.config.packaged
                                   ? QString()
                                   : Updater::unwritablePath(runningProgram(), ctx.config.canWrite);
    if (!ctx.config.packaged && unwritable.isEmpty()) return {};
    return updateBlockedText(ctx.config.packaged, unwritable);
}

void UpdatePage::retranslate() {
    const AppContext& ctx = nav_.ctx();
    title_->setText(tr("Karvel - Simple and Safe"));
    // The versions found at start-up, told in the language in force.
    status_->setText(updateStatusText(ctx.versionText, ctx.remoteVersionText, ctx.updatePending));
    update_->setText(tr("Update"));
    continue_->setText(tr("Continue without updating"));
    cancel_->setText(tr("Cancel"));
    const QString text = blockedText();
    blocked_->setText(text);
    blocked_->setVisible(!text.isEmpty());
}

Updater::Settings UpdatePage::updateSettings() const {
    const Config& config = nav_.ctx().config;
    Updater::Settings settings;
    // The program file's URL is derived from the update service's base URL in the config.
    settings.programUrl = programFileUrl(updateServiceBaseUrl(config));
    settings.publicKey = config.updatePublicKey;
    settings.runningProgram = runningProgram();
    settings.runningVersion = nav_.ctx().versionText;
    settings.advertisedVersion = nav_.ctx().remoteVersionText;
    return settings;
}

void UpdatePage::b_update_045Click() {
    // update_ is disabled while a download runs, but this guard also stops a second Updater if the
    // slot is reached some other way.
    if (updater_) return;  // one update at a time
    // A copy that cannot replace its own file says why instead of downloading anything.
    if (const QString blocked = blockedText(); !blocked.isEmpty()) {
        updateEnded(blocked);
        return;
    }
    updater_ = new Updater(updateSettings(), launcher_, quitter_, this);
    // An empty error means success; any text is the reason the attempt stopped.
    connect(updater_, &Updater::finished, this, [this](const QString& error) {
        if (error.isEmpty()) {
            // Installed and started; this program is ending.
            setUpdating(false);
            // The update button stays disabled because the new program has been launched and this
            // one is quitting through quitter_.
            update_->setEnabled(false);
            return;
        }
        updateEnded(error);
    });
    // A cancel ends the attempt with no message.
    connect(updater_, &Updater::cancelled, this, [this] { updateEnded(QString()); });
    connect(updater_, &Updater::downloadProgressed, this, [this](qint64 received, qint64 total) {
        if (total > 0) {
            progress_->setRange(0, kProgressSteps);
            // For example, 512 bytes of 2048 gives 512*1000/2048 = 250. std::min caps the value at
            // 1000 when more arrives than was announced. The product is computed in qint64.
            progress_->setValue(int(std::min(received, total) * kProgressSteps / total));
        } else {
            // A 0..0 range puts QProgressBar into its busy indicator. The next progress signal
            // with a known total restores the range.
            progress_->setRange(0, 0);  // moving, for a size the server did not say
        }
    });
    // The controls are locked before UpdateWindowsApp, so any signal it emits finds the page
    // already in its updating state.
    setUpdating(true);
    updater_->UpdateWindowsApp();
}

void UpdatePage::b_cancel_updateClick() {
    if (updater_) updater_->cancel();
}

void UpdatePage::setUpdating(bool updating) {
    update_->setEnabled(!updating);
    cancel_->setVisible(updating);
    // The range is reset to undo the busy mode that a download of unknown size may have left
    // behind.
    progress_->setRange(0, kProgressSteps);
    progress_->setValue(0);
    progress_->setVisible(updating);
    if (updating) {
        // Continue is hidden for the whole download. Only updateEnded shows it again.
        continue_->hide();
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

void UpdatePage::updateEnded(const QString& error) {
    if (updater_) {
        // Its signal is what brought us here.
        updater_->deleteLater();
        updater_ = nullptr;
    }
    setUpdating(false);
    continue_->show();
    // The error is shown only after the page has been reset, so the message box appears over a
    // usable page.
    if (!error.isEmpty()) nav_.ctx().dialogs.message(error);
}

void UpdatePage::b_continue_047Click() {
    // Continuing without updating hands the window over to the login page.
    nav_.Change_2_Tab_Login();
}

}  // namespace karvel
