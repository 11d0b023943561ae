#pragma once

#include <QWidget>

namespace karvel {

class MainWindow;

// Tab_Sync: the LAN synchronisation page.
class SyncPage : public QWidget {
    Q_OBJECT
  public:
    explicit SyncPage(MainWindow& window);

    void restackLogs();
    // Stops the sync server and closes the client.
    void stopAll();

    // Back arrow (also run by the Escape key).
    void Exit_Tab_SyncClick();

  private:
    MainWindow& window_;
};

}  // namespace karvel
