#pragma once

#include <QIcon>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace karvel {

// Small factories that give every control its name at birth.
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text = {});
// A picture button: an icon and no frame. Every widget made with a picture carries it in the
// property "picture", which the window uses to give it the press animation.
QToolButton* makeButton(QWidget* parent, const QString& objectName, const QString& picture,
                        const QString& toolTip = {});
QLabel* makeImage(QWidget* parent, const QString& objectName, const QString& picture);
void setImage(QToolButton* button, const QString& picture);

// The drawn pictures, by name: lock, eye, b-eye, back, next, copy, trash, check, sync, tools,
// help, flag-pt, flag-en, add, edit, search, key, globe, save, close, server, database, download,
// upload, terminal, karvel. Common freedesktop icon names (list-add, document-edit, edit-copy,
// edit-delete, go-previous, view-refresh, ...) map onto them. Another name is looked up in the
// desktop's icon theme; a null icon when nothing is found.
QIcon pictureIcon(const QString& picture);
// True for pictures drawn with this program (so they look the same on every desktop).
bool isDrawnPicture(const QString& picture);

}  // namespace karvel
