/*
 * Provides the Qt message boxes, Yes/No questions and file choosers behind Dialogs. Every question
 * is built by makeQuestion and then runs either blocking in askYesNo, freed by a unique_ptr, or
 * window-modal in askLater. askLater keeps each open box under a rising id so withdraw can close
 * it. Every chooser runs through choose, which records it so closeChoosers can reject it. Before a
 * chooser opens, Qt's Portuguese translator is installed or removed to match the interface
 * language.
 */
#include "app/Dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <memory>

#include "i18n/Interface.h"

namespace karvel {

void QtDialogs::message(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Karvel"), text, QMessageBox::Ok,
                    parent_);
    // Messages carry names, lines and errors from peers, files and the network: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QMessageBox* QtDialogs::makeQuestion(const QString& text) const {
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Karvel"), text,
                                QMessageBox::Yes | QMessageBox::No, parent_);
    // The question may quote names and texts from files: never markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(tr("Yes"));
    box->button(QMessageBox::No)->setText(tr("No"));
    return box;
}

bool QtDialogs::askYesNo(const QString& text) {
    const std::unique_ptr<QMessageBox> box(makeQuestion(text));
    box->exec();
    return box->clickedButton() == box->button(QMessageBox::Yes);
}

int QtDialogs::askLater(const QString& text, std::function<void(bool yes)> answered) {
    QMessageBox* box = makeQuestion(text);
    // The box frees itself once closed; openQuestions_ holds a QPointer, so the entry never
    // dangles.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Ids start at 1 and rise, so a stale id from an earlier question never matches a newer box.
    const int id = ++lastQuestion_;
    openQuestions_.insert(id, box);
    // The entry is removed before answered runs, so a withdraw from inside answered finds nothing.
    // Using box as the context ends the connection when the box is destroyed.
    QObject::connect(box, &QMessageBox::finished, box, [this, box, id, answered] {
        openQuestions_.remove(id);
        answered(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
    return id;
}

void QtDialogs::withdraw(int id) {
    // take drops the entry. An unknown id or an already deleted box gives a null pointer, so
    // nothing happens. done() emits finished with no clicked button, so answered gets false.
    const QPointer<QMessageBox> box = openQuestions_.take(id);
    // Closing without a click answers No through finished().
    if (box) box->done(QMessageBox::No);
}

void QtDialogs::applyQtTranslation() const {
    if (!qtPortuguese_) return;
    const bool wanted = installedLanguage() == LangPT;
    // The flag keeps the translator from being installed or removed twice; it is mutable so this
    // const method can update it.
    if (wanted == qtPortugueseInstalled_) return;
    if (wanted) {
        QCoreApplication::installTranslator(qtPortuguese_);
    } else {
        QCoreApplication::removeTranslator(qtPortuguese_);
    }
    qtPortugueseInstalled_ = wanted;
}

QString QtDialogs::choose(QFileDialog& chooser) {
    chooser_ = &chooser;
    const bool accepted = chooser.exec() == QDialog::Accepted;
    // Cleared after exec, so a later closeChoosers does nothing.
    chooser_ = nullptr;
    if (!accepted || chooser.selectedFiles().isEmpty()) return {};
    return chooser.selectedFiles().constFirst();
}

QString QtDialogs::openFile(const QString& title, const QString& filter) {
    applyQtTranslation();
    QFileDialog dialog(parent_, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return choose(dialog);
}

QString QtDialogs::saveFile(const QString& title, const QString& filter,
                            const QString& defaultSuffix) {
    applyQtTranslation();
    QFileDialog dialog(parent_, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    return choose(dialog);
}

void QtDialogs::closeChoosers() {
    if (chooser_) chooser_->reject();
}

}  // namespace karvel
