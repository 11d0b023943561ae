// The list query on its own: folding, word splitting, matching on a real vault, and hostile input.
#include <QTest>

#include "store/Database.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"
#include "store/SearchIndex.h"
#include "store/SearchMatch.h"
#include "store/TextFold.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

using OptText = std::optional<QString>;
// Registers the optional text type so QFETCH can carry a category or type filter. A
// default-constructed value, named all in the data functions, means no filter on that column.
Q_DECLARE_METATYPE(OptText)

namespace {

// Collects each row's description in the order a RecordCursor reads the built statement. This is
// the path the list view takes, and search() checks it against the raw statements below.
QStringList run(Database& db, const RecordListFilter& filter) {
    RecordCursor cursor(db);
    cursor.open(buildRecordListQuery(filter));
    QStringList out;
    for (int row = 0; row < cursor.rowCount(); ++row)
        out.append(cursor.text(row, QStringLiteral("description")));
    return out;
}

// Runs a statement directly through Database::query, without a cursor. search() uses this to check
// that the exact statement and the indexed statement each give the same descriptions in the same
// order.
QStringList descriptions(Database& db, const QString& sql, const QVariantList& params) {
    const ResultSet result = db.query(sql, params);
    QStringList out;
    for (qsizetype row = 0; row < result.rows.size(); ++row)
        out.append(result.value(int(row), QStringLiteral("description")).toString());
    return out;
}

}  // namespace

// QTest runs the slots in declaration order. initTestCase builds two vaults that every slot
// shares: vault_ holds eleven records, one of them deleted, for matching, and ties_ holds eighteen
// records for paging.
class TestListQuery : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void removeDiacritics_data();
    void removeDiacritics();
    void splitWords_data();
    void splitWords();
    void search_data();
    void search();
    void hostileInput_data();
    void hostileInput();
    void manyWordsStayValidSql();
    void categoryAndTypeLists();
    void streamedListKeepsOrder_data();
    void streamedListKeepsOrder();
    void rowsStreamInBatches();

  private:
    // Owns the vault file that db_ reads; cleanupTestCase closes db_ before resetting it.
    std::unique_ptr<TestVault> vault_;
    Database db_;
    // Owns the vault that tiesDb_ reads, built with repeated folded descriptions and NULL texts.
    std::unique_ptr<TestVault> ties_;
    Database tiesDb_;
};

void TestListQuery::initTestCase() {
    vault_ = std::make_unique<TestVault>();
    makeVault(*vault_, {
                           {.guid = QStringLiteral("{01}"),
                            .description = QStringLiteral("João"),
                            .notes = QStringLiteral("conta do Silva")},
                           {.guid = QStringLiteral("{02}"), .description = QStringLiteral("acção")},
                           {.guid = QStringLiteral("{03}"), .description = QStringLiteral("niño")},
                           {.guid = QStringLiteral("{04}"),
                            .description = QStringLiteral("xyzabc"),
                            .value1 = QStringLiteral("defuvw")},
                           {.guid = QStringLiteral("{05}"),
                            .description = QStringLiteral("Velho João"),
                            .deleted = 1},
                           {.guid = QStringLiteral("{06}"),
                            .description = QStringLiteral("citação"),
                            .notes = QStringLiteral("say \"a b\" here")},
                           {.guid = QStringLiteral("{07}"), .description = QStringLiteral("ÁGUA")},
                           {.guid = QStringLiteral("{08}"),
                            .description = QStringLiteral("banco grande"),
                            .category = QStringLiteral("Bank"),
                            .type = QStringLiteral("Web")},
                           {.guid = QStringLiteral("{09}"),
                            .description = QStringLiteral("banco pequeno"),
                            .category = QStringLiteral("bank")},
                           {.guid = QStringLiteral("{10}"),
                            .description = QStringLiteral("Banco Zeta"),
                            .category = QStringLiteral("Bank"),
                            .value2 = QStringLiteral("100 euros")},
                           {.guid = QStringLiteral("{11}"),
                            .description = QStringLiteral("banco grande"),
                            .category = QStringLiteral("Email")},
                       });
    // db_ stays open for every slot; hostileInput and rowsStreamInBatches rely on it still holding
    // all eleven rows.
    db_.setConnection(vault_->databasePath(), kPassword);

    // Descriptions equal once folded, in several categories, so that ties fall across pages.
    QList<Rec> ties;
    // "Banco", "banco" and "BÂNCO" all fold to "banco", so the cycle gives three-way ties. The
    // empty description gives a fourth kind of tie.
    const QStringList descriptions = {QStringLiteral("Banco"), QStringLiteral("banco"),
                                      QStringLiteral("BÂNCO"), QStringLiteral("acção"),
                                      QStringLiteral("Zeta"),  QStringLiteral("")};
    // Trace: i=0 gives guid {t17}, "Banco", Impar, empty notes and not deleted. i=6 ({t11}) and
    // i=13 ({t04}) are the only deleted rows, so 16 stay live. Guids count down, so guid order is
    // the reverse of insertion order.
    for (int i = 0; i < 18; ++i)
        ties.append({.guid = QStringLiteral("{t%1}").arg(17 - i, 2, 10, QLatin1Char('0')),
                     .description = descriptions.at(i % descriptions.size()),
                     .category = i % 2 ? QStringLiteral("Par") : QStringLiteral("Impar"),
                     .notes = i % 3 ? QStringLiteral("conta") : QString(),
                     .deleted = i % 7 == 6 ? 1 : 0});
    ties_ = std::make_unique<TestVault>();
    makeVault(*ties_, ties);
    // Peers may send NULL texts, a NULL guid among them.
    Database db;
    db.setConnection(ties_->databasePath(), kPassword);
    // {t03} is i=14 and {t09} is i=8. Both are live rows, so the ties list includes rows with no
    // guid.
    db.exec(QStringLiteral("update vault set guid = NULL where guid in ('{t03}', '{t09}')"));
    // {t15} is i=2, whose description was "BÂNCO". A live row therefore has a NULL description
    // among equal folded ones.
    db.exec(QStringLiteral("update vault set description = NULL where guid = '{t15}'"));
    // This short-lived connection is closed before tiesDb_ opens the same file.
    db.close();
    tiesDb_.setConnection(ties_->databasePath(), kPassword);
}

