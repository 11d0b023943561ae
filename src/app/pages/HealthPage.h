#pragma once

#include <QWidget>
#include <array>
#include <atomic>
#include <functional>

#include "health/HealthReport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace karvel {

class Navigator;
class RecordCursor;

// Tab_Health: the health of the vault's passwords, reached from the record list. The report runs
// on the long-work worker and may be given up (its button, the lock, closing the window); it
// shows the counts per kind and the records by kind, never a password, and a record opens in the
// editor.
class HealthPage : public QWidget {
    Q_OBJECT
  public:
    HealthPage(Navigator& nav, RecordCursor& cursor);

    // Sets the page's captions in the language installed, the report's texts included.
    void retranslate();

    // Back arrow (also run by the Escape key).
    void Exit_Tab_HealthClick();
    void B_Health_BreachedClick();
    void B_Health_RunClick();
    // Opens the record of a row of the findings in the editor.
    void openFinding(int row);

    // Runs on the worker at the start of each report, given the run's cancel flag: a test holds a
    // run there to give it up while it runs.
    void setRunHook(std::function<void(const std::atomic<bool>& cancel)> hook) {
        runHook_ = std::move(hook);
    }

  private:
    void finishRun(const health::HealthReport& report, const QString& failure, bool cancelled);
    void showReport();
    void clearReport();

    Navigator& nav_;
    RecordCursor& cursor_;
    std::function<void(const std::atomic<bool>&)> runHook_;
    health::HealthReport report_;
    bool hasReport_ = false;
    // The record list was narrowed to one record to open it; it is read again on the way back.
    bool listNarrowed_ = false;

    QLabel* title_;
    QLabel* breachedLabel_;
    QLineEdit* breachedFile_;
    QToolButton* chooseBreached_;
    QToolButton* clearBreached_;
    QPushButton* run_;
    std::array<QLabel*, 4> counts_{};
    QLabel* status_;
    QTableWidget* findings_;
};

}  // namespace karvel
