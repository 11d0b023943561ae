#pragma once

#include <QString>
#include <QStringList>

#include "store/Database.h"

namespace karvel {

// The search index: an FTS5 trigram table over the folded joined texts of each record (keyed by
// the vault row's rowid), used only to pick candidate rows before the exact search condition runs.
// It lives in tables of its own beside `vault`, whose columns never change:
// - vault_fts: contentless, trigram, no positions (detail=none), so it stays small;
// - vault_search_dirty: rowids whose texts changed since the index last saw them, filled by three
//   plain-SQL triggers on `vault`, so writes from anywhere (the sqlcipher shell, an older Karvel,
//   a restore, a sync merge, the SQL console) are caught without any function of ours;
// - vault_search_state: the version the index was built under;
// - vault_order, its index vault_order_key and vault_order_state: the record list's order key of
//   each row (deleted flag, folded description, guid), so the list can be read a window at a time
//   in its order; folded by Karvel from the same dirty rows, plus those whose guid or deleted flag
//   changed (the trigger vault_order_update).
// The index only ever narrows: a stale or missing index could hide rows, never add them, and the
// list query brings it up to date before each search that uses it.
namespace search_index {

// Brings the index and the order keys up to date within the caller's locked session: builds them
// when missing, incomplete or of another version, otherwise folds the rows marked dirty. False when
// it could not (the vault is read-only, FTS5 is missing, ...); the caller then takes the exact
// path. Runs under a savepoint, so a failure changes nothing.
bool refresh(Database::Session& session);

// The FTS5 expression that selects every row whose folded text could hold all these folded
// words (each word's literal pieces of three or more characters, as trigrams); empty when no word
// has such a piece, so the index cannot narrow anything.
QString candidateExpression(const QStringList& foldedWords);

// The condition on `vault` that keeps only the index's candidates; one bound parameter, the
// expression above.
QString candidateCondition();

}  // namespace search_index

}  // namespace karvel
