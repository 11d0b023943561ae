#include "cli/CliContext.h"
#include "platform/Error.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"

namespace karvel::cli {

namespace {

int runList(CliContext& ctx, const QStringList& args) {
    // Words after a lone "--" are taken as they are, so a search may begin with dashes.
    const qsizetype separator = args.indexOf(QStringLiteral("--"));
    const QStringList options = separator < 0 ? args : args.mid(0, separator);
    const ParsedArgs parsed =
        parseArgs(options, {QStringLiteral("--category"), QStringLiteral("--type")},
                  {QStringLiteral("--deleted"), QStringLiteral("--guids")});
    if (!parsed.error.isEmpty()) {
        printError(parsed.error);
        return kUsage;
    }
    QStringList words = parsed.positionals;
    if (separator >= 0) words += args.mid(separator + 1);

    RecordListFilter filter;
    filter.searchText = words.join(QLatin1Char(' '));
    if (parsed.values.contains(QStringLiteral("--category")))
        filter.category = parsed.values.value(QStringLiteral("--category"));
    if (parsed.values.contains(QStringLiteral("--type")))
        filter.type = parsed.values.value(QStringLiteral("--type"));
    filter.showDeleted = parsed.flags.contains(QStringLiteral("--deleted"));
    const bool withGuids = parsed.flags.contains(QStringLiteral("--guids"));

    if (!ctx.openVault()) return kFailure;
    RecordCursor cursor(ctx.db);
    try {
        const BoundQuery query = buildRecordListQuery(filter);
        logLine(ctx.log, query.sql);
        cursor.open(query);
    } catch (const Error& e) {
        ctx.db.close();
        printError(QStringLiteral("Error query the table - ") + e.message());
        return kFailure;
    }
    const int guid = cursor.columnIndex(QStringLiteral("guid"));
    const int description = cursor.columnIndex(QStringLiteral("description"));
    for (int row = 0; row < cursor.rowCount(); ++row) {
        const QString text = cursor.text(row, description);
        printOut(withGuids ? cursor.text(row, guid) + QLatin1Char('\t') + text : text);
    }
    const int rows = cursor.rowCount();
    logLine(ctx.log, rows > 0 ? QString::number(rows) + QStringLiteral(" records found.")
                              : QStringLiteral("No records found."));
    ctx.db.close();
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
     runList});

}  // namespace

}  // namespace karvel::cli