// Each Database is closed before the vault holding its file is destroyed, mirroring the setup
// order.
void TestListQuery::cleanupTestCase() {
    db_.close();
    vault_.reset();
    tiesDb_.close();
    ties_.reset();
}

void TestListQuery::removeDiacritics_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folded");
    // Upper- and lower-case forms fold to the same letters, so folding also lowercases.
    QTest::newRow("portuguese accents, both cases") << QStringLiteral("ãàáâéêíóôõúçÃÀÁÂÉÊÍÓÔÕÚÇ")
                                                    << QStringLiteral(
                                                           "aaaaeeiooouc"
                                                           "aaaaeeiooouc");
    QTest::newRow("other latin accents") << QStringLiteral("ñÑèüÅŐ") << QStringLiteral("nneuao");
    QTest::newRow("in words") << QStringLiteral("Acção Niño") << QStringLiteral("accao nino");
    // The ligature becomes two letters and the circled digit a plain digit. Folding therefore
    // applies compatibility forms as well as removing accents.
    QTest::newRow("compatibility forms")
        << QStringLiteral("ﬁnanças ①") << QStringLiteral("financas 1");
    // Letters with no base-plus-mark decomposition are kept as they are, so a search for "o" does
    // not match "ø".
    QTest::newRow("no decomposition stays") << QStringLiteral("æøł") << QStringLiteral("æøł");
    // A base letter followed by several combining marks loses every mark.
    QTest::newRow("marks alone go") << QStringLiteral("á̧") << QStringLiteral("a");
    // Folding leaves quote characters and the LIKE wildcards % and _ as typed. The search rows
    // below rely on % and _ keeping their wildcard meaning.
    QTest::newRow("quotes and wildcards stay")
        << QStringLiteral("\"É%_'") << QStringLiteral("\"e%_'");
    // Text reaches SQLite as UTF-8, where a lone surrogate becomes a question mark.
    QTest::newRow("lone surrogate")
        << QString(QChar(0xD800)) + QStringLiteral("Á") << QStringLiteral("?a");
}

void TestListQuery::removeDiacritics() {
    QFETCH(QString, typed);
    QFETCH(QString, folded);
    // Both folding entry points must give the same result for every row.
    QCOMPARE(RemoveDiacritics(typed), folded);
    QCOMPARE(foldText(typed), folded);
    // The list folds after trimming blanks and control characters.
    QCOMPARE(foldSearchText(QStringLiteral(" \t") + typed + QStringLiteral("\r\n")), folded);
    // Folding twice changes nothing, and the fold of a joined text is the folds joined.
    QCOMPARE(foldText(folded), folded);
    QCOMPARE(foldText(typed + typed), folded + folded);
}

