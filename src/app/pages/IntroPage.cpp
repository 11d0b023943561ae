/*
 * Builds a six-page help tour in a stack, with a back button and a language combo above it. Each
 * page has a bold title over a read-only text pane and previous/next arrows; the last page also
 * has a "do not show again" box and a clickable start bar. The constructor builds every widget
 * first and then calls retranslate(), which writes the texts into them. The navigator drives the
 * page: helpRequested jumps to a page, and tourRequested enters first-run mode with the back
 * button hidden. Releasing the mouse on the start bar ends the tour and, in that mode, can save
 * the dismissal in the vault settings.
 */
#include "app/pages/IntroPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Navigator.h"
#include "app/Widgets.h"
#include "store/VaultSettings.h"

namespace karvel {

namespace {

// Indexed by page, 0 to 5, and used as the widgets' object names. Each array must hold six
// entries, to match the loop bound and the six-slot titles_ and texts_ arrays.
const char* const kTitles[] = {"L_Intro_1a_029", "L_Intro_2a_031", "L_Intro_3a_033",
                               "L_Intro_4a_035", "L_Intro_5a_037", "L_Intro_6a_039"};
const char* const kTexts[] = {"L_Intro_1b_030", "L_Intro_2b_032", "L_Intro_3b_034",
                              "L_Intro_4b_036", "L_Intro_5b_038", "L_Intro_6b_040"};

// The sync page's buttons as they were first captioned, in Portuguese: the sync help quotes them
// so in both languages.
#ifdef Q_OS_WIN
constexpr bool kOnWindows = true;
#else
// Chosen at compile time. The help text and the server button caption below both branch on it, so
// they always agree with each other.
constexpr bool kOnWindows = false;
#endif
// Elsewhere the captions and the help name no system the program does not run on.
const QString kStartServerCaption =
    kOnWindows ? QStringLiteral("Iniciar Servidor Windows") : QStringLiteral("Iniciar Servidor");
// These captions are joined into syncHelp outside tr(), so the help quotes the same Portuguese
// words whatever language is installed.
const QString kStartSyncCaption = QStringLiteral("Sincronizar com o Servidor");
const QString kFindIpCaption = QStringLiteral("Encontrar IP local");
const QString kScanCaption = QStringLiteral("Encontrar o Servidor na rede local");

}  // namespace

IntroPage::IntroPage(Navigator& nav) : nav_(nav) {
    setObjectName(QStringLiteral("Tab_Intro"));
    auto* layout = new QVBoxLayout(this);

    auto* topBar = new QHBoxLayout;
    exit_ = makeButton(this, QStringLiteral("Exit_Intro"), QStringLiteral("back"));
    topBar->addWidget(exit_);
    topBar->addStretch();
    languageCombo_ = new QComboBox(this);
    languageCombo_->setObjectName(QStringLiteral("ComboBox_Language_Intro"));
    languageCombo_->addItems({QStringLiteral("Português"), QStringLiteral("English")});
    topBar->addWidget(languageCombo_);
    layout->addLayout(topBar);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("TabControl_Intro"));
    layout->addWidget(pages_, 1);

