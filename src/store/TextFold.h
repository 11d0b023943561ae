#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace karvel {

// The fold under which search words and stored texts are compared: every code point is replaced by
// its compatibility decomposition (NFKD) with the combining marks (nonspacing and enclosing)
// dropped, then case-folded. "Ângela", "ÂNGELA" and "angela" all fold to "angela"; letters without
// a decomposition (ß, æ, ø, ł) stay themselves, case-folded.
//
// The fold works one code point at a time, so the fold of two texts joined is the two folds joined:
// a word that occurs in a text folds to a word that occurs in the folded text. Invalid UTF-8 turns
// into U+FFFD. Thread-safe; the table behind it fills itself as code points are first seen.
void foldUtf8(std::string_view utf8, std::string& out);
// Appends the fold of utf8 to out.
void appendFolded(std::string_view utf8, std::string& out);
std::string foldUtf8(std::string_view utf8);
QString foldText(const QString& text);

// Identifies the fold's tables: an index of folded texts built under another value must be built
// again (a newer Qt may bring a newer Unicode version).
QString foldVersion();

}  // namespace karvel