void TestListQuery::splitWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // Runs of blanks give no empty words.
    QTest::newRow("blanks") << QStringLiteral("joao  silva") << QStringList{"joao", "silva"};
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\nc\td")
                                 << QStringList{"a", "b", "c", "d"};
    // A double-quoted word keeps its inner blank and its own quote characters.
    QTest::newRow("double quotes") << QStringLiteral("\"a b\"") << QStringList{"\"a b\""};
    // A single quote opened mid-word still groups up to its closing quote, taking the letters
    // before it along.
    QTest::newRow("single quotes mid-word")
        << QStringLiteral("x d'a b' y") << QStringList{"x", "d'a b'", "y"};
    // An unclosed quote takes the rest of the text as one word.
    QTest::newRow("open quote runs to the end")
        << QStringLiteral("x \"a b") << QStringList{"x", "\"a b"};
    // A quote of the other kind inside a quoted word opens no new group.
    QTest::newRow("other kind inside")
        << QStringLiteral("\"it's here\" z") << QStringList{"\"it's here\"", "z"};
    // Only blanks gives no words. The check below then expects empty SQL and no bound parameter.
    QTest::newRow("only blanks") << QStringLiteral(" \n ") << QStringList{};
}

void TestListQuery::splitWords() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(splitSearchWords(text), words);
    // The words reach SQLite as one bound value, whatever their number.
    QVariantList params;
    // The test checks only whether the SQL is empty and the single bound parameter, so the value
    // of the first argument plays no part here.
    const QString sql = BuildSQL(QStringLiteral("ignored"), text, params);
    QCOMPARE(sql.isEmpty(), words.isEmpty());
    QCOMPARE(params.size(), words.isEmpty() ? 0 : 1);
    if (!words.isEmpty()) {
        std::vector<std::string> expected;
        for (const QString& word : words) expected.push_back(word.toStdString());
        // The one parameter is a byte array that decodeSearchWords turns back into the same words,
        // in order, as UTF-8 std::strings.
        QCOMPARE(decodeSearchWords(params.at(0).toByteArray()), expected);
    }
}

void TestListQuery::search_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<OptText>("category");
    QTest::addColumn<OptText>("type");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("expected");
    const OptText all;
    // Ordered by the folded description, then guid.
    const QStringList live = {"acção",         "ÁGUA",       "banco grande", "banco grande",
                              "banco pequeno", "Banco Zeta", "citação",      "João",
                              "niño",          "xyzabc"};
    QTest::newRow("nothing typed") << QString() << all << all << false << live;
    QTest::newRow("only blanks") << QStringLiteral("  \t ") << all << all << false << live;
    // Each word may match a different column: "silva" is in {01}'s notes and "joao" in its folded
    // description.
    QTest::newRow("every word, any column, any order")
        << QStringLiteral("SILVA joao") << all << all << false << QStringList{"João"};
    // Every word must match. "costa" appears nowhere, so no row is returned.
    QTest::newRow("one word missing")
        << QStringLiteral("joao costa") << all << all << false << QStringList{};
    QTest::newRow("accents typed, stored folded")
        << QStringLiteral("ACÇÃO") << all << all << false << QStringList{"acção"};
    QTest::newRow("accents stored, plain typed")
        << QStringLiteral("citacao") << all << all << false << QStringList{"citação"};
    QTest::newRow("stored ñ, typed plain")
        << QStringLiteral("NINO") << all << all << false << QStringList{"niño"};
    QTest::newRow("stored upper-case accent, typed lower-case")
        << QStringLiteral("água") << all << all << false << QStringList{"ÁGUA"};
    // "j%o" matches the folded "joao", and "sil%a" matches "silva" in the notes.
    QTest::newRow("percent keeps its LIKE meaning")
        << QStringLiteral("j%o sil%a") << all << all << false << QStringList{"João"};
    // The underscore matches one character of the folded text, so "cita_ao" matches "citacao",
    // where ç was folded to c.
    QTest::newRow("underscore stands for one accented letter")
        << QStringLiteral("cita_ao") << all << all << false << QStringList{"citação"};
    // Both two-letter words fall inside the folded "agua".
    QTest::newRow("short words without the index")
        << QStringLiteral("ag ua") << all << all << false << QStringList{"ÁGUA"};
    // "abcdef" is in neither column alone. It matches only where the end of the description
    // "xyzabc" meets the start of value1 "defuvw", so those columns are searched as one run of
    // text.
    QTest::newRow("straddles two columns")
        << QStringLiteral("abcdef") << all << all << false << QStringList{"xyzabc"};
    // The quotes stay part of the word and match the quoted text stored in {06}'s notes.
    QTest::newRow("quoted word keeps its quotes")
        << QStringLiteral("\"a b\"") << all << all << false << QStringList{"citação"};
    // "1_0" matches "100" in {10}'s value2, and "euros" matches there too.
    QTest::newRow("underscore keeps its LIKE meaning")
        << QStringLiteral("1_0 euros") << all << all << false << QStringList{"Banco Zeta"};
    // The switch shows only deleted records, not deleted and live ones together.
    QTest::newRow("deleted switch") << QString() << all << all << true << QStringList{"Velho João"};
    // The category filter compares case-sensitively: "Bank" leaves out {09}'s "bank" and {11}'s
    // "Email".
    QTest::newRow("exact category") << QString() << OptText(QStringLiteral("Bank")) << all << false
                                    << QStringList{"banco grande", "Banco Zeta"};
    QTest::newRow("exact category, other case") << QString() << OptText(QStringLiteral("bank"))
                                                << all << false << QStringList{"banco pequeno"};
    // All three filters must hold at once. {11} is also "banco grande" but has category Email.
    QTest::newRow("category, type and search")
        << QStringLiteral("grande") << OptText(QStringLiteral("Bank"))
        << OptText(QStringLiteral("Web")) << false << QStringList{"banco grande"};
}

