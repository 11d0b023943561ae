#pragma once

#include <QString>

class QMimeData;

namespace karvel {

// The clipboard content for a copied value: the text as it is, plus the hints with which KDE's and
// Windows' clipboard histories leave an entry out, so that passwords do not linger there.
QMimeData* secretMimeData(const QString& text);

// Puts the text on the system clipboard that way; does nothing when there is no clipboard.
void copySecretText(const QString& text);

}  // namespace karvel
