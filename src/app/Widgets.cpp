#include "app/Widgets.h"

#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace karvel {

namespace {

// Picture names map onto the freedesktop icon theme; the text stands in where no theme is
// installed.
QIcon pictureIcon(const QString& picture) {
    static const QHash<QString, QString> themeNames = {
        {QStringLiteral("lock"), QStringLiteral("changes-prevent")},
        {QStringLiteral("eye"), QStringLiteral("view-visible")},
        {QStringLiteral("b-eye"), QStringLiteral("view-hidden")},
        {QStringLiteral("back"), QStringLiteral("go-previous")},
        {QStringLiteral("next"), QStringLiteral("go-next")},
        {QStringLiteral("copy"), QStringLiteral("edit-copy")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("check"), QStringLiteral("dialog-ok")},
        {QStringLiteral("sync"), QStringLiteral("view-refresh")},
        {QStringLiteral("tools"), QStringLiteral("preferences-system")},
        {QStringLiteral("help"), QStringLiteral("help-about")},
    };
    return QIcon::fromTheme(themeNames.value(picture, picture));
}

}  // namespace

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QToolButton* makeButton(QWidget* parent, const QString& objectName, const QString& picture,
                        const QString& toolTip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    setImage(button, picture);
    return button;
}

QLabel* makeImage(QWidget* parent, const QString& objectName, const QString& picture) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(pictureIcon(picture).pixmap(64, 64));
    return label;
}

void setImage(QToolButton* button, const QString& picture) {
    button->setProperty("picture", picture);
    const QIcon icon = pictureIcon(picture);
    if (icon.isNull()) {
        button->setText(picture);
    } else {
        button->setIcon(icon);
    }
}

}  // namespace karvel
