#pragma once

#include <QByteArray>
#include <QCoreApplication>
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

// A stand-in for a program of the platform the tests run on: the beginning of the test's own
// program file (whatever the compiler made it), then `rest`.
inline QByteArray programForThisPlatform(const QByteArray& rest) {
    static const QByteArray head = [] {
        QFile self(QCoreApplication::applicationFilePath());
        if (!self.open(QIODevice::ReadOnly)) qFatal("cannot read the test program");
        return self.read(4096);
    }();
    return head + rest;
}

// An ELF file with the 16-bit header field at `at` changed, in the file's own byte order.
inline QByteArray withElfHalf(QByteArray elf, int at, quint16 value) {
    const bool bigEndian = elf.at(5) == 2;
    elf[at] = char(bigEndian ? value >> 8 : value & 0xFF);
    elf[at + 1] = char(bigEndian ? value & 0xFF : value >> 8);
    return elf;
}

}  // namespace karvel::test
