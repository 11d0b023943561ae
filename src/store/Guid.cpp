#include "store/Guid.h"

#include <QRandomGenerator>
#include <array>

namespace karvel {

namespace {

// Random version-4 GUIDs from the secure source, whose bytes are fetched in batches: a CSV import
// of many lines would otherwise spend more time asking the system for 16 bytes at a time than
// storing its records.
class GuidSource {
  public:
    QString next() {
        if (used_ + 16 > pool_.size()) {
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(pool_.data()),
                                                  pool_.size() / sizeof(quint32));
            used_ = 0;
        }
        std::array<uchar, 16> bytes;
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = pool_[used_ + i];
        used_ += 16;
        bytes[6] = uchar((bytes[6] & 0x0F) | 0x40);  // version 4
        bytes[8] = uchar((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

        static constexpr char16_t kHex[] = u"0123456789ABCDEF";
        std::array<char16_t, 38> text;
        size_t out = 0;
        text[out++] = u'{';
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) text[out++] = u'-';
            text[out++] = kHex[bytes[i] >> 4];
            text[out++] = kHex[bytes[i] & 0x0F];
        }
        text[out++] = u'}';
        return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(out));
    }

  private:
    alignas(quint32) std::array<uchar, 4096> pool_{};
    size_t used_ = sizeof(pool_);
};

}  // namespace

QString NewGuid() {
    thread_local GuidSource source;
    return source.next();
}

}  // namespace karvel