    // Pages are numbered 1 to 6 for the user, and the stack index is number - 1. selectPage
    // depends on this mapping.
    for (int i = 0; i < 6; ++i) {
        const int number = i + 1;
        auto* page = new QWidget(pages_);
        page->setObjectName(QStringLiteral("Tab_Intro_%1").arg(number));
        auto* pageLayout = new QVBoxLayout(page);
        auto* title = makeLabel(page, QString::fromLatin1(kTitles[i]));
        titles_[size_t(i)] = title;
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        QFont titleFont = title->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
        pageLayout->addWidget(title);
        auto* text = new QPlainTextEdit(page);
        text->setObjectName(QString::fromLatin1(kTexts[i]));
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        text->viewport()->setAutoFillBackground(false);
        texts_[size_t(i)] = text;
        pageLayout->addWidget(text, 1);

        // Only page 6 creates doNotShowAgain_, startBar_ and start_. retranslate() dereferences
        // doNotShowAgain_ and start_, so it may only run after the loop has finished.
        if (number == 6) {
            doNotShowAgain_ = new QCheckBox(page);
            doNotShowAgain_->setObjectName(QStringLiteral("CheckBox_Do_Not_Show_Again_042"));
            pageLayout->addWidget(doNotShowAgain_);
            startBar_ = new QFrame(page);
            startBar_->setObjectName(QStringLiteral("Rectangle15"));
            startBar_->setStyleSheet(QStringLiteral("#Rectangle15 { background: #1e6fd9; }"));
            auto* barLayout = new QHBoxLayout(startBar_);
            start_ = makeLabel(startBar_, QStringLiteral("L_Intro_Start_041"));
            start_->setStyleSheet(QStringLiteral("color: white;"));
            start_->setAlignment(Qt::AlignCenter);
            barLayout->addWidget(start_);
            startBar_->setCursor(Qt::PointingHandCursor);
            // Both the bar and its label get the filter. A release over the label is delivered to
            // the label, not the bar, and eventFilter accepts either one.
            startBar_->installEventFilter(this);
            start_->installEventFilter(this);
            pageLayout->addWidget(startBar_);
        }

        auto* arrows = new QHBoxLayout;
        // Page 1 gets no previous arrow and page 6 no next arrow. The lambdas capture number by
        // value, so page 3's arrows select pages 2 and 4.
        if (number > 1) {
            auto* prev = makeButton(page, QStringLiteral("Image_Intro_%1_Prev").arg(number),
                                    QStringLiteral("back"));
            connect(prev, &QToolButton::clicked, this, [this, number] { selectPage(number - 1); });
            arrows->addWidget(prev);
        }
        arrows->addStretch();
        if (number < 6) {
            auto* next = makeButton(page, QStringLiteral("Image_Intro_%1_Next").arg(number),
                                    QStringLiteral("next"));
            connect(next, &QToolButton::clicked, this, [this, number] { selectPage(number + 1); });
            arrows->addWidget(next);
        }
        pageLayout->addLayout(arrows);
        pages_->addWidget(page);
    }

    connect(exit_, &QToolButton::clicked, this, [this] { Exit_IntroClick(); });
    // Index 1 picks English, and any other index, including -1, picks Portuguese.
    connect(languageCombo_, &QComboBox::currentIndexChanged, this,
            [this](int index) { nav_.chooseLanguage(index == 1 ? LangEN : LangPT, true); });
    // The number from helpRequested goes straight to selectPage, so the sender must use the 1-to-6
    // page numbering.
    connect(&nav_, &Navigator::helpRequested, this, [this](int number) { selectPage(number); });
    connect(&nav_, &Navigator::tourRequested, this, [this] { startFirstRun(); });
    retranslate();
}

// Lines are joined with CRLF. The first translated sentence uses %1 twice, and the single arg()
// call fills both with the computer word. The fixed captions are spliced between the translated
// pieces, each on its own line.
QString IntroPage::syncHelp() {
    const QString nl = QStringLiteral("\r\n");
    const QString computer = kOnWindows ? tr("Windows computer") : tr("computer");
    return tr("Sync works between your phone and your %1 without any cloud: your data never "
              "leaves your devices. The desktop program can be downloaded from "
              "https://karvel.example.org.\r\n\r\nFirst steps:\r\n- on both devices, click "
              "the sync icon on the main screen;\r\n- on the %1, click on the following "
              "button: ")
               .arg(computer) +
           kStartServerCaption + nl + tr("- on the Android mobile, click on: ") +
           kStartSyncCaption + nl + nl +
           tr("- if this is the first time syncing or if you don’t know the server IP, first use "
              "the options: ") +
           nl + nl + QStringLiteral("  - ") + kFindIpCaption + nl + QStringLiteral("  - ") +
           kScanCaption;
}

