/*
 * Implements the two SQLite functions the record list query searches with: karvel_fold joins and
 * folds a row's texts, and karvel_match tells whether every search word occurs in them. The words
 * travel as one blob from encodeSearchWords: each word's UTF-8 length as four little-endian bytes,
 * then its bytes. matchFunction decodes that blob once per statement and keeps it as auxdata.
 * containsWord splits each word at % and seeks the pieces left to right, each after the previous
 * match. findPiece and matchesAt step over one whole UTF-8 character for each _. Both functions
 * fold into one thread-local buffer, so each call overwrites the last.
 */
#include "store/SearchMatch.h"

#include <sqlite3.h>

#include <QtEndian>
#include <cstring>

#include "platform/Error.h"
#include "store/TextFold.h"

namespace karvel {

namespace {

// Byte count of the UTF-8 sequence that a lead byte starts: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives
// 4. ASCII and continuation bytes give 1, so a walk landing mid-sequence still advances.
size_t codePointLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Matches a piece without `%` at text[at]; on success `end` is where the match stops.
bool matchesAt(std::string_view text, size_t at, std::string_view piece, size_t& end) {
    // A _ consumes a whole character, and other bytes compare one to one. t can pass text.size()
    // when the last character is cut short, hence the qMin below.
    size_t t = at;
    for (size_t p = 0; p < piece.size();) {
        if (t >= text.size()) return false;
        if (piece[p] == '_') {
            t += codePointLength(static_cast<unsigned char>(text[t]));
            ++p;
        } else {
            if (text[t] != piece[p]) return false;
            ++t;
            ++p;
        }
    }
    end = qMin(t, text.size());
    return true;
}

// The first place at or after `from`, on a character boundary, where the piece matches.
bool findPiece(std::string_view text, size_t& from, std::string_view piece) {
    // Without _ the piece is a plain byte substring. In valid UTF-8 a piece starting on a
    // character cannot match inside another character, so a byte search is enough.
    if (piece.find('_') == std::string_view::npos) {
        const size_t at = text.find(piece, from);
        if (at == std::string_view::npos) return false;
        from = at + piece.size();
        return true;
    }
    // Otherwise each character start from `from` on is tried, so a _ never begins consuming in the
    // middle of a character.
    for (size_t at = from; at <= text.size();) {
        size_t end = 0;
        if (matchesAt(text, at, piece, end)) {
            from = end;
            return true;
        }
        if (at == text.size()) break;
        at += codePointLength(static_cast<unsigned char>(text[at]));
    }
    return false;
}

// Joins the arguments from `first` on as SQL's || would, with NULL as the empty text, folded. Each
// is folded on its own, which is the fold of the joined text for any valid UTF-8.
const std::string& foldArguments(int argc, sqlite3_value** argv, int first) {
    // One buffer per thread, reused across rows; the returned reference is valid only until the
    // next call on the same thread.
    thread_local std::string folded;
    folded.clear();
    for (int i = first; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        if (text)
            appendFolded(std::string_view(text, size_t(sqlite3_value_bytes(argv[i]))), folded);
    }
    return folded;
}

void foldFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const std::string& folded = foldArguments(argc, argv, 0);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the next call reuses
    // the buffer.
    sqlite3_result_text64(ctx, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void deleteWords(void* words) {
    delete static_cast<std::vector<std::string>*>(words);
}

void matchFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The words are the same for every row of a statement: decoded once, kept beside it.
    auto* words = static_cast<std::vector<std::string>*>(sqlite3_get_auxdata(ctx, 0));
    if (!words) {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
        // A NULL or empty blob gives a null pointer and is decoded as zero bytes, which yields no
        // words, so every row then matches.
        const QByteArray encoded(bytes, bytes ? sqlite3_value_bytes(argv[0]) : 0);
        sqlite3_set_auxdata(ctx, 0, new std::vector<std::string>(decodeSearchWords(encoded)),
                            deleteWords);
        // Read back because SQLite may not keep the value (freeing it through deleteWords), which
        // leaves nothing to use.
        words = static_cast<std::vector<std::string>*>(sqlite3_get_auxdata(ctx, 0));
        if (!words) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    // The texts start at argument 1, after the words blob. A row matches only when every word is
    // found.
    const std::string& folded = foldArguments(argc, argv, 1);
    for (const std::string& word : *words) {
        if (!containsWord(folded, word)) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    sqlite3_result_int(ctx, 1);
}

}  // namespace

bool containsWord(std::string_view foldedText, std::string_view foldedWord) {
    size_t from = 0;
    size_t start = 0;
    // E.g. word ab%cd on text xabycd: ab ends at offset 3, then cd is found at 4, so true; on cdab
    // it is false, because cd is sought only after ab. Empty pieces from a leading, trailing or
    // doubled % are skipped. A word without % is a single piece, found anywhere in the text.
    while (start <= foldedWord.size()) {
        const size_t percent = foldedWord.find('%', start);
        const size_t stop = percent == std::string_view::npos ? foldedWord.size() : percent;
        const std::string_view piece = foldedWord.substr(start, stop - start);
        if (!piece.empty() && !findPiece(foldedText, from, piece)) return false;
        start = stop + 1;
    }
    return true;
}

QByteArray encodeSearchWords(const QStringList& foldedWords) {
    QByteArray out;
    for (const QString& word : foldedWords) {
        const QByteArray bytes = word.toUtf8();
        char length[4];
        // Length prefixes keep words apart whatever bytes they hold; e.g. "ab" encodes as 02 00 00
        // 00 61 62.
        qToLittleEndian(quint32(bytes.size()), length);
        out.append(length, 4);
        out.append(bytes);
    }
    return out;
}

std::vector<std::string> decodeSearchWords(const QByteArray& encoded) {
    std::vector<std::string> words;
    qsizetype at = 0;
    while (at + 4 <= encoded.size()) {
        const quint32 length = qFromLittleEndian<quint32>(encoded.constData() + at);
        at += 4;
        // A length that runs past the end stops decoding, keeping the words already read; fewer
        // than four trailing bytes are ignored.
        if (length > quint32(encoded.size() - at)) break;
        words.emplace_back(encoded.constData() + at, size_t(length));
        at += qsizetype(length);
    }
    return words;
}

QString searchedColumns() {
    return QStringLiteral(
        "description, field1_value, field2_value, field3_value, field4_value, notes");
}

void registerSearchFunctions(sqlite3* db) {
    // An argument count of -1 lets each function take any number of arguments. If either
    // registration fails, the connection's error message is thrown, and the first function may
    // stay registered.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    if (sqlite3_create_function_v2(db, "karvel_fold", -1, flags, nullptr, foldFunction, nullptr,
                                   nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "karvel_match", -1, flags, nullptr, matchFunction, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace karvel
