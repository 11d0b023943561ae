#include "app/pages/SyncPage.h"

#include "app/MainWindow.h"

namespace karvel {

SyncPage::SyncPage(MainWindow& window) : window_(window) {
    setObjectName(QStringLiteral("Tab_Sync"));
}

void SyncPage::restackLogs() {}

void SyncPage::stopAll() {}

void SyncPage::Exit_Tab_SyncClick() {
    window_.Change_2_Main_Tab();
}

}  // namespace karvel
