#include "app/pages/SyncPage.h"

#include "app/MainWindow.h"

namespace karvel {

SyncPage::SyncPage(MainWindow& window) : window_(window) { setObjectName(QStringLiteral("Tab_Sync")); }

void SyncPage::restackLogs() {}

void SyncPage::stopAll() {}

}  // namespace karvel
