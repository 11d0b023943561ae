#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "i18n/Language.h"
#include "maintenance/CsvFormat.h"
#include "maintenance/Rfc4180.h"

namespace karvel {

// The labels that imported entries get for their four values, in the interface language.
struct ImportLabels {
    QString user;
    QString password;
    QString url;
    QString totp;

    static ImportLabels forLanguage(TLanguage language);
};

// One vault record made from an entry of another manager: the 12 texts of the import format
// (category to notes), and the time stamps as UTC texts, or null where the source has none.
struct ForeignRecord {
    QStringList fields;
    QVariant createdAt;
    QVariant updatedAt;
};

// The entries of another manager's export, mapped to vault records one at a time.
class ForeignEntries {
  public:
    // Takes the table's first record as the header when it is one of the format's headers;
    // otherwise every record is an entry in the columns of the header with as many fields.
    // Fails with Error, naming the line where the record starts, when a record has another number
    // of fields than the header.
    ForeignEntries(const CsvTable& table, CsvFormat format, const ImportLabels& labels);

    qsizetype size() const { return table_.records.size() - first_; }
    ForeignRecord at(qsizetype i) const;

  private:
    QString value(const QStringList& record, const char* column) const;

    const CsvTable& table_;
    CsvFormat format_;
    ImportLabels labels_;
    QStringList header_;
    qsizetype first_ = 0;
};

}  // namespace karvel
