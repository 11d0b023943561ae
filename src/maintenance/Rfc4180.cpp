#include "maintenance/Rfc4180.h"

#include <QStringDecoder>

#include "platform/Error.h"

namespace karvel {

namespace {

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Moves past one line end at i (CR LF counts as one).
qsizetype skipLineEnd(const QString& text, qsizetype i) {
    if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') return i + 2;
    return i + 1;
}

QString decode(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError() || text.contains(QChar(0)))
        throw Error(QStringLiteral("the file is not UTF-8 text"));
    return text;
}

}  // namespace

CsvTable readRfc4180(QByteArrayView bytes) {
    const QString text = decode(bytes);
    const qsizetype n = text.size();
    CsvTable table;
    qsizetype i = 0;
    qint64 line = 1;
    while (i < n) {
        if (isLineEnd(text.at(i))) {
            i = skipLineEnd(text, i);
            ++line;
            continue;
        }
        const qint64 recordLine = line;
        QStringList fields;
        QString field;
        for (;;) {
            if (i < n && text.at(i) == u'"') {
                ++i;
                for (;;) {
                    if (i >= n)
                        throw Error(QStringLiteral("the quotation opened in the record on line %1 "
                                                   "is never closed")
                                        .arg(recordLine));
                    const QChar c = text.at(i);
                    if (c == u'"') {
                        if (i + 1 < n && text.at(i + 1) == u'"') {
                            field.append(u'"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (isLineEnd(c)) {
                        field.append(QStringLiteral("\r\n"));
                        i = skipLineEnd(text, i);
                        ++line;
                        continue;
                    }
                    // Copy the run of ordinary characters in one go.
                    qsizetype end = i + 1;
                    while (end < n && text.at(end) != u'"' && !isLineEnd(text.at(end))) ++end;
                    field.append(QStringView(text).sliced(i, end - i));
                    i = end;
                }
            }
            // A plain field, or what some writers leave after a closing quote: taken as it is.
            qsizetype end = i;
            while (end < n && text.at(end) != u',' && !isLineEnd(text.at(end))) ++end;
            field.append(QStringView(text).sliced(i, end - i));
            i = end;
            fields.append(field);
            field.clear();
            if (i < n && text.at(i) == u',') {
                ++i;
                continue;
            }
            break;
        }
        table.records.append(fields);
        table.lines.append(recordLine);
        if (i < n) {
            i = skipLineEnd(text, i);
            ++line;
        }
    }
    return table;
}

}  // namespace karvel
