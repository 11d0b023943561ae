#pragma once

#include <sqlite3.h>

#include <QMetaType>
#include <QVariant>

namespace karvel {

// The SQLite storage class a value is kept in: SQLITE_NULL, SQLITE_INTEGER (booleans and every
// integer type), SQLITE_FLOAT, SQLITE_BLOB (byte arrays) or SQLITE_TEXT (everything else, as its
// string form). Binding a statement and packing a row for the cursor both go by it, so that a
// value reads back the same whichever way it went in.
inline int storageClass(const QVariant& value) {
    if (value.isNull()) return SQLITE_NULL;
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return SQLITE_INTEGER;
        case QMetaType::Double:
            return SQLITE_FLOAT;
        case QMetaType::QByteArray:
            return SQLITE_BLOB;
        default:
            return SQLITE_TEXT;
    }
}

}  // namespace karvel
