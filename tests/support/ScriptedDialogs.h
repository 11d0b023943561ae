#pragma once

#include <QQueue>
#include <QStringList>

#include "app/Dialogs.h"

namespace karvel::test {

// Records every text the window shows and answers questions from a script (No when it runs dry).
class ScriptedDialogs : public Dialogs {
  public:
    void message(const QString& text) override { messages.append(text); }
    bool askYesNo(const QString& text) override {
        questions.append(text);
        return answers.isEmpty() ? false : answers.dequeue();
    }
    QString openFile(const QString& title, const QString&) override {
        fileDialogs.append(title);
        return files.isEmpty() ? QString() : files.dequeue();
    }

    QString saveFile(const QString& title, const QString&, const QString&) override {
        fileDialogs.append(title);
        return saveFiles.isEmpty() ? QString() : saveFiles.dequeue();
    }

    QStringList messages;
    QStringList questions;
    QStringList fileDialogs;
    QQueue<bool> answers;
    QQueue<QString> files;
    QQueue<QString> saveFiles;
};

}  // namespace karvel::test
