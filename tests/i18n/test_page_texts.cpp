// Every page's visible texts follow the interface language: after the switch no text shows the
// other language's wording of a marked text whose two translations differ.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QXmlStreamReader>

#include "app/MainWindow.h"
#include "i18n/Interface.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Line breaks as a widget shows them.
QString shown(QString text) {
    // QString::remove strips every CR in place, so "a\r\nb" becomes "a\nb". Texts from the .ts
    // file and from the widgets both pass through here, so Windows line ends in either one never
    // stop a match.
    return text.remove(QLatin1Char('\r'));
}

// The text of the element the reader stands on; lupdate writes a CR as <byte value="xd"/>.
QString elementText(QXmlStreamReader& xml) {
    // The reader stands on a start tag. Tokens are gathered until that element's own end tag, so
    // text split around <byte/> entries comes back as one string.
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("byte")) {
            const QString value = xml.attributes().value(QLatin1String("value")).toString();
            // mid(1) drops the leading 'x' and the rest is read as hex, so "xd" gives 0xd and
            // appends one CR.
            text += QChar(value.mid(1).toUInt(nullptr, 16));
        } else if (xml.isEndElement() && xml.name() != QLatin1String("byte")) {
            // The end tag of a <byte/> must not stop the loop, because the text goes on after it.
            // Any other end tag closes the element being read.
            break;
        }
    }
    return text;
}

// The marked texts whose English source and Portuguese translation differ, as widgets show them.
struct Wordings {
    // Holds source texts whose translation is non-empty and different; portuguese holds those
    // translations.
    QSet<QString> english;
    QSet<QString> portuguese;
};

// Keeps the last <source> seen and pairs it with the next <translation>, which relies on each
// message listing its source first. An unreadable file or malformed XML ends the whole run with
// qFatal, instead of giving empty sets that would let the checks pass.
Wordings differingWordings(const QString& portugueseTs) {
    QFile file(portugueseTs);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(portugueseTs));
    QXmlStreamReader xml(&file);
    Wordings wordings;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("source")) {
            source = shown(elementText(xml));
        } else if (xml.name() == QLatin1String("translation")) {
            const QString translation = shown(elementText(xml));
            // Empty translations are skipped because no Portuguese wording exists for them.
            // Identical pairs are skipped because they cannot show which language is active.
            if (!translation.isEmpty() && translation != source) {
                wordings.english.insert(source);
                wordings.portuguese.insert(translation);
            }
        }
    }
    if (xml.hasError()) qFatal("%s: %s", qPrintable(portugueseTs), qPrintable(xml.errorString()));
    return wordings;
}

// What a page shows in words: captions, tool tips, placeholders, read-only texts and combo items.
QStringList visibleTexts(QWidget* page) {
    QStringList texts;
    // findChildren is recursive, so nested widgets count. The page is put first so its own tool
    // tip is read.
    QList<QWidget*> widgets = page->findChildren<QWidget*>();
    widgets.prepend(page);
    for (QWidget* widget : widgets) {
        // isVisibleTo(page) asks only whether the child would show if the page did, so pages that
        // are not current in the stack are still checked. The page itself is exempt.
        if (widget != page && !widget->isVisibleTo(page)) continue;
        texts << widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget)) texts << group->title();
        if (auto* line = qobject_cast<QLineEdit*>(widget)) texts << line->placeholderText();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            texts << memo->placeholderText();
            // Only read-only contents count; an editable memo's contents are left out.
            if (memo->isReadOnly()) texts << memo->toPlainText();
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Every item counts, not just the selected one.
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        }
    }
    // A null or empty QString compares equal to QString(), so blank tool tips and captions are
    // dropped. They also stay out of the count checked in the test.
    texts.removeAll(QString());
    for (QString& text : texts) text = shown(text);
    return texts;
}

}  // namespace

class TestPageTexts : public QObject {
    Q_OBJECT
  private slots:
    // Runs after every test function, so the next one starts from Portuguese whatever language the
    // last one left installed.
    void cleanup() { installLanguage(LangPT); }
    void noPageShowsTheOtherLanguage();
    void captionsInBothLanguages_data();
    void captionsInBothLanguages();
};

void TestPageTexts::noPageShowsTheOtherLanguage() {
    const Wordings wordings =
        differingWordings(QStringLiteral(KARVEL_SOURCE_DIR "/translations/karvel_pt.ts"));
    // A small set would mean the .ts file was read wrongly, and the check below would pass
    // trivially.
    QVERIFY(wordings.english.size() > 100);
    TestVault vault;  // no vault file yet: no records, versions or paths show
    TestApp app(vault);
    QStackedWidget* pages = app.window->tabControlMain();
    QCOMPARE(pages->count(), 9);
    // Ending on English again shows that texts follow a switch from Portuguese back, not only the
    // first switch.
    for (TLanguage language : {LangEN, LangPT, LangEN}) {
        app.window->UpdateUI(language);
        // A text of the other language, unless this language has the same wording for another.
        const QSet<QString>& wrong = language == LangEN ? wordings.portuguese : wordings.english;
        // A text found in both sets is not flagged; the right set excuses it.
        const QSet<QString>& right = language == LangEN ? wordings.english : wordings.portuguese;
        int checked = 0;
        QStringList flagged;
        for (int i = 0; i < pages->count(); ++i) {
            QWidget* page = pages->widget(i);
            QStringList texts = visibleTexts(page);
            // The window title belongs to no page, so it is read once, together with the first
            // page.
            if (i == 0) texts << app.window->windowTitle();
            checked += int(texts.size());
            for (const QString& text : std::as_const(texts)) {
                if (wrong.contains(text) && !right.contains(text))
                    flagged << page->objectName() + QStringLiteral(": ") + text;
            }
        }
        // With 40 or fewer non-empty texts over nine pages, visibleTexts found too little to mean
        // anything. The count is printed on failure.
        QVERIFY2(checked > 40, qPrintable(QString::number(checked)));
        QVERIFY2(flagged.isEmpty(), qPrintable(flagged.join(QLatin1Char('\n'))));
    }
}

