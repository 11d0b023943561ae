#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QTimer;

namespace karvel {

// The clipboard content for a copied value: the text as it is, plus the hints with which KDE's and
// Windows' clipboard histories leave an entry out, so that passwords do not linger there.
QMimeData* secretMimeData(const QString& text);

// Puts values on the system clipboard that way and takes them off again: after a delay
// (`[Security] ClipboardClearSeconds` of karvel.ini, 30 by default, 0 = never) and when the
// idle lock fires, the clipboard is emptied if it still holds what was put there. What another
// program put there since is never touched.
class SecretClipboard : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultClearSeconds = 30;

    SecretClipboard(int clearSeconds, QObject* parent);
    // The delay that karvel.ini gives, or the default.
    static int clearSecondsFrom(const QString& iniPath);

    // Does nothing when there is no clipboard.
    void copy(const QString& text);
    // Empties the clipboard if it still holds the last copied value.
    void clearOwn();

  private:
    QTimer* timer_;
    QString copied_;
    bool holding_ = false;
};

}  // namespace karvel
