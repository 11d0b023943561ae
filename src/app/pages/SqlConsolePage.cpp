#include "app/pages/SqlConsolePage.h"

#include "app/MainWindow.h"

namespace karvel {

SqlConsolePage::SqlConsolePage(MainWindow& window) : window_(window) {
    setObjectName(QStringLiteral("Tab_SQL"));
}

}  // namespace karvel