void TestListQuery::search() {
    QFETCH(QString, search);
    QFETCH(OptText, category);
    QFETCH(OptText, type);
    QFETCH(bool, deleted);
    QFETCH(QStringList, expected);
    // Positional order is search text, category, type, show-deleted.
    const RecordListFilter filter{search, category, type, deleted};
    QCOMPARE(run(db_, filter), expected);
    // The index only narrows: its statement gives exactly the rows of the exact one.
    const BoundQuery query = buildRecordListQuery(filter);
    QCOMPARE(descriptions(db_, query.sql, query.params), expected);
    // An empty indexedSql means this filter has no indexed form, and only the exact statement is
    // checked.
    if (!query.indexedSql.isEmpty()) {
        {
            // The session lives only inside this block, so it is released before descriptions()
            // queries db_ again.
            Database::Session session = db_.session();
            QVERIFY(search_index::refresh(session));
        }
        QCOMPARE(descriptions(db_, query.indexedSql, query.indexedParams), expected);
    }
}

void TestListQuery::hostileInput_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<OptText>("category");
    QTest::addColumn<int>("rows");
    const OptText all;
    QTest::newRow("quote and drop") << QStringLiteral("'; DROP TABLE vault; --") << all << 0;
    QTest::newRow("double quote or") << QStringLiteral("x\" OR 1=1 --") << all << 0;
    QTest::newRow("closing bracket") << QStringLiteral("a) OR (1=1") << all << 0;
    // A lone % matches any text, so all ten live records come back.
    QTest::newRow("percent") << QStringLiteral("%") << all << 10;
    // A lone _ matches any single character, so every live record matches.
    QTest::newRow("underscore") << QStringLiteral("_") << all << 10;
    QTest::newRow("semicolons") << QStringLiteral(";;;") << all << 0;
    // Long inputs made of one repeated letter match nothing but must still run as a valid
    // statement.
    QTest::newRow("ten thousand characters") << QString(10000, QLatin1Char('x')) << all << 0;
    QTest::newRow("ten thousand accented") << QString(10000, QChar(0x00F5)) << all << 0;
    // The thirty thousand "Ã" fold to thirty thousand "a" before they reach SQLite.
    QTest::newRow("thirty thousand accented") << QString(30000, QChar(0x00C3)) << all << 0;
    QTest::newRow("thirty thousand letters past LIKE's pattern length, with a percent")
        << QString(30000, QChar(0x00DF)) + QLatin1Char('%') << all << 0;
    // The percent inside quotes stays a wildcard: "a%b" with its quotes matches the quoted "a b"
    // in {06}'s notes, giving one row.
    QTest::newRow("percent inside a quoted word") << QStringLiteral("\"a%b\"") << all << 1;
    // The embedded NUL must not cut the word down to "jo", which would match.
    QTest::newRow("NUL") << QStringLiteral("jo") + QChar(0) + QStringLiteral("ao") << all << 0;
    QTest::newRow("lone surrogates") << QString(QChar(0xDC00)) + QString(QChar(0xD800)) << all << 0;
    // Combining marks alone fold to nothing. The search then acts as if nothing were typed and
    // returns all ten live rows.
    QTest::newRow("only marks") << QStringLiteral("\u0301\u0301") << all << 10;
    QTest::newRow("category injection")
        << QString() << OptText(QStringLiteral("Bank' OR '1'='1")) << 0;
    // The category is compared exactly, so "%" is not a wildcard there and matches no category.
    QTest::newRow("category with percent") << QString() << OptText(QStringLiteral("%")) << 0;
}

