#pragma once

#include <QWidget>

namespace karvel {

class MainWindow;

// Tab_SQL: the SQL console of the debug mode.
class SqlConsolePage : public QWidget {
    Q_OBJECT
public:
    explicit SqlConsolePage(MainWindow& window);

private:
    MainWindow& window_;
};

}  // namespace karvel
