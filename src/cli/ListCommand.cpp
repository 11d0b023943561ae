#include <unistd.h>

#include <iostream>

#include "cli/CliContext.h"
#include "platform/TextUtil.h"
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

    ctx.openVault();
    // Each line goes out as printOut writes it (escaped on a terminal, the bytes as stored
    // elsewhere), a batch of rows at a time, while the vault is read.
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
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
            std::cout.write(lines.constData(), lines.size()).flush();
            lines.clear();
        });
    logLine(ctx.log, rows > 0 ? QString::number(rows) + QStringLiteral(" records found.")
                              : QStringLiteral("No records found."));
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
     runList, "Error query the table - "});

}  // namespace

}  // namespace karvel::cli
