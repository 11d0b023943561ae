// The Yes/No buttons of every question speak the interface language.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/Dialogs.h"
#include "i18n/Interface.h"

using namespace karvel;

class TestQuestionButtons : public QObject {
    Q_OBJECT

  private slots:
    void buttonsFollowTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("pt") << int(LangPT) << QStringLiteral("Sim") << QStringLiteral("Não");
        QTest::newRow("en") << int(LangEN) << QStringLiteral("Yes") << QStringLiteral("No");
    }
    // The question is built while the row's language is installed, then Portuguese is put back
    // before any check. The Yes/No captions must keep the wording from when the box was made.
    void buttonsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        QtDialogs dialogs;
        installLanguage(TLanguage(language));
        const std::unique_ptr<QMessageBox> box(
            dialogs.makeQuestion(QStringLiteral("Deseja gravar as alterações?")));
        installLanguage(LangPT);
        QCOMPARE(box->text(), QStringLiteral("Deseja gravar as alterações?"));
        QCOMPARE(box->button(QMessageBox::Yes)->text(), yes);
        QCOMPARE(box->button(QMessageBox::No)->text(), no);
        // No is the default button, so Enter on the question answers no.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        // Plain text format keeps the question from being read as rich text.
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestQuestionButtons)
#include "test_question_buttons.moc"