void IntroPage::retranslate() {
    // Local arrays in page order. They are rebuilt on each call, so tr() picks up the language
    // installed at that moment.
    const QString titles[] = {tr("Your safety is our priority."),
                              tr("Sync your data"),
                              tr("Backup, restore, import and export"),
                              tr("Karvel features"),
                              tr("Smart entry"),
                              tr("About Karvel")};
    const QString texts[] = {
        tr("Our app uses CipherSQL with AES-256 encryption to protect your sensitive data. "
           "AES-256 is an encryption standard used worldwide by banks, governments and "
           "security companies. Even if someone reaches the database file, without your "
           "unique key the data is unreadable: every page of the file is encrypted. This "
           "encryption protects your passwords, notes and other records against any "
           "unauthorised access."),
        syncHelp(),
        tr("Karvel performs backup and restore on the local device. Backups stay on your "
           "device only, with no cloud and no outside server. You can also import records "
           "from Excel and export them to Excel."),
        tr("The features of Karvel include:\r\n- search by any field;\r\n- field names of "
           "your choice;\r\n- automatic hiding of passwords and codes, by keywords in the "
           "field name;\r\n- a secure password generator;\r\n- copying to the "
           "clipboard;\r\n- quick opening of addresses that contain "
           "\"https://\".\r\n\r\nSecurity options:\r\n- the program locks itself when it "
           "loses the focus or stays inactive;\r\n- whatever was copied to the clipboard is "
           "cleared when the program ends."),
        tr("The field names are customizable. Categories and types appear and disappear with "
           "the records that use them. A value is hidden when its field name contains one of "
           "these keywords: password, passcode, pin, code, secret, multichannel. The "
           "password field has a secure password generator, the \"url\" field has a button "
           "that opens addresses starting with \"https://\", and every field has a copy "
           "button; what was copied is cleared from the clipboard when the program ends."),
        tr("Karvel is a personal password vault, simple and safe. Your data lives in a "
           "single encrypted file on your computer and only syncs directly with your own "
           "devices, on your local network. For suggestions or help write to "
           "support@karvel.example.org."),
    };
    // The loop runs titles_.size() (6) times. The second text comes from syncHelp(), so the sync
    // page also changes language.
    for (size_t i = 0; i < titles_.size(); ++i) {
        titles_[i]->setText(titles[i]);
        texts_[i]->setPlainText(texts[i]);
    }
    doNotShowAgain_->setText(tr("Do not show this screen again"));
    start_->setText(tr("Start"));
}

void IntroPage::selectFirstPage() {
    selectPage(1);
}

void IntroPage::selectPage(int number) {
    // Page number 1 maps to stack index 0.
    pages_->setCurrentIndex(number - 1);
}

void IntroPage::startFirstRun() {
    // The hidden back button is the first-run flag. L_Intro_Start_041Click reads it and shows the
    // button again when the tour ends.
    exit_->hide();
    selectFirstPage();
}

void IntroPage::Exit_IntroClick() {
    nav_.showLastTab();
}

void IntroPage::L_Intro_Start_041Click() {
    // The dismissal is saved only in first-run mode and only with the box ticked. A tour opened
    // from help never writes the setting, even when the box is ticked.
    if (exit_->isHidden() && doNotShowAgain_->isChecked()) {
        vaultSettings::dismissIntro(nav_.ctx().db);
    }
    nav_.Change_2_Main_Tab();
    // Showing the button again here means a later visit from help can go back with the arrow.
    exit_->show();
}

bool IntroPage::eventFilter(QObject* watched, QEvent* event) {
    // The test accepts the bar itself or a direct child of it. The event is consumed, so the label
    // never sees the release; other events go to the base class.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == startBar_ || watched->parent() == startBar_)) {
        L_Intro_Start_041Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace karvel
