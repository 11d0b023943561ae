#include "app/pages/MaintenancePage.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/MainWindow.h"

namespace karvel {

MaintenancePage::MaintenancePage(MainWindow& window) : window_(window) {
    setObjectName(QStringLiteral("Tab_Debug"));
    auto* layout = new QVBoxLayout(this);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("Memo_Log"));
    log_->setReadOnly(true);
    layout->addWidget(log_);
}

void MaintenancePage::applyDebugVisibility() {}

void MaintenancePage::appendLog(const QString& line) {
    log_->appendPlainText(line);
}

void MaintenancePage::Exit_Tab_DebugClick() {
    window_.Change_2_Main_Tab();
}

}  // namespace karvel
