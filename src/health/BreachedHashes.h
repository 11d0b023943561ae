#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace karvel::health {

// A downloaded list of breached password hashes: SHA-1 in hexadecimal, ordered by hash, one
// "HASH:COUNT" a line, with LF or CR LF line ends. The file is searched where it lies, by binary
// search over byte offsets, a few short reads per look-up: files of tens of gigabytes cost no more
// memory than small ones. One object serves one thread.
class BreachedHashFile {
  public:
    // Opens the file; throws Error when it cannot be read.
    explicit BreachedHashFile(const QString& path);

    // How many times the list saw the password whose SHA-1 digest (20 bytes) is given; 0 when the
    // hash is not listed. Throws Error when the search meets a line that is not 40 hexadecimal
    // digits, a colon and a count, or lines out of order.
    qint64 count(const QByteArray& sha1);

  private:
    struct Line {
        qint64 start = 0;
        qint64 end = 0;   // the offset after its line end
        QByteArray hash;  // 40 upper-case hexadecimal digits
        qint64 count = 0;
    };
    // The first line that starts at or after `offset`; false when none does.
    bool lineFrom(qint64 offset, Line& line);
    QByteArray readAt(qint64 offset, qint64 size);

    QFile file_;
    qint64 size_ = 0;
};

}  // namespace karvel::health
