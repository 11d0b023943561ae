/*
 * Builds the named labels, picture buttons and image labels of the windows and turns picture names
 * into icons. A name first goes through an alias table onto a drawn SVG in the :/icons resource.
 * When no such file exists, the desktop's icon theme is asked. A button whose icon is still null
 * shows the name as its text instead. Each widget made with a picture keeps the name in its
 * "picture" property, and setImage changes both the name and the icon.
 */
#include "app/Widgets.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QToolButton>

namespace karvel {

namespace {

// Side of the square icon on picture buttons.
constexpr int kButtonIcon = 28;
// Side of the square pixmap that makeImage draws.
constexpr int kImageSize = 64;
// Flag pictures get a wider 3:2 box so they are not squeezed into the square.
const QSize kFlagSize(30, 20);

// Picture names, and the freedesktop names that mean the same, mapped onto the drawn files.
QString drawnFile(const QString& picture) {
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("b-eye"), QStringLiteral("eye-off")},
        {QStringLiteral("view-hidden"), QStringLiteral("eye-off")},
        {QStringLiteral("view-visible"), QStringLiteral("eye")},
        {QStringLiteral("changes-prevent"), QStringLiteral("lock")},
        {QStringLiteral("go-previous"), QStringLiteral("back")},
        {QStringLiteral("arrow-left"), QStringLiteral("back")},
        {QStringLiteral("go-next"), QStringLiteral("next")},
        {QStringLiteral("arrow-right"), QStringLiteral("next")},
        {QStringLiteral("edit-copy"), QStringLiteral("copy")},
        {QStringLiteral("edit-delete"), QStringLiteral("trash")},
        {QStringLiteral("user-trash"), QStringLiteral("trash")},
        {QStringLiteral("delete"), QStringLiteral("trash")},
        {QStringLiteral("dialog-ok"), QStringLiteral("check")},
        {QStringLiteral("ok"), QStringLiteral("check")},
        {QStringLiteral("view-refresh"), QStringLiteral("sync")},
        {QStringLiteral("refresh"), QStringLiteral("sync")},
        {QStringLiteral("preferences-system"), QStringLiteral("tools")},
        {QStringLiteral("settings"), QStringLiteral("tools")},
        {QStringLiteral("help-about"), QStringLiteral("help")},
        {QStringLiteral("help-contents"), QStringLiteral("help")},
        {QStringLiteral("list-add"), QStringLiteral("add")},
        {QStringLiteral("document-new"), QStringLiteral("add")},
        {QStringLiteral("document-edit"), QStringLiteral("edit")},
        {QStringLiteral("edit-find"), QStringLiteral("search")},
        {QStringLiteral("dialog-password"), QStringLiteral("key")},
        {QStringLiteral("password"), QStringLiteral("key")},
        {QStringLiteral("web-browser"), QStringLiteral("globe")},
        {QStringLiteral("link"), QStringLiteral("globe")},
        {QStringLiteral("url"), QStringLiteral("globe")},
        {QStringLiteral("document-save"), QStringLiteral("save")},
        {QStringLiteral("window-close"), QStringLiteral("close")},
        {QStringLiteral("dialog-cancel"), QStringLiteral("close")},
        {QStringLiteral("network-server"), QStringLiteral("server")},
        {QStringLiteral("document-import"), QStringLiteral("download")},
        {QStringLiteral("document-export"), QStringLiteral("upload")},
        {QStringLiteral("utilities-terminal"), QStringLiteral("terminal")},
    };
    // A name missing from the table is used as it is: "lock" looks for :/icons/lock.svg, while
    // "settings" looks for :/icons/tools.svg.
    const QString name = aliases.value(picture, picture);
    const QString path = QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
    // An empty path tells callers there is no drawn file, and pictureIcon then asks the theme.
    return QFile::exists(path) ? path : QString();
}

QSize iconSizeFor(const QString& picture) {
    // For example, "flag-pt" gets 30×20 and every other picture 28×28.
    return picture.startsWith(QLatin1String("flag-")) ? kFlagSize : QSize(kButtonIcon, kButtonIcon);
}

}  // namespace

bool isDrawnPicture(const QString& picture) {
    // Only a resource file counts; a theme icon with the same name does not make a picture drawn.
    return !drawnFile(picture).isEmpty();
}

QIcon pictureIcon(const QString& picture) {
    const QString file = drawnFile(picture);
    // A drawn file wins over a theme icon of the same name, so these pictures look the same on
    // every desktop.
    if (!file.isEmpty()) return QIcon(file);
    // Null when the theme has no icon of that name either; setImage relies on that.
    return QIcon::fromTheme(picture);
}

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Labels show names, guids, time stamps and status lines that come from peers and the
    // network: plain text, never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QToolButton* makeButton(QWidget* parent, const QString& objectName, const QString& picture,
                        const QString& toolTip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    // The button shows no frame until the pointer is over it.
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    setImage(button, picture);
    return button;
}

QLabel* makeImage(QWidget* parent, const QString& objectName, const QString& picture) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Kept on the label too, so the window finds image labels by this property just as it finds
    // buttons.
    label->setProperty("picture", picture);
    label->setTextFormat(Qt::PlainText);
    // A null icon yields a null pixmap, so an unknown picture leaves the label blank.
    label->setPixmap(pictureIcon(picture).pixmap(kImageSize, kImageSize));
    return label;
}

void setImage(QToolButton* button, const QString& picture) {
    // Set before the icon is looked up, so even a name with no icon is recorded.
    button->setProperty("picture", picture);
    const QIcon icon = pictureIcon(picture);
    if (icon.isNull()) {
        // The old icon is cleared, or a button that changes to an unknown picture would keep
        // showing the previous one.
        button->setIcon(QIcon());
        // The name is shown as text, so the button is never blank.
        button->setText(picture);
    } else {
        button->setIcon(icon);
        // The icon size is set only when there is an icon, and it depends on the picture, which
        // may be a flag.
        button->setIconSize(iconSizeFor(picture));
    }
}

}  // namespace karvel
