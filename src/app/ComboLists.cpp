/*
 * Refills, searches and selects entries of Qt drop-down lists. Both selection helpers rely on
 * findComboEntry, so they share its preference for an exact spelling over a case-folded match.
 * They differ on a miss: one falls back to entry 0, the other reports through Dialogs and changes
 * nothing.
 */
#include "app/ComboLists.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>

#include "app/Dialogs.h"

namespace karvel {

namespace {

// Exists only to give tr() the translation context used by the not-found message.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(ComboLists)
};

}  // namespace

bool PopulateComboBox(QComboBox* combo, const QStringList& values, bool selectFirst) {
    const QString shown = combo->currentText();
    const int before = combo->currentIndex();
    // Blocks signals through clear, refill and reselect so listeners never see the passing
    // indexes.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(values);
    combo->setCurrentIndex(selectFirst && combo->count() > 0 ? 0 : -1);
    // Index -1 would blank an editable box, so the text shown before the refill is restored.
    if (combo->isEditable() && !selectFirst) combo->setEditText(shown);
    // Only the index is compared: with selectFirst, index 0 before and after gives false even when
    // the items changed.
    return combo->currentIndex() != before;
}

int findComboEntry(const QComboBox* combo, const QString& text) {
    // An exact match comes first: with both "Bank" and "bank" stored, choosing "bank" must not
    // turn into "Bank".
    int folded = -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (item == text) return i;
        if (folded < 0 && item.compare(text, Qt::CaseInsensitive) == 0) folded = i;
    }
    return folded;
}

void SelectComboBoxItemByText(QComboBox* combo, const QString& SearchText) {
    const int index = findComboEntry(combo, SearchText);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    } else if (combo->count() > 0) {
        combo->setCurrentIndex(0);
    }
}

void SelectComboEditItemByValue(QComboBox* combo, const QString& Value, Dialogs& dialogs) {
    const int index = findComboEntry(combo, Value);
    if (index < 0) {
        dialogs.message(Text::tr("Value \"%1\" not found in the ComboBox.").arg(Value));
        return;
    }
    combo->setCurrentIndex(index);
}

}  // namespace karvel
