#pragma once

#include <QApplication>
#include <QStringList>

#include "app/Dialogs.h"

namespace karvel::bench {

// The bench process's one QApplication, on the offscreen platform unless another is chosen: made
// at first use and never destroyed, since at exit Qt's own globals may already be gone.
QApplication& application();

// Keeps every message shown (a benchmark fails on one) and answers no to every question.
class QuietDialogs : public Dialogs {
  public:
    void message(const QString& text) override { messages.append(text); }
    bool askYesNo(const QString&) override { return false; }
    int askLater(const QString&, std::function<void(bool)> answered) override {
        answered(false);
        return 0;
    }
    void withdraw(int) override {}
    QString openFile(const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList messages;
};

}  // namespace karvel::bench
