#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace karvel::test {

// The bytes of a stand-in program file, or "<missing>".
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) qFatal("cannot write");
}

}  // namespace karvel::test
