#pragma once

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace karvel {

// Small factories that give every control its name at birth.
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text = {});
// A picture button: an icon and no frame.
QToolButton* makeButton(QWidget* parent, const QString& objectName, const QString& picture,
                        const QString& toolTip = {});
QLabel* makeImage(QWidget* parent, const QString& objectName, const QString& picture);
void setImage(QToolButton* button, const QString& picture);

}  // namespace karvel
