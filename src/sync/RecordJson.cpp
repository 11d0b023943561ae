/*
 * Turns vault rows into the record JSON lines of the wire and reads received lines back.
 * JsonWriter appends members one at a time into a compact object. RecordJsonWriter maps each of
 * the 22 record members to its column in a SELECT result once, then writes every row with that
 * map; readRecordLines runs it over the whole vault inside one session. For incoming lines,
 * parseJsonLine sorts out what a line is, and memberText and memberFlag read members leniently,
 * throwing Error with the member's name when one is absent or has the wrong shape.
 */
#include "sync/RecordJson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "platform/Error.h"
#include "store/Database.h"
#include "sync/WireTime.h"

namespace karvel::sync {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(RecordJson)
};

// The escapes work on UTF-8 bytes: all eight characters are ASCII, and no byte of a multi-byte
// sequence is below 0x80, so nothing inside an accented letter can be taken for one of them.
void appendEscaped(QByteArray& out, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        switch (c) {
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '/':
                out += "\\/";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
}

// NULL is false, and integers and doubles are true when non-zero. Any other type, such as text,
// goes by QVariant::toBool, so "0", "false" and "" read as false.
bool storedFlag(const QVariant& value) {
    if (value.isNull()) return false;
    switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return value.toLongLong() != 0;
        case QMetaType::Double:
            return value.toDouble() != 0.0;
        default:
            return value.toBool();
    }
}

}  // namespace

JsonWriter::JsonWriter() {
    out_.reserve(1024);
    out_ += '{';
}

void JsonWriter::member(const char* name) {
    // Every member but the first is preceded by a comma, and no blank is ever written.
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
}

void JsonWriter::text(const char* name, const QString& value) {
    member(name);
    out_ += '"';
    appendEscaped(out_, value);
    out_ += '"';
}

void JsonWriter::flag(const char* name, bool value) {
    member(name);
    out_ += value ? "true" : "false";
}

QByteArray JsonWriter::finish() {
    out_ += '}';
    // Moving out leaves out_ empty, so the writer cannot serve another object.
    return std::move(out_);
}

RecordJsonWriter::RecordJsonWriter(const QStringList& columns) {
    // Column positions are looked up once per result. A member with no column of its name keeps -1
    // and is written as if its column held NULL.
    for (size_t i = 0; i < kRecordMembers.size(); ++i)
        index_[i] = int(columns.indexOf(QLatin1String(kRecordMembers[i].name)));
}

QString RecordJsonWriter::guid(const Row& row) const {
    // kRecordMembers[0] is guid, so index_[0] is the guid column; without one the guid is empty.
    const int at = index_[0];
    return at < 0 ? QString() : row.at(at).toString();
}

QByteArray RecordJsonWriter::write(const Row& row, NullTimeStamp nullTimeStamp) const {
    JsonWriter writer;
    for (size_t i = 0; i < kRecordMembers.size(); ++i) {
        const RecordMember& m = kRecordMembers[i];
        const QVariant value = index_[i] < 0 ? QVariant() : row.at(index_[i]);
        switch (m.kind) {
            case MemberKind::Text:
                writer.text(m.name, value.isNull() ? QString() : value.toString());
                break;
            case MemberKind::Flag:
                writer.flag(m.name, storedFlag(value));
                break;
            case MemberKind::Time: {
                // Under Empty a missing or unreadable time goes out as ""; under Fail the whole
                // record is refused.
                const QString wire = wireTimeFromStored(value);
                if (wire.isEmpty() && nullTimeStamp == NullTimeStamp::Fail)
                    throw Error(Text::tr("No date and time in %1").arg(QLatin1String(m.name)));
                writer.text(m.name, wire);
                break;
            }
        }
    }
    return writer.finish();
}

QString wireTimeFromStored(const QVariant& stored) {
    if (stored.isNull()) return {};
    const std::optional<QDateTime> when = storedDateTime(stored.toString());
    return when ? wireText(*when) : QString();
}

ParsedLine parseJsonLine(const QByteArray& line) {
    ParsedLine parsed;
    QJsonParseError error{};
    // {"a":1} is an Object here; [1] also parses here already and becomes OtherValue.
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject()) {
            parsed.kind = ParsedLine::Object;
            parsed.object = document.object();
        } else {
            parsed.kind = ParsedLine::OtherValue;
        }
        return parsed;
    }
    // The document reader takes only objects and arrays; a lone number, text, flag or null is
    // still JSON, just not an object. Inside brackets it parses as an array of one value
    // exactly when the line is one JSON value.
    const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray('[' + line + ']'), &error);
    // 42 becomes [42], one element, so it is OtherValue. "1,2" becomes [1,2] with two elements and
    // an empty line becomes [], so both stay NotJson.
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        parsed.kind = ParsedLine::OtherValue;
    return parsed;
}

namespace {

QJsonValue requireMember(const QJsonObject& object, const QString& name) {
    const auto it = object.constFind(name);
    if (it == object.constEnd()) throw Error(Text::tr("Value '%1' not found").arg(name));
    return it.value();
}

}  // namespace

QString memberText(const QJsonObject& object, const QString& name) {
    const QJsonValue value = requireMember(object, name);
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Null:
            return {};
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            // Seventeen significant digits keep the double exact: 5 gives "5", and 0.1 gives
            // "0.10000000000000001".
            return QString::number(value.toDouble(), 'g', 17);
        default:
            // Arrays and objects end here.
            throw Error(Text::tr("Value '%1' is not a text").arg(name));
    }
}

bool memberFlag(const QJsonObject& object, const QString& name) {
    const QJsonValue value = requireMember(object, name);
    switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool();
        case QJsonValue::Null:
            return false;
        case QJsonValue::Double:
            return value.toDouble() != 0.0;
        case QJsonValue::String:
            // Only the exact lower-case texts count; "True" or "1" falls through to the error.
            if (value.toString() == QLatin1String("true")) return true;
            if (value.toString() == QLatin1String("false")) return false;
            [[fallthrough]];
        default:
            throw Error(Text::tr("Value '%1' is not a flag").arg(name));
    }
}

}  // namespace karvel::sync

namespace karvel::sync {

std::vector<RecordLine> readRecordLines(Database& db, NullTimeStamp nullTimeStamp) {
    std::vector<RecordLine> lines;
    // The session stays open until the function returns, so the whole SELECT and every row's
    // rendering run within it.
    Database::Session session = db.session();
    Statement select = session.prepare(QStringLiteral("SELECT * FROM vault order by guid"));
    QStringList columns;
    // The writer is keyed to this result's own column names, so columns in another order or extra
    // columns still map by name.
    for (int i = 0; i < select.columnCount(); ++i) columns.append(select.columnName(i));
    const RecordJsonWriter writer(columns);
    while (select.step()) {
        const Row row = select.currentRow();
        RecordLine line;
        // The guid is taken before write, so a record that fails still carries its guid beside the
        // error.
        line.guid = writer.guid(row);
        try {
            line.json = writer.write(row, nullTimeStamp);
        } catch (const Error& e) {
            line.error = e.message();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace karvel::sync
