#pragma once

#include <QQueue>
#include <QStringList>
#include <functional>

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
    QString openFile(const QString& title, const QString&) override {
        whileOpen();
        fileDialogs.append(title);
        return files.isEmpty() ? QString() : files.dequeue();
    }

    QString saveFile(const QString& title, const QString&, const QString&) override {
        whileOpen();
        fileDialogs.append(title);
        return saveFiles.isEmpty() ? QString() : saveFiles.dequeue();
    }

    // Runs while a box is up, before it is answered: what a real modal box lets happen to the
    // window meanwhile (it takes the activation; the idle lock may fire).
    std::function<void()> whileBoxOpen;

    QStringList messages;
    QStringList questions;
    QStringList fileDialogs;
    QQueue<bool> answers;
    QQueue<QString> files;
    QQueue<QString> saveFiles;

  private:
    void whileOpen() {
        if (whileBoxOpen) whileBoxOpen();
    }
};

}  // namespace karvel::test
