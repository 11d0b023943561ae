#include "app/pages/RecordListPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWindow.h"
#include "app/Widgets.h"

namespace karvel {

RecordListPage::RecordListPage(MainWindow& window) : window_(window) {
    setObjectName(QStringLiteral("Tab_Main"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(makeButton(this, QStringLiteral("b_add"), QStringLiteral("list-add")));
    top->addWidget(makeButton(this, QStringLiteral("b_edit"), QStringLiteral("document-edit")));
    top->addStretch();
    top->addWidget(makeButton(this, QStringLiteral("b5_sync"), QStringLiteral("sync")));
    top->addWidget(makeButton(this, QStringLiteral("B_Debug"), QStringLiteral("tools")));
    top->addWidget(makeButton(this, QStringLiteral("B_Help_Main"), QStringLiteral("help")));
    languageCombo_ = new QComboBox(this);
    languageCombo_->setObjectName(QStringLiteral("ComboBox_Language_Main"));
    languageCombo_->addItems({QStringLiteral("Português"), QStringLiteral("English")});
    top->addWidget(languageCombo_);
    layout->addLayout(top);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(makeLabel(this, QStringLiteral("L_Pesquisa_002")));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("v_pesquisa"));
    searchRow->addWidget(search_, 1);
    layout->addLayout(searchRow);

    auto* switches = new QHBoxLayout;
    showDeleted_ = new QCheckBox(this);
    showDeleted_->setObjectName(QStringLiteral("c_show_deleted_003"));
    debug_ = new QCheckBox(this);
    debug_->setObjectName(QStringLiteral("c_debug_009"));
    count_ = makeLabel(this, QStringLiteral("l_records_004"));
    switches->addWidget(showDeleted_);
    switches->addWidget(debug_);
    switches->addStretch();
    switches->addWidget(count_);
    layout->addLayout(switches);
    layout->addStretch();

    connect(debug_, &QCheckBox::toggled, &window_, &MainWindow::debugSwitchChanged);
    connect(languageCombo_, &QComboBox::currentIndexChanged, this,
            [this](int index) { window_.languageComboChanged(index); });
}

bool RecordListPage::debugSwitchChecked() const {
    return debug_->isChecked();
}

void RecordListPage::focusSearch() {
    search_->setFocus();
}

void RecordListPage::Refresh_Vault() {}

void RecordListPage::Refresh_Categories() {}

void RecordListPage::Refresh_Types() {}

void RecordListPage::Adjust_Groups() {}

}  // namespace karvel