void TestListQuery::hostileInput() {
    QFETCH(QString, search);
    QFETCH(OptText, category);
    QFETCH(int, rows);
    const RecordListFilter filter{search, category, std::nullopt, false};
    const BoundQuery query = buildRecordListQuery(filter);
    // What was typed reaches SQLite only as bound values.
    QVERIFY(!query.sql.contains(QStringLiteral("DROP")));
    QVERIFY(!query.sql.contains(QStringLiteral("OR 1=1")));
    if (category) QVERIFY(!query.sql.contains(*category));
    QCOMPARE(run(db_, filter).size(), rows);
    // The vault still holds its eleven rows, the deleted one included, after every hostile search.
    QCOMPARE(db_.query(QStringLiteral("select count(*) from vault")).rows.at(0).at(0).toInt(), 11);
}

void TestListQuery::manyWordsStayValidSql() {
    // Five thousand words: far past SQLite's limit on the depth of one chain of conditions.
    QString text;
    // 2500 repeats of "ban co " give 17500 characters and 5000 words. Since they are only "ban"
    // and "co" repeated, the result must equal that of the two-word search.
    for (int i = 0; i < 2500; ++i) text += QStringLiteral("ban co ");
    QCOMPARE(text.size(), 17500);
    QCOMPARE(splitSearchWords(text).size(), 5000);
    QCOMPARE(run(db_, {text, std::nullopt, std::nullopt, false}),
             run(db_, {QStringLiteral("ban co"), std::nullopt, std::nullopt, false}));
    // One word that matches nothing still empties the result after five thousand that match.
    QCOMPARE(run(db_, {text + QStringLiteral(" zzz"), std::nullopt, std::nullopt, false}),
             QStringList());
    // Forty thousand different words: past the number of values one statement can bind.
    QString many;
    // The words are distinct ("b0%a", "b1%a", ...), and none of them matches a record.
    for (int i = 0; i < 40000; ++i) many += QStringLiteral("b%1%a ").arg(i);
    QCOMPARE(run(db_, {many, std::nullopt, std::nullopt, false}), QStringList());
    // One word repeated forty thousand times gives the same four banco records, in list order, as
    // a single copy would.
    QCOMPARE(
        run(db_, {QStringLiteral("b%n%o ").repeated(40000), std::nullopt, std::nullopt, false}),
        (QStringList{"banco grande", "banco grande", "banco pequeno", "Banco Zeta"}));
}

void TestListQuery::categoryAndTypeLists() {
    TestVault vault;
    makeVault(vault, {{.guid = QStringLiteral("1"), .category = QStringLiteral("bank")},
                      {.guid = QStringLiteral("2"), .category = QStringLiteral("Email")},
                      {.guid = QStringLiteral("3"),
                       .category = QStringLiteral("Bank"),
                       .type = QStringLiteral("web")},
                      {.guid = QStringLiteral("4"),
                       .category = QStringLiteral("Bank"),
                       .type = QStringLiteral("Web"),
                       .deleted = 1}});
    Database db;
    db.setConnection(vault.databasePath(), kPassword);
    // The first entry is a heading, followed by the distinct values. "Bank" and "Email" come
    // before "bank", so the values are sorted case-sensitively.
    QCOMPARE(categoryList(db), (QStringList{"Categorias", "Bank", "Email", "bank"}));
    // Deleted records count, and so does the empty value.
    QCOMPARE(typeList(db), (QStringList{"Tipos", "", "Web", "web"}));
    // A record with no category adds the empty value to the category list.
    insertRecord(db, {.guid = QStringLiteral("5")});
    QCOMPARE(categoryList(db), (QStringList{"Categorias", "", "Bank", "Email", "bank"}));
    db.close();
}