// Each row is named after the control so a failure names it, followed by the expected Portuguese
// and English captions.
void TestPageTexts::captionsInBothLanguages_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("portuguese");
    QTest::addColumn<QString>("english");
    const auto row = [](const char* control, const char* pt, const char* en) {
        // fromUtf8 keeps accented letters such as "ç" in "Descrição".
        QTest::newRow(control) << QString::fromLatin1(control) << QString::fromUtf8(pt)
                               << QString::fromUtf8(en);
    };
    row("B_Login_000", "Confirmar", "Confirm");
    row("L_Login_Password_001", "Palavra-passe:", "Password:");
    row("L_Pesquisa_002", "Pesquisa:", "Search:");
    row("c_show_deleted_003", "Mostrar apagados", "Show deleted");
    // The trailing space is part of the caption; QCOMPARE checks it exactly.
    row("L_Categoria_005", "Categoria: ", "Category: ");
    row("L_Tipo_006", "Tipo: ", "Type: ");
    row("L_Descricao_007", "Descrição: ", "Description: ");
    row("L_Notas_008", "Notas: ", "Notes: ");
    row("c_debug_009", "Avançado", "Advanced");
#ifdef Q_OS_WIN
    // Here the Portuguese caption ends with a space and the English one does not.
    row("B_START_SERVER_010", "Iniciar Servidor Windows ", "Start Windows Server");
#else
    // Elsewhere the caption names no system the program does not run on.
    row("B_START_SERVER_010", "Iniciar Servidor", "Start Server");
#endif
    // The double space is expected as it stands.
    row("B_START_SYNC_011", "Sincronizar com  Servidor", "Sync with Server");
    row("B_Find_IP_012", "Encontrar IP Local", "Find Local IP");
    row("B_Scan4Server_013", "Encontrar Servidor na rede local",
        "Find Server on the local network");
    row("B_Change_Password_014", "Alterar palavra-passe", "Change password");
    row("B_Purge_Deleted_017", "Limpar registos apagados", "Purge deleted records");
    row("B_IMPORT_018", "Importar", "Import");
    row("B_Recreate_DB_019", "Recriar Base de Dados", "Recreate DataBase");
    row("b_Clear_Debug_Logs_021", "Limpar Logs", "Clear Logs");
    row("L_Change_Password_Actual_022", "Palavra-passe atual:", "Current password:");
    row("L_Change_Password_Nova1_023", "Nova palavra-passe:", "New password:");
    row("L_Change_Password_Nova2_024", "Confirmar:", "Confirm:");
    row("B_Change_Password_Comfirm_025", "Alterar palavra-passe", "Change password");
    row("B_Clear_WS_026", "Limpar Logs", "Clear Logs");
    row("l_karvel_027", "Karvel - Simples e Seguro", "Karvel - Simple and Safe");
    row("L_Login_Password_028", "Confirmar", "Confirm");
    row("L_Intro_1a_029", "A sua segurança é a nossa prioridade.", "Your safety is our priority.");
    row("L_Intro_2a_031", "Sincronize os seus dados", "Sync your data");
    row("L_Intro_3a_033", "Seguranças, restauro, importação e exportação",
        "Backup, restore, import and export");
    row("L_Intro_4a_035", "Funcionalidades do Karvel", "Karvel features");
    row("L_Intro_5a_037", "Ficha inteligente", "Smart entry");
    row("L_Intro_6a_039", "Acerca do Karvel", "About Karvel");
    row("L_Intro_Start_041", "Começar", "Start");
    row("CheckBox_Do_Not_Show_Again_042", "Não voltar a mostrar este ecrã",
        "Do not show this screen again");
    row("l_karvel_043", "Karvel - Simples e Seguro", "Karvel - Simple and Safe");
    row("b_update_045", "Atualizar", "Update");
    row("B_EXPORT_046", "Exportar", "Export");
    row("b_continue_047", "Continuar sem atualizar", "Continue without updating");
}

// Each row builds a fresh app in Portuguese, switches to English, then back. The last compare
// shows the switch can be undone.
void TestPageTexts::captionsInBothLanguages() {
    QFETCH(QString, control);
    QFETCH(QString, portuguese);
    QFETCH(QString, english);
    TestVault vault;
    TestApp app(vault);
    QWidget* widget = app.window->findChild<QWidget*>(control);
    QVERIFY(widget);
    // Labels give text(); every other control is read as a button.
    const auto caption = [widget] {
        if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
        return qobject_cast<QAbstractButton*>(widget)->text();
    };
    QCOMPARE(caption(), portuguese);
    app.window->UpdateUI(LangEN);
    QCOMPARE(caption(), english);
    app.window->UpdateUI(LangPT);
    QCOMPARE(caption(), portuguese);
}

QTEST_MAIN(TestPageTexts)
#include "test_page_texts.moc"
