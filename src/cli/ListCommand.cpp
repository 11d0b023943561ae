/*
 * Implements the list command: it turns the words and options into a RecordListFilter, opens the
 * vault and streams the matching records to standard output, one line each. parseSearchArgs splits
 * the arguments into positionals, value options and flags. streamRecordList calls the first
 * callback once per row, which appends to a shared buffer, and the second once per batch, which
 * writes the buffer out and empties it. The query's SQL and a count of the rows found go to the
 * log.
 */
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli/CliContext.h"
#include "platform/TextUtil.h"
#include "store/RecordListQuery.h"

namespace karvel::cli {

namespace {

// Gives tr() the KarvelCli translation context, the same context the QT_TRANSLATE_NOOP string in
// the registrar uses.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

int runList(CliContext& ctx, const QStringList& args) {
    const ParsedArgs parsed =
        parseSearchArgs(args, {QStringLiteral("--category"), QStringLiteral("--type")},
                        {QStringLiteral("--deleted"), QStringLiteral("--guids")});
    if (!parsed.error.isEmpty()) {
        printError(parsed.error);
        return kUsage;
    }
    const QStringList& words = parsed.positionals;

    RecordListFilter filter;
    // For example, "list bank card" searches for "bank card"; with no words the search text is
    // empty.
    filter.searchText = words.join(QLatin1Char(' '));
    // Category and type are set only when given, so an absent option leaves the filter's default
    // in place.
    if (parsed.values.contains(QStringLiteral("--category")))
        filter.category = parsed.values.value(QStringLiteral("--category"));
    if (parsed.values.contains(QStringLiteral("--type")))
        filter.type = parsed.values.value(QStringLiteral("--type"));
    filter.showDeleted = parsed.flags.contains(QStringLiteral("--deleted"));
    const bool withGuids = parsed.flags.contains(QStringLiteral("--guids"));

    ctx.openVault();
    // Each line goes out as printOut writes it (escaped on a terminal, the bytes as stored
    // elsewhere), a batch of rows at a time, while the vault is read.
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    // Shared by both callbacks: rows append to it, and the batch callback drains it.
    QByteArray lines;
    logLine(ctx.log, buildRecordListQuery(filter).sql);
    const qint64 rows = streamRecordList(
        ctx.db, filter,
        [&](const QString& guid, const QString& description) {
            const QString text = withGuids ? guid + QLatin1Char('\t') + description : description;
            lines.append((terminal ? escapeControls(text) : text).toLocal8Bit().constData());
            lines.append('\n');
        },
        [&] {
            // Writes the buffered lines and clears them so the next batch starts empty; the flush
            // makes each batch visible before more rows are read.
            std::cout.write(lines.constData(), lines.size()).flush();
            lines.clear();
        });
    logLine(ctx.log,
            rows > 0 ? Text::tr("%1 records found.").arg(rows) : Text::tr("No records found."));
    return kSuccess;
}

const CommandRegistrar registrar(
    {"list", "list the records, with the window's search and filters",
     "usage: karvel-cli [--vault PATH] [--password-stdin] list [WORDS...] [--category C]\n"
     "                  [--type T] [--deleted] [--guids] [-- WORDS...]\n"
     "Lists the records in the window's order, one description per line (with --guids:\n"
     "guid, a tab, description). WORDS, joined with blanks, are the search text: every\n"
     "word must occur, ignoring case and accents. --category and --type match\n"
     "exactly; --deleted lists only deleted records. Reads the master password.",
     runList, QT_TRANSLATE_NOOP("KarvelCli", "Error query the table - ")});

}  // namespace

}  // namespace karvel::cli
