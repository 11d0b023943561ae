#include "app/pages/SqlConsolePage.h"

#include "app/MainWindow.h"

namespace karvel {

SqlConsolePage::SqlConsolePage(MainWindow& window) : window_(window) {
    setObjectName(QStringLiteral("Tab_SQL"));
}

void SqlConsolePage::Exit_Tab_SQLClick() {
    window_.Change_2_Main_Tab();
}

}  // namespace karvel
