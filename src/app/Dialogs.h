#pragma once

#include <QString>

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
    // An empty text when the user cancels.
    virtual QString openFile(const QString& title, const QString& filter) = 0;
    // An empty text when the user cancels; defaultSuffix is added to a name typed without one.
    virtual QString saveFile(const QString& title, const QString& filter,
                             const QString& defaultSuffix) = 0;
};

struct AppContext;

class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    // The questions' Yes/No captions follow the context's interface language, and so does Qt's
    // own translation (the file choosers' texts) while a chooser is open.
    void setContext(const AppContext* context) { context_ = context; }
    void setQtTranslation(QTranslator* portuguese) { qtPortuguese_ = portuguese; }
    // The question box of askYesNo, not yet shown; the caller owns it.
    QMessageBox* makeQuestion(const QString& text) const;
    void message(const QString& text) override;
    bool askYesNo(const QString& text) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString saveFile(const QString& title, const QString& filter,
                     const QString& defaultSuffix) override;

  private:
    void applyQtTranslation() const;

    QWidget* parent_;
    const AppContext* context_ = nullptr;
    QTranslator* qtPortuguese_ = nullptr;
    mutable bool qtPortugueseInstalled_ = false;
};

}  // namespace karvel
