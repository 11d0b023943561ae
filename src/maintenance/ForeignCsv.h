#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "i18n/Language.h"
#include "maintenance/CsvFormat.h"

namespace karvel {

class CsvReader;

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

// The entries of another manager's export, read from the file and mapped to vault records one at
// a time, so that the file's size never matters for memory.
class ForeignEntries {
  public:
    // Reads the first record: the header when it is one of the format's headers; otherwise the
    // first entry, in the columns of the header with as many fields. Fails with Error, naming the
    // line, when no header of the format has that many fields.
    ForeignEntries(CsvReader& reader, CsvFormat format, const ImportLabels& labels);

    // The next entry; false when none is left. Fails with Error, naming the line where the record
    // starts, when a record has another number of fields than the header.
    bool next(ForeignRecord& entry);

  private:
    QString value(const QStringList& record, const char* column) const;
    ForeignRecord map(const QStringList& record) const;

    CsvReader& reader_;
    CsvFormat format_;
    ImportLabels labels_;
    QStringList header_;
    QStringList record_;
    qint64 line_ = 0;
    bool pending_ = false;  // record_ is an entry not yet handed out
};

}  // namespace karvel
