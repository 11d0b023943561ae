#include "app/pages/EditorPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/MainWindow.h"
#include "app/Widgets.h"

namespace karvel {

EditorPage::EditorPage(MainWindow& window) : window_(window) {
    setObjectName(QStringLiteral("Tab_Edit"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeLabel(this, QStringLiteral("L_Categoria_005")));
    layout->addWidget(makeLabel(this, QStringLiteral("L_Tipo_006")));
    layout->addWidget(makeLabel(this, QStringLiteral("L_Descricao_007")));
    layout->addWidget(makeLabel(this, QStringLiteral("L_Notas_008")));
    layout->addStretch();
}

void EditorPage::hideRevealButtons() {}

void EditorPage::BindEditFields() {}

void EditorPage::Adjust_Edit_Heigh() {}

void EditorPage::Exit_Tab_EditClick() {
    window_.Change_2_Main_Tab();
}

}  // namespace karvel
