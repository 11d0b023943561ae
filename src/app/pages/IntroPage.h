#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QStackedWidget;
class QToolButton;

namespace karvel {

class Navigator;

// Tab_Intro: the six help pages of the intro tour.
class IntroPage : public QWidget {
    Q_OBJECT
  public:
    explicit IntroPage(Navigator& nav);

    QComboBox* languageCombo() const { return languageCombo_; }
    QStackedWidget* tabControlIntro() const { return pages_; }
    QToolButton* exitButton() const { return exit_; }

    void selectFirstPage();
    void selectPage(int number);  // 1 to 6
    // First-run mode: no way back, only "Começar".
    void startFirstRun();

    void Exit_IntroClick();
    void L_Intro_Start_041Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Navigator& nav_;
    QStackedWidget* pages_;
    QToolButton* exit_;
    QComboBox* languageCombo_;
    QCheckBox* doNotShowAgain_;
    QWidget* startBar_;
};

}  // namespace karvel
