#include "app/pages/UpdatePage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWindow.h"
#include "app/Widgets.h"

namespace karvel {

UpdatePage::UpdatePage(MainWindow& window) : window_(window) {
    setObjectName(QStringLiteral("Tab_Update"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(makeImage(this, QStringLiteral("Image2"), QStringLiteral("lock")), 0,
                      Qt::AlignHCenter);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(makeLabel(this, QStringLiteral("l_karvel_043")), 1);
    auto* pt = makeButton(this, QStringLiteral("Button3"), QStringLiteral("flag-pt"));
    auto* en = makeButton(this, QStringLiteral("Button6"), QStringLiteral("flag-en"));
    titleRow->addWidget(pt);
    titleRow->addWidget(en);
    layout->addLayout(titleRow);
    auto* status = makeLabel(this, QStringLiteral("l_karvel_044"));
    status->setWordWrap(true);
    layout->addWidget(status);
    auto* update = new QPushButton(this);
    update->setObjectName(QStringLiteral("b_update_045"));
    layout->addWidget(update);
    layout->addStretch();

    connect(pt, &QToolButton::clicked, this, [this] { window_.selectLanguage(LangPT); });
    connect(en, &QToolButton::clicked, this, [this] { window_.selectLanguage(LangEN); });
}

}  // namespace karvel
