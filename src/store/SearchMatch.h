#pragma once

#include <QByteArray>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace karvel {

// Whether a folded text holds a folded search word the way SQL's `text LIKE '%' || word || '%'`
// would say: `%` stands for any run of characters, `_` for exactly one, everything else for
// itself. Unlike LIKE it has no limit on the word's length.
bool containsWord(std::string_view foldedText, std::string_view foldedWord);

// The folded words as one value to bind, and back.
QByteArray encodeSearchWords(const QStringList& foldedWords);
std::vector<std::string> decodeSearchWords(const QByteArray& encoded);

// The six searched columns of `vault`, in the order their texts are joined, as an SQL list.
QString searchedColumns();

// Registers the list query's functions on a connection. Neither is ever stored in the vault's
// schema (they are marked direct-only), so the file stays readable by any SQLCipher shell:
// - karvel_fold(text, ...): the texts joined (NULL counts as empty) and folded (TextFold.h);
// - karvel_match(words, text, ...): 1 when every encoded word occurs in the folded joined texts.
void registerSearchFunctions(sqlite3* db);

}  // namespace karvel