// The streamed list gives the whole-result list's rows in its order, whatever the page size.
void TestListQuery::streamedListKeepsOrder_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<OptText>("category");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("pageRows");
    // A page of one row puts every tie across a page boundary. kListPageRows is the size the list
    // itself uses.
    for (const int pageRows : {1, 2, 5, 7, kListPageRows}) {
        const QByteArray page = " / pages of " + QByteArray::number(pageRows);
        QTest::newRow("all" + page) << QString() << OptText() << false << pageRows;
        QTest::newRow("indexed word" + page)
            << QStringLiteral("CONTA") << OptText() << false << pageRows;
        // A two-letter word, which per the row name takes the exact path rather than the index.
        QTest::newRow("short word, exact path" + page)
            << QStringLiteral("ba") << OptText() << false << pageRows;
        QTest::newRow("category" + page)
            << QString() << OptText(QStringLiteral("Par")) << false << pageRows;
        QTest::newRow("word and category" + page)
            << QStringLiteral("banco") << OptText(QStringLiteral("Impar")) << false << pageRows;
        QTest::newRow("deleted" + page) << QString() << OptText() << true << pageRows;
        // No record matches, so the callback never runs and the count handed back is zero.
        QTest::newRow("nothing" + page) << QStringLiteral("zzzz") << OptText() << false << pageRows;
    }
}

void TestListQuery::streamedListKeepsOrder() {
    QFETCH(QString, search);
    QFETCH(OptText, category);
    QFETCH(bool, deleted);
    QFETCH(int, pageRows);
    const RecordListFilter filter{
        .searchText = search, .category = category, .showDeleted = deleted};
    // tiesDb_ is used because its folded descriptions repeat and some guids and one description
    // are NULL. Those are the rows where page boundaries can reorder or drop records.
    Database& db = tiesDb_;
    RecordCursor cursor(db);
    // The expected list comes from a cursor that reads the whole result at once.
    cursor.open(buildRecordListQuery(filter));
    QStringList expected;
    for (int row = 0; row < cursor.rowCount(); ++row)
        expected.append(cursor.text(row, QStringLiteral("guid")) + QLatin1Char('|') +
                        cursor.text(row, QStringLiteral("description")));
    QStringList streamed;
    // The returned count must equal the number of rows passed to the callback. pageRows sets how
    // many rows each page fetches.
    const qint64 handed = streamRecordList(
        db, filter,
        [&](const QString& guid, const QString& description) {
            streamed.append(guid + QLatin1Char('|') + description);
        },
        {}, pageRows);
    QCOMPARE(streamed, expected);
    QCOMPARE(handed, qint64(expected.size()));
    // With no filter, 18 records minus the two deleted ones (i=6 and i=13) leave 16.
    if (search.isEmpty() && !category && !deleted) QCOMPARE(streamed.size(), 16);
}

// Rows come batch by batch, in the statement's order, and the lock is free between batches.
void TestListQuery::rowsStreamInBatches() {
    QStringList rows;
    QList<int> batches;
    // The batch size is 3. The guids after "{03}" are {04} to {11}, eight rows, so batches end
    // after 3, 6 and 8 rows.
    streamRows(
        db_, QStringLiteral("select guid from vault where guid > ? order by guid"),
        {QStringLiteral("{03}")},
        [&](const Statement& statement) { rows.append(statement.column(0).toString()); },
        [&] {
            // Records the running row count at the end of each batch.
            batches.append(int(rows.size()));
            // Another statement can run here: the connection lock is not held.
            QCOMPARE(db_.query(QStringLiteral("select count(*) from vault")).rows.at(0).at(0),
                     QVariant(qint64(11)));
        },
        StreamLock::ReleasedBetweenBatches, 3);
    QCOMPARE(rows, (QStringList{"{04}", "{05}", "{06}", "{07}", "{08}", "{09}", "{10}", "{11}"}));
    QCOMPARE(batches, (QList<int>{3, 6, 8}));
}

QTEST_GUILESS_MAIN(TestListQuery)
#include "test_list_query.moc"
