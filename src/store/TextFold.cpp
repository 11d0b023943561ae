/*
 * Folds UTF-8 text one code point at a time. Each code point's fold is computed once with Qt's
 * normalization and case folding and cached in blocks of 256 code points, which are built under a
 * lock on first use and never freed. Folds of code points below U+0800 are also copied into a flat
 * table of short byte strings. appendFolded decodes the input, lowercases ASCII directly and
 * copies every other code point's cached fold to the output; the other entry points build on it.
 */
#include "store/TextFold.h"

#include <QChar>
#include <QString>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace karvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// The folds of 256 consecutive code points, their UTF-8 bytes laid end to end.
struct Block {
    // The fold of code point low is bytes[offsets[low], offsets[low + 1]); the 257th entry gives
    // the last code point its end.
    std::array<quint32, 257> offsets{};
    std::string bytes;

    std::string_view fold(unsigned low) const {
        return std::string_view(bytes).substr(offsets[low], offsets[low + 1] - offsets[low]);
    }
};

// 0x10FFFF >> 8 is 0x10FF, so 0x1100 (4352) blocks cover every code point.
constexpr size_t kBlocks = (kLastCodePoint >> 8) + 1;

bool isDroppedMark(QChar::Category category) {
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

QString decomposeWithoutMarks(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    // Steps one code point at a time, pairing a high surrogate with the unit after it; a high
    // surrogate in the last position is taken as a single unit.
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
    // Surrogate values are not characters on their own, so they fold as U+FFFD.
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
        // The acquire load pairs with the release store below, so a reader that sees the pointer
        // also sees the finished block. The check is repeated under the lock because another
        // thread may have built the block in between.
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

FoldTable* table() {
    // Never destroyed: folds may still run while other statics are torn down.
    static auto* t = new FoldTable;
    return t;
}

// Decodes one code point at text[i]; an invalid or truncated sequence gives U+FFFD for one byte.
char32_t decode(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // C0 and C1 are excluded because they could only start overlong forms, and F5 to FF because
    // they would exceed U+10FFFF. A stray continuation byte also falls to the else branch.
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
    // A sequence cut short by the end of the text consumes only its lead byte, so the bytes after
    // it are decoded on their own.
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
    // Rejects overlong forms (E0 80 80 gives 0, which is below 0x800), values above U+10FFFF from
    // an F4 lead, and encoded surrogates.
    if (cp < minimum || cp > kLastCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += size_t(length);
    return cp;
}

// The folds of the two-byte code points (every accented Latin letter), kept inline for speed.
struct ShortFold {
    quint8 size = 0;
    char bytes[7] = {};
};

const std::array<ShortFold, 0x800>& shortFolds() {
    // Built once; a static local is initialized only once even when several threads race to use
    // it. Filling it builds blocks 0 to 7 of the table.
    static const auto* folds = [] {
        auto* built = new std::array<ShortFold, 0x800>();
        for (char32_t cp = 0; cp < 0x800; ++cp) {
            const std::string_view fold = table()->block(cp >> 8).fold(unsigned(cp & 0xFF));
            // A fold longer than 7 bytes gets size 0xFF, and foldOf then reads it from the block
            // table instead.
            if (fold.size() > sizeof(ShortFold::bytes)) {
                (*built)[cp].size = 0xFF;
                continue;
            }
            (*built)[cp].size = quint8(fold.size());
            std::memcpy((*built)[cp].bytes, fold.data(), fold.size());
        }
        return built;
    }();
    return *folds;
}

std::string_view foldOf(char32_t cp) {
    if (cp < 0x800) {
        const ShortFold& fold = shortFolds()[cp];
        if (fold.size != 0xFF) return std::string_view(fold.bytes, fold.size);
    }
    return table()->block(cp >> 8).fold(unsigned(cp & 0xFF));
}

}  // namespace

void appendFolded(std::string_view utf8, std::string& out) {
    // Written through a raw pointer into room made up front: ASCII and most letters fold to no
    // more bytes than they have, and the room grows only for the few that expand.
    size_t used = out.size();
    out.resize(used + utf8.size());
    char* w = out.data() + used;
    char* end = out.data() + out.size();
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            *w++ = char(unsigned(c - 'A') < 26u ? c + ('a' - 'A') : c);
            ++i;
            continue;
        }
        const char32_t cp = decode(utf8, i);
        const std::string_view fold = foldOf(cp);
        // The room left is compared with the fold. When the fold does not fit, the string grows to
        // hold it plus one byte for each input byte still unread.
        if (fold.size() > size_t(end - w)) {
            used = size_t(w - out.data());
            out.resize(used + fold.size() + (utf8.size() - i));
            // resize may move the buffer, so both pointers are rebuilt from the new data pointer.
            w = out.data() + used;
            end = out.data() + out.size();
        }
        std::memcpy(w, fold.data(), fold.size());
        w += fold.size();
    }
    // Trims the unused room, which folds shorter than their input (dropped marks) leave behind.
    out.resize(size_t(w - out.data()));
}

void foldUtf8(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    appendFolded(utf8, out);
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
    // Includes the Unicode version of the running Qt, because the normalization and case folding
    // tables come from it.
    return QStringLiteral("nfkd-marks-casefold/unicode-%1")
        .arg(int(QChar::currentUnicodeVersion()));
}

}  // namespace karvel
