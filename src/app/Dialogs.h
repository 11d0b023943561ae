#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

class QFileDialog;
class QMessageBox;
class QTranslator;
class QWidget;

namespace karvel {

// Every message and question of the window goes through here, so tests can answer from a script.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void message(const QString& text) = 0;
    // Yes/No with No as the default button; true only for Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // The same question without a nested event loop: returns at once, and answered runs later on
    // the GUI thread, exactly once, with true only for Yes. Returns an id for withdraw().
    virtual int askLater(const QString& text, std::function<void(bool yes)> answered) = 0;
    // Closes a question of askLater that is still open, as No; nothing for one answered already.
    virtual void withdraw(int id) = 0;
    // An empty text when the user cancels.
    virtual QString openFile(const QString& title, const QString& filter) = 0;
    // An empty text when the user cancels; defaultSuffix is added to a name typed without one.
    virtual QString saveFile(const QString& title, const QString& filter,
                             const QString& defaultSuffix) = 0;
    // Closes a file chooser that is up, as a cancel (the window locked behind it). A native
    // chooser may not close; its caller drops the answer by the lock count.
    virtual void closeChoosers() {}
};

class QtDialogs : public Dialogs {
    Q_DECLARE_TR_FUNCTIONS(karvel::QtDialogs)

  public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    // The questions' Yes/No captions follow the installed interface language, and so does Qt's
    // own translation (the file choosers' texts) while a chooser is open.
    void setQtTranslation(QTranslator* portuguese) { qtPortuguese_ = portuguese; }
    // The question box of askYesNo, not yet shown; the caller owns it.
    QMessageBox* makeQuestion(const QString& text) const;
    void message(const QString& text) override;
    bool askYesNo(const QString& text) override;
    int askLater(const QString& text, std::function<void(bool yes)> answered) override;
    void withdraw(int id) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString saveFile(const QString& title, const QString& filter,
                     const QString& defaultSuffix) override;
    void closeChoosers() override;

  private:
    void applyQtTranslation() const;
    // Runs a chooser, which closeChoosers() can reject while it is up; empty when cancelled.
    QString choose(QFileDialog& chooser);

    QWidget* parent_;
    QHash<int, QPointer<QMessageBox>> openQuestions_;
    QPointer<QFileDialog> chooser_;
    int lastQuestion_ = 0;
    QTranslator* qtPortuguese_ = nullptr;
    mutable bool qtPortugueseInstalled_ = false;
};

}  // namespace karvel
