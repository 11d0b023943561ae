// The list query on its own: folding, word splitting, matching on a real vault, and hostile input.
#include <QTest>

#include "store/Database.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptText)

namespace {

QStringList run(Database& db, const RecordListFilter& filter) {
    RecordCursor cursor(db);
    cursor.open(buildRecordListQuery(filter));
    QStringList out;
    for (int row = 0; row < cursor.rowCount(); ++row)
        out.append(cursor.text(row, QStringLiteral("description")));
    return out;
}

}  // namespace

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

  private:
    std::unique_ptr<TestVault> vault_;
    Database db_;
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
    db_.setConnection(vault_->databasePath(), kPassword);
}

void TestListQuery::cleanupTestCase() {
    db_.close();
    vault_.reset();
}

void TestListQuery::removeDiacritics_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folded");
    QTest::newRow("the eighteen") << QStringLiteral("ãàáéíóúÃÀÁÉÍÓÚçÇñÑ")
                                  << QStringLiteral("aaaeiouAAAEIOUcCnN");
    QTest::newRow("others stay") << QStringLiteral("âêôõèü") << QStringLiteral("âêôõèü");
    QTest::newRow("in words") << QStringLiteral("Acção Niño") << QStringLiteral("Accao Nino");
}

void TestListQuery::removeDiacritics() {
    QFETCH(QString, typed);
    QFETCH(QString, folded);
    QCOMPARE(RemoveDiacritics(typed), folded);
    // The list folds after lower-casing and trimming.
    QCOMPARE(foldSearchText(QStringLiteral(" \t") + typed.toUpper() + QStringLiteral("\r\n")),
             RemoveDiacritics(typed.toLower()));
}

void TestListQuery::splitWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("blanks") << QStringLiteral("joao  silva") << QStringList{"joao", "silva"};
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\nc\td")
                                 << QStringList{"a", "b", "c", "d"};
    QTest::newRow("double quotes") << QStringLiteral("\"a b\"") << QStringList{"\"a b\""};
    QTest::newRow("single quotes mid-word")
        << QStringLiteral("x d'a b' y") << QStringList{"x", "d'a b'", "y"};
    QTest::newRow("open quote runs to the end")
        << QStringLiteral("x \"a b") << QStringList{"x", "\"a b"};
    QTest::newRow("other kind inside")
        << QStringLiteral("\"it's here\" z") << QStringList{"\"it's here\"", "z"};
    QTest::newRow("only blanks") << QStringLiteral(" \n ") << QStringList{};
}

void TestListQuery::splitWords() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(splitSearchWords(text), words);
    QVariantList params;
    const QString sql = BuildSQL(QStringLiteral("ignored"), text, params);
    QCOMPARE(params.size(), words.size());
    QCOMPARE(sql.count(QStringLiteral(" LIKE ?")), words.size());
    for (qsizetype i = 0; i < words.size(); ++i)
        QCOMPARE(params.at(i).toString(), QLatin1Char('%') + words.at(i) + QLatin1Char('%'));
}

void TestListQuery::search_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<OptText>("category");
    QTest::addColumn<OptText>("type");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("expected");
    const OptText all;
    // upper() folds ASCII only, so "ÁGUA" sorts after every plain letter.
    const QStringList live = {"acção",      "banco grande", "banco grande", "banco pequeno",
                              "Banco Zeta", "citação",      "João",         "niño",
                              "xyzabc",     "ÁGUA"};
    QTest::newRow("nothing typed") << QString() << all << all << false << live;
    QTest::newRow("only blanks") << QStringLiteral("  \t ") << all << all << false << live;
    QTest::newRow("every word, any column, any order")
        << QStringLiteral("SILVA joao") << all << all << false << QStringList{"João"};
    QTest::newRow("one word missing")
        << QStringLiteral("joao costa") << all << all << false << QStringList{};
    QTest::newRow("accents typed, stored folded")
        << QStringLiteral("ACÇÃO") << all << all << false << QStringList{"acção"};
    QTest::newRow("accents stored, plain typed")
        << QStringLiteral("citacao") << all << all << false << QStringList{"citação"};
    QTest::newRow("stored ñ is not folded")
        << QStringLiteral("niño") << all << all << false << QStringList{};
    QTest::newRow("stored upper-case accent is not folded")
        << QStringLiteral("água") << all << all << false << QStringList{};
    QTest::newRow("straddles two columns")
        << QStringLiteral("abcdef") << all << all << false << QStringList{"xyzabc"};
    QTest::newRow("quoted word keeps its quotes")
        << QStringLiteral("\"a b\"") << all << all << false << QStringList{"citação"};
    QTest::newRow("underscore keeps its LIKE meaning")
        << QStringLiteral("1_0 euros") << all << all << false << QStringList{"Banco Zeta"};
    QTest::newRow("deleted switch") << QString() << all << all << true << QStringList{"Velho João"};
    QTest::newRow("exact category") << QString() << OptText(QStringLiteral("Bank")) << all << false
                                    << QStringList{"banco grande", "Banco Zeta"};
    QTest::newRow("exact category, other case") << QString() << OptText(QStringLiteral("bank"))
                                                << all << false << QStringList{"banco pequeno"};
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
    QCOMPARE(run(db_, {search, category, type, deleted}), expected);
}

void TestListQuery::hostileInput_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<OptText>("category");
    QTest::addColumn<int>("rows");
    const OptText all;
    QTest::newRow("quote and drop") << QStringLiteral("'; DROP TABLE vault; --") << all << 0;
    QTest::newRow("double quote or") << QStringLiteral("x\" OR 1=1 --") << all << 0;
    QTest::newRow("closing bracket") << QStringLiteral("a) OR (1=1") << all << 0;
    QTest::newRow("percent") << QStringLiteral("%") << all << 10;
    QTest::newRow("underscore") << QStringLiteral("_") << all << 10;
    QTest::newRow("semicolons") << QStringLiteral(";;;") << all << 0;
    QTest::newRow("ten thousand characters") << QString(10000, QLatin1Char('x')) << all << 0;
    QTest::newRow("ten thousand accented") << QString(10000, QChar(0x00F5)) << all << 0;
    QTest::newRow("category injection")
        << QString() << OptText(QStringLiteral("Bank' OR '1'='1")) << 0;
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
    QCOMPARE(db_.query(QStringLiteral("select count(*) from vault")).rows.at(0).at(0).toInt(), 11);
}

void TestListQuery::manyWordsStayValidSql() {
    // Five thousand words: far past SQLite's limit on the depth of one chain of conditions.
    QString text;
    for (int i = 0; i < 2500; ++i) text += QStringLiteral("ban co ");
    QCOMPARE(text.size(), 17500);
    QCOMPARE(splitSearchWords(text).size(), 5000);
    QCOMPARE(run(db_, {text, std::nullopt, std::nullopt, false}),
             run(db_, {QStringLiteral("ban co"), std::nullopt, std::nullopt, false}));
    QCOMPARE(run(db_, {text + QStringLiteral(" zzz"), std::nullopt, std::nullopt, false}),
             QStringList());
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
    QCOMPARE(categoryList(db), (QStringList{"Categorias", "Bank", "Email", "bank"}));
    // Deleted records count, and so does the empty value.
    QCOMPARE(typeList(db), (QStringList{"Tipos", "", "Web", "web"}));
    insertRecord(db, {.guid = QStringLiteral("5")});
    QCOMPARE(categoryList(db), (QStringList{"Categorias", "", "Bank", "Email", "bank"}));
    db.close();
}

QTEST_GUILESS_MAIN(TestListQuery)
#include "test_list_query.moc"
