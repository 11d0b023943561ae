#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace karvel {

class MainWindow;

// Tab_Debug: the maintenance tools and the debug log.
class MaintenancePage : public QWidget {
    Q_OBJECT
  public:
    explicit MaintenancePage(MainWindow& window);

    void applyDebugVisibility();
    void appendLog(const QString& line);

    // Back arrow (also run by the Escape key).
    void Exit_Tab_DebugClick();

  private:
    MainWindow& window_;
    QPlainTextEdit* log_;
};

}  // namespace karvel
