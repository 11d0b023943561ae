/*
 * Prints the current TOTP code of the single record that a list-style search finds and that holds
 * a one-time code field. The search words are joined, checked and run through
 * buildRecordListQuery. Each streamed row is scanned for its four label and value pairs, and the
 * first pair that otp::isOneTimeCodeField accepts makes a Candidate. No candidate, or more than
 * one, fails with a message on standard error. Exactly one is parsed by otp::readTotpField and
 * turned into a code for the current second. The command reaches main through the static
 * CommandRegistrar at the end.
 */
#include <QCoreApplication>
#include <QDateTime>

#include "cli/CliContext.h"
#include "otp/Totp.h"
#include "store/RecordListQuery.h"
#include "store/Statement.h"

namespace karvel::cli {

namespace {

// Gives tr() the TotpCommand translation context for the messages of this file.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(TotpCommand)
};

// A record that the search found and that holds a one-time code field.
struct Candidate {
    QString description;
    QString secret;  // the field's value
};

int runTotp(CliContext& ctx, const QStringList& args) {
    const ParsedArgs parsed = parseSearchArgs(args, {}, {});
    if (!parsed.error.isEmpty()) {
        printError(parsed.error);
        return kUsage;
    }

    RecordListFilter filter;
    filter.searchText = parsed.positionals.join(QLatin1Char(' '));
    // Checked before ctx.openVault(), so a search that folds to nothing ends as a usage error
    // without the vault being opened.
    if (foldSearchText(filter.searchText).isEmpty()) {
        printError(Text::tr("totp needs the words of a search that finds one record"));
        return kUsage;
    }

    ctx.openVault();
    const BoundQuery query = buildRecordListQuery(filter);
    QList<Candidate> candidates;
    streamRows(
        ctx.db, query.sql, query.params,
        [&](const Statement& row) {
            QString description;
            // Four slots, one per fieldN_ pair; a column the query does not return leaves its slot
            // empty, which the one-time code test then sees as an empty label or value.
            QStringList labels(4);
            QStringList values(4);
            for (int i = 0; i < row.columnCount(); ++i) {
                const QString name = row.columnName(i);
                if (name == QLatin1String("description")) description = row.column(i).toString();
                for (int field = 0; field < 4; ++field) {
                    const QString prefix = QStringLiteral("field%1_").arg(field + 1);
                    if (name == prefix + QLatin1String("label"))
                        labels[field] = row.column(i).toString();
                    if (name == prefix + QLatin1String("value"))
                        values[field] = row.column(i).toString();
                }
            }
            for (int field = 0; field < 4; ++field) {
                if (otp::isOneTimeCodeField(labels.at(field), values.at(field))) {
                    candidates.append({description, values.at(field)});
                    // Only the first one-time code field of a record counts, so a record holding
                    // two such fields still makes one candidate.
                    break;
                }
            }
        },
        [] {});

    if (candidates.isEmpty()) {
        printError(Text::tr("No record found by the search holds a one-time code."));
        return kFailure;
    }
    // Several matches are an error rather than a choice: three matches print the count and then
    // three indented descriptions, and the command exits with kFailure.
    if (candidates.size() > 1) {
        printError(Text::tr("%1 records found by the search hold a one-time code; narrow the "
                            "search to one of them:")
                       .arg(candidates.size()));
        for (const Candidate& candidate : std::as_const(candidates))
            printError(QStringLiteral("  ") + candidate.description);
        return kFailure;
    }
    // The stored value is parsed only now, so a malformed secret fails with the record's
    // description in front of the parser's error.
    const otp::TotpReading reading = otp::readTotpField(candidates.first().secret);
    if (!reading.ok) {
        printError(candidates.first().description + QStringLiteral(": ") + reading.error);
        return kFailure;
    }
    printOut(otp::totpCode(reading.secret, QDateTime::currentSecsSinceEpoch()));
    return kSuccess;
}

// The failed prefix is only marked for translation here; main translates it in the KarvelCli
// context when it reports an Error thrown after the vault was opened.
const CommandRegistrar registrar(
    {"totp", "print the current one-time code of a record",
     "usage: karvel-cli [--vault PATH] [--password-stdin] totp WORDS... [-- WORDS...]\n"
     "Prints the current one-time code (TOTP) of the one record that the search WORDS\n"
     "find (the search of list) and that holds a one-time code: a value that is an\n"
     "otpauth://totp/ address, or a base32 secret under the label TOTP or OTP. When\n"
     "no such record or more than one is found, it lists them on standard error and\n"
     "exits with 1. Reads the master password.",
     runTotp, QT_TRANSLATE_NOOP("KarvelCli", "TOTP failed: ")});

}  // namespace

}  // namespace karvel::cli
