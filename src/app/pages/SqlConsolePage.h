#pragma once

#include <QWidget>

namespace karvel {

class MainWindow;

// Tab_SQL: the SQL console of the debug mode.
class SqlConsolePage : public QWidget {
    Q_OBJECT
  public:
    explicit SqlConsolePage(MainWindow& window);

    // Back arrow (also run by the Escape key).
    void Exit_Tab_SQLClick();

  private:
    MainWindow& window_;
};

}  // namespace karvel
