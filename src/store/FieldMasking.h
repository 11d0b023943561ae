#pragma once

#include <QString>
#include <QStringList>

namespace karvel {

// Label words that mark a value as secret, matched as substrings of the trimmed, lower-cased label.
const QStringList& maskKeywords();

// The hiding rule of the editor's second value: true when its label names a secret. Note that it
// matches substrings, so "Shopping" counts (it holds "pin").
bool MaskPassword(const QString& field2Label);

}  // namespace karvel
