#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "store/Statement.h"

namespace karvel::sync {

// Writes one JSON object in the compact form both peers expect: members in the order added, no
// blank anywhere, and inside strings exactly eight characters escaped (backspace, tab, line
// feed, form feed, carriage return, quotation mark, solidus, reverse solidus). Every other
// character goes out as itself in UTF-8.
class JsonWriter {
  public:
    JsonWriter();
    void text(const char* name, const QString& value);
    void flag(const char* name, bool value);
    // The finished object; the writer is spent afterwards.
    QByteArray finish();

  private:
    void member(const char* name);
    QByteArray out_;
    bool first_ = true;
};

enum class MemberKind { Text, Flag, Time };
struct RecordMember {
    const char* name;
    MemberKind kind;
};

// The 22 members of a record JSON, in wire order; each carries the vault column of its name.
inline constexpr std::array<RecordMember, 22> kRecordMembers = {{
    {"guid", MemberKind::Text},         {"category", MemberKind::Text},
    {"type", MemberKind::Text},         {"description", MemberKind::Text},
    {"field1_label", MemberKind::Text}, {"field1_value", MemberKind::Text},
    {"field1_mask", MemberKind::Flag},  {"field2_label", MemberKind::Text},
    {"field2_value", MemberKind::Text}, {"field2_mask", MemberKind::Flag},
    {"field3_label", MemberKind::Text}, {"field3_value", MemberKind::Text},
    {"field3_mask", MemberKind::Flag},  {"field4_label", MemberKind::Text},
    {"field4_value", MemberKind::Text}, {"field4_mask", MemberKind::Flag},
    {"notes", MemberKind::Text},        {"deleted", MemberKind::Flag},
    {"created_at", MemberKind::Time},   {"updated_at", MemberKind::Time},
    {"deleted_at", MemberKind::Time},   {"synced_at", MemberKind::Time},
}};

// What a writer does with a time stamp column that holds NULL (or a text that is no date-time).
enum class NullTimeStamp {
    Fail,   // the send phase: the record cannot be sent
    Empty,  // a GET_RECORDS answer: sent as the empty string
};

// Builds the record JSON of rows of a "SELECT * FROM vault" result. Text columns holding NULL go
// out as "", flags holding NULL as false.
class RecordJsonWriter {
  public:
    explicit RecordJsonWriter(const QStringList& columns);
    // Throws Error for a time stamp that cannot be written under NullTimeStamp::Fail.
    QByteArray write(const Row& row, NullTimeStamp nullTimeStamp) const;
    QString guid(const Row& row) const;

  private:
    std::array<int, kRecordMembers.size()> index_{};
};

// The wire form "yyyy-mm-dd hh:nn:ss" of a stored time stamp (milliseconds dropped), or an empty
// text when the value is NULL or no date-time.
QString wireTimeFromStored(const QVariant& stored);

// What a received line is.
struct ParsedLine {
    enum Kind { NotJson, Object, OtherValue } kind = NotJson;
    QJsonObject object;
};
ParsedLine parseJsonLine(const QByteArray& line);

// The text of a member; a JSON null reads as the empty text. Throws Error("Value '<name>' not
// found") when the member is absent, and a like error when it holds an object or an array.
QString memberText(const QJsonObject& object, const QString& name);
// The flag of a member; null reads as false, numbers as non-zero, the texts "true"/"false" as
// themselves. Throws for an absent member or any other value.
bool memberFlag(const QJsonObject& object, const QString& name);

}  // namespace karvel::sync

namespace karvel {
class Database;
}

namespace karvel::sync {

// One record of "SELECT * FROM vault order by guid" as it goes on the wire; error is set (and
// json empty) for a record that could not be written.
struct RecordLine {
    QString guid;
    QByteArray json;
    QString error;
};

// Reads every record in guid order as one locked unit and returns their lines, so that the
// lock is released before any of them is sent.
std::vector<RecordLine> readRecordLines(Database& db, NullTimeStamp nullTimeStamp);

}  // namespace karvel::sync
