#pragma once

#include <QWidget>

namespace karvel {

class MainWindow;

// Tab_Update: shown instead of the login when a newer version is published.
class UpdatePage : public QWidget {
    Q_OBJECT
  public:
    explicit UpdatePage(MainWindow& window);

  private:
    MainWindow& window_;
};

}  // namespace karvel
