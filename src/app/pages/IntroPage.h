#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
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

    // Sets the page's texts in the language installed.
    void retranslate();
    // The help about sync, which quotes the sync buttons by their first Portuguese captions.
    static QString syncHelp();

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
    QLabel* start_;
    std::array<QLabel*, 6> titles_{};
    std::array<QPlainTextEdit*, 6> texts_{};
};

}  // namespace karvel
