#include "store/Guid.h"

#include <QUuid>

namespace karvel {

QString NewGuid() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

}  // namespace karvel
