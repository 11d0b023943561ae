#pragma once

#include <QMap>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

#include "app/Dialogs.h"

namespace karvel::test {

// Records every text the window shows and answers questions from a script (No when it runs dry).
class ScriptedDialogs : public Dialogs {
  public:
    void message(const QString& text) override {
        whileOpen();
        messages.append(text);
    }
    bool askYesNo(const QString& text) override {
        whileOpen();
        questions.append(text);
        return answers.isEmpty() ? false : answers.dequeue();
    }
    // Questions that do not block the window (askLater) are answered from laterAnswers on the
    // next turn of the event loop; when it runs dry the answer is Yes, as a person who wants the
    // sync they started would give, so only the tests about the question script it. While
    // holdLater is set they stay open until answerLater() or withdraw().
    int askLater(const QString& text, std::function<void(bool yes)> answered) override {
        questions.append(text);
        const int id = ++lastLater_;
        openLater_.insert(id, std::move(answered));
        if (!holdLater) {
            const bool yes = laterAnswers.isEmpty() ? true : laterAnswers.dequeue();
            QTimer::singleShot(0, &anchor_, [this, id, yes] { finishLater(id, yes); });
        }
        return id;
    }
    void withdraw(int id) override { finishLater(id, false); }
    // Answers every question still open.
    void answerLater(bool yes) {
        for (const int id : openLater_.keys()) finishLater(id, yes);
    }
    int openLaterCount() const { return int(openLater_.size()); }

    QString openFile(const QString& title, const QString&) override {
        whileOpen();
        fileDialogs.append(title);
        chooserOpen();
        return files.isEmpty() ? QString() : files.dequeue();
    }

    QString saveFile(const QString& title, const QString&, const QString&) override {
        whileOpen();
        fileDialogs.append(title);
        chooserOpen();
        return saveFiles.isEmpty() ? QString() : saveFiles.dequeue();
    }

    // Runs once, in the next file chooser, after it is up and before it returns its scripted
    // answer: what a chooser left open lets happen behind it (the lock fires, a native chooser
    // stays up and is answered afterwards).
    std::function<void()> whileChooserOpen;

    // Runs while a box is up, before it is answered: what a real modal box lets happen to the
    // window meanwhile (it takes the activation; the idle lock may fire).
    std::function<void()> whileBoxOpen;

    QStringList messages;
    QStringList questions;
    QStringList fileDialogs;
    QQueue<bool> answers;
    QQueue<QString> files;
    QQueue<QString> saveFiles;
    QQueue<bool> laterAnswers;
    bool holdLater = false;

  private:
    void whileOpen() {
        if (whileBoxOpen) whileBoxOpen();
    }
    void chooserOpen() {
        if (auto meanwhile = std::exchange(whileChooserOpen, nullptr)) meanwhile();
    }
    void finishLater(int id, bool yes) {
        auto answered = openLater_.take(id);
        if (answered) answered(yes);
    }

    int lastLater_ = 0;
    QMap<int, std::function<void(bool)>> openLater_;
    // Pending answers die with the dialogs.
    QObject anchor_;
};

}  // namespace karvel::test
