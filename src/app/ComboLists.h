#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace karvel {

class Dialogs;

// Refills a drop-down list with the values in order; selects entry 0 when selectFirst is set and
// there is one. An editable box keeps the text it shows. No change signal is sent; the result
// says whether the selected entry moved, so the caller can react as to a change.
bool PopulateComboBox(QComboBox* combo, const QStringList& values, bool selectFirst);

// The entry equal to text: the one with the same spelling when there is one, else the first that
// differs only in case; -1 when there is none.
int findComboEntry(const QComboBox* combo, const QString& text);

// Selects the entry equal to text ignoring case, else entry 0 (when the list is not empty).
void SelectComboBoxItemByText(QComboBox* combo, const QString& SearchText);

// Selects the entry equal to value ignoring case; when there is none, says so and leaves the
// selection and the text of the box as they were.
void SelectComboEditItemByValue(QComboBox* combo, const QString& Value, Dialogs& dialogs);

}  // namespace karvel
