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

const char* const kTitles[] = {"L_Intro_1a_029", "L_Intro_2a_031", "L_Intro_3a_033",
                               "L_Intro_4a_035", "L_Intro_5a_037", "L_Intro_6a_039"};
const char* const kTexts[] = {"L_Intro_1b_030", "L_Intro_2b_032", "L_Intro_3b_034",
                              "L_Intro_4b_036", "L_Intro_5b_038", "L_Intro_6b_040"};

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

    for (int i = 0; i < 6; ++i) {
        const int number = i + 1;
        auto* page = new QWidget(pages_);
        page->setObjectName(QStringLiteral("Tab_Intro_%1").arg(number));
        auto* pageLayout = new QVBoxLayout(page);
        auto* title = makeLabel(page, QString::fromLatin1(kTitles[i]));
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
        pageLayout->addWidget(text, 1);

        if (number == 6) {
            doNotShowAgain_ = new QCheckBox(page);
            doNotShowAgain_->setObjectName(QStringLiteral("CheckBox_Do_Not_Show_Again_042"));
            pageLayout->addWidget(doNotShowAgain_);
            startBar_ = new QFrame(page);
            startBar_->setObjectName(QStringLiteral("Rectangle15"));
            startBar_->setStyleSheet(QStringLiteral("#Rectangle15 { background: #1e6fd9; }"));
            auto* barLayout = new QHBoxLayout(startBar_);
            auto* start = makeLabel(startBar_, QStringLiteral("L_Intro_Start_041"));
            start->setStyleSheet(QStringLiteral("color: white;"));
            start->setAlignment(Qt::AlignCenter);
            barLayout->addWidget(start);
            startBar_->setCursor(Qt::PointingHandCursor);
            startBar_->installEventFilter(this);
            start->installEventFilter(this);
            pageLayout->addWidget(startBar_);
        }

        auto* arrows = new QHBoxLayout;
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
    connect(languageCombo_, &QComboBox::currentIndexChanged, this,
            [this](int index) { nav_.chooseLanguage(index == 1 ? LangEN : LangPT, true); });
    connect(&nav_, &Navigator::helpRequested, this, [this](int number) { selectPage(number); });
    connect(&nav_, &Navigator::tourRequested, this, [this] { startFirstRun(); });
}

void IntroPage::selectFirstPage() {
    selectPage(1);
}

void IntroPage::selectPage(int number) {
    pages_->setCurrentIndex(number - 1);
}

void IntroPage::startFirstRun() {
    exit_->hide();
    selectFirstPage();
}

void IntroPage::Exit_IntroClick() {
    nav_.showLastTab();
}

void IntroPage::L_Intro_Start_041Click() {
    if (exit_->isHidden() && doNotShowAgain_->isChecked()) {
        vaultSettings::dismissIntro(nav_.ctx().db);
    }
    nav_.Change_2_Main_Tab();
    exit_->show();
}

bool IntroPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == startBar_ || watched->parent() == startBar_)) {
        L_Intro_Start_041Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace karvel
