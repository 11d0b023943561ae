#pragma once

#include <QWidget>

namespace karvel {

class MainWindow;

// Tab_Edit: the record editor.
class EditorPage : public QWidget {
    Q_OBJECT
  public:
    explicit EditorPage(MainWindow& window);

    void hideRevealButtons();
    void BindEditFields();
    void Adjust_Edit_Heigh();

    // Back arrow (also run by the Escape key).
    void Exit_Tab_EditClick();

  private:
    MainWindow& window_;
};

}  // namespace karvel
