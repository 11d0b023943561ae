#include "store/TextFold.h"

#include <QChar>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace karvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// The folds of 256 consecutive code points, their UTF-8 bytes laid end to end.
struct Block {
    std::array<quint32, 257> offsets{};
    std::string bytes;

    std::string_view fold(unsigned low) const {
        return std::string_view(bytes).substr(offsets[low], offsets[low + 1] - offsets[low]);
    }
};

constexpr size_t kBlocks = (kLastCodePoint >> 8) + 1;

bool isDroppedMark(QChar::Category category) {
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

QString decomposeWithoutMarks(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        const char32_t cp = decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size()
                                ? QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1))
                                : decomposed.at(i).unicode();
        const qsizetype units = cp > 0xFFFF ? 2 : 1;
        if (!isDroppedMark(QChar::category(cp))) kept += decomposed.mid(i, units);
        i += units;
    }
    return kept;
}

std::string foldOneCodePoint(char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;
    const QString single = QString::fromUcs4(&cp, 1);
    // Case folding can give back a letter that decomposes again (a ligature, a title-case form).
    const QString folded = decomposeWithoutMarks(decomposeWithoutMarks(single).toCaseFolded());
    return folded.toStdString();
}

std::unique_ptr<Block> makeBlock(size_t index) {
    auto block = std::make_unique<Block>();
    for (unsigned low = 0; low < 256; ++low) {
        block->offsets[low] = quint32(block->bytes.size());
        block->bytes += foldOneCodePoint(char32_t(index << 8 | low));
    }
    block->offsets[256] = quint32(block->bytes.size());
    return block;
}

class FoldTable {
  public:
    const Block& block(size_t index) {
        if (const Block* ready = blocks_[index].load(std::memory_order_acquire)) return *ready;
        std::lock_guard guard(mutex_);
        if (const Block* ready = blocks_[index].load(std::memory_order_relaxed)) return *ready;
        owned_[index] = makeBlock(index);
        blocks_[index].store(owned_[index].get(), std::memory_order_release);
        return *owned_[index];
    }

  private:
    std::mutex mutex_;
    std::array<std::atomic<const Block*>, kBlocks> blocks_{};
    std::array<std::unique_ptr<Block>, kBlocks> owned_{};
};

FoldTable& table() {
    // Never destroyed: folds may still run while other statics are torn down.
    static auto* t = new FoldTable;
    return *t;
}

// Decodes one code point at text[i]; an invalid or truncated sequence gives U+FFFD for one byte.
char32_t decode(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + size_t(length) > text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = cp << 6 | (next & 0x3F);
    }
    if (cp < minimum || cp > kLastCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += size_t(length);
    return cp;
}

}  // namespace

void foldUtf8(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    FoldTable& folds = table();
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
            ++i;
            continue;
        }
        const char32_t cp = decode(utf8, i);
        out += folds.block(cp >> 8).fold(unsigned(cp & 0xFF));
    }
}

std::string foldUtf8(std::string_view utf8) {
    std::string out;
    foldUtf8(utf8, out);
    return out;
}

QString foldText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return QString::fromStdString(
        foldUtf8(std::string_view(utf8.constData(), size_t(utf8.size()))));
}

QString foldVersion() {
    return QStringLiteral("nfkd-marks-casefold/unicode-%1")
        .arg(int(QChar::currentUnicodeVersion()));
}

}  // namespace karvel
