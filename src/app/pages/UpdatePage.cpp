#include "app/pages/UpdatePage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Navigator.h"
#include "app/StartupChecks.h"
#include "app/Widgets.h"
#include "i18n/UpdateStatus.h"
#include "platform/Error.h"
#include "update/VersionCheck.h"

namespace karvel {

namespace {

// The window does not answer while the download runs; the cursor says so.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

UpdatePage::UpdatePage(Navigator& nav)
    : nav_(nav),
      launcher_([](const QString& program) { return QProcess::startDetached(program, {}); }),
      quitter_([this] {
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
    auto* title = makeLabel(this, QStringLiteral("l_karvel_043"));
    title->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(title, 1);
    auto* pt = makeButton(this, QStringLiteral("Button3"), QStringLiteral("flag-pt"),
                          QStringLiteral("Português"));
    auto* en = makeButton(this, QStringLiteral("Button6"), QStringLiteral("flag-en"),
                          QStringLiteral("English"));
    titleRow->addWidget(pt);
    titleRow->addWidget(en);
    layout->addLayout(titleRow);
    auto* status = makeLabel(this, QStringLiteral("l_karvel_044"));
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignCenter);
    layout->addWidget(status);
    auto* update = new QPushButton(this);
    update->setObjectName(QStringLiteral("b_update_045"));
    update->setMinimumHeight(40);
    layout->addWidget(update);
    blocked_ = makeLabel(this, QStringLiteral("l_update_blocked"));
    blocked_->setWordWrap(true);
    blocked_->setAlignment(Qt::AlignCenter);
    layout->addWidget(blocked_);
    continue_ = new QPushButton(this);
    continue_->setObjectName(QStringLiteral("b_continue_047"));
    continue_->setMinimumHeight(40);
    layout->addWidget(continue_);
    layout->addStretch();
    showBlockedText();
    // From the start when the update cannot be made here; otherwise once an attempt has failed.
    continue_->setVisible(!blocked_->text().isEmpty());

    // The status label is a captioned control: UpdateUI gives it row 44 in the chosen language.
    connect(pt, &QToolButton::clicked, this, [this] {
        nav_.chooseLanguage(LangPT, false);
        showBlockedText();
    });
    connect(en, &QToolButton::clicked, this, [this] {
        nav_.chooseLanguage(LangEN, false);
        showBlockedText();
    });
    connect(update, &QPushButton::clicked, this, [this] { b_update_045Click(); });
    connect(continue_, &QPushButton::clicked, this, [this] { b_continue_047Click(); });
}

void UpdatePage::showEvent(QShowEvent* event) {
    // The language may have changed while the page was hidden.
    showBlockedText();
    QWidget::showEvent(event);
}

QString UpdatePage::runningProgram() const {
    const QString configured = nav_.ctx().config.programFile;
    return configured.isEmpty() ? QCoreApplication::applicationFilePath() : configured;
}

QString UpdatePage::blockedText() const {
    const AppContext& ctx = nav_.ctx();
    const QString unwritable = ctx.config.packaged
                                   ? QString()
                                   : Updater::unwritablePath(runningProgram(), ctx.config.canWrite);
    if (!ctx.config.packaged && unwritable.isEmpty()) return {};
    return updateBlockedText(ctx.language, ctx.config.packaged, unwritable);
}

void UpdatePage::showBlockedText() {
    const QString text = blockedText();
    blocked_->setText(text);
    blocked_->setVisible(!text.isEmpty());
}

Updater::Settings UpdatePage::updateSettings() const {
    const Config& config = nav_.ctx().config;
    Updater::Settings settings;
    settings.programUrl = programFileUrl(updateServiceBaseUrl(config));
    settings.publicKey = config.updatePublicKey;
    settings.runningProgram = runningProgram();
    settings.runningVersion = nav_.ctx().versionText;
    settings.advertisedVersion = nav_.ctx().remoteVersionText;
    return settings;
}

void UpdatePage::b_update_045Click() {
    // A copy that cannot replace its own file says why instead of downloading anything.
    QString failure = blockedText();
    if (failure.isEmpty()) {
        Updater updater(updateSettings(), launcher_, quitter_);
        try {
            const BusyCursor busy;
            updater.UpdateWindowsApp();
            return;
        } catch (const Error& e) {
            failure = e.message();
        }
    }
    continue_->show();
    nav_.ctx().dialogs.message(failure);
}

void UpdatePage::b_continue_047Click() {
    nav_.Change_2_Tab_Login();
}

}  // namespace karvel
