#pragma once

#include <QApplication>

namespace karvel {

class Dialogs;

// The general error report: a failure that no handler caught is shown with its text, and the
// program goes on with the next event.
class KarvelApplication : public QApplication {
  public:
    KarvelApplication(int& argc, char** argv);
    void setErrorDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    Dialogs* dialogs_ = nullptr;
};

}  // namespace karvel
