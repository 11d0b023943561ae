/*
 * Makes a random UUID as braced upper-case text, the stored record form.
 */
#include "maintenance/ImportGuid.h"

#include <QUuid>

namespace karvel {

QString newImportGuid() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

}  // namespace karvel
