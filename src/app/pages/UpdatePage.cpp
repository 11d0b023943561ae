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
      runningProgram_(QCoreApplication::applicationFilePath()),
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
    layout->addStretch();

    // The status label is a captioned control: UpdateUI gives it row 44 in the chosen language.
    connect(pt, &QToolButton::clicked, this, [this] { nav_.chooseLanguage(LangPT, false); });
    connect(en, &QToolButton::clicked, this, [this] { nav_.chooseLanguage(LangEN, false); });
    connect(update, &QPushButton::clicked, this, [this] { b_update_045Click(); });
}

Updater::Settings UpdatePage::updateSettings() const {
    const Config& config = nav_.ctx().config;
    Updater::Settings settings;
    settings.programUrl = programFileUrl(updateServiceBaseUrl(config));
    settings.tempFolder = config.tempFolder;
    settings.publicKey = config.updatePublicKey;
    settings.runningProgram = runningProgram_;
    return settings;
}

void UpdatePage::b_update_045Click() {
    Updater updater(updateSettings(), launcher_, quitter_);
    try {
        const BusyCursor busy;
        updater.UpdateWindowsApp();
    } catch (const Error& e) {
        nav_.ctx().dialogs.message(e.message());
    }
}

}  // namespace karvel
