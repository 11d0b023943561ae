#pragma once

#include <QPointer>
#include <QTableView>
#include <QWidget>

#include "store/Statement.h"

class QLabel;
class QPlainTextEdit;

namespace karvel {

class Navigator;

// Tab_SQL: the SQL console of the debug mode. It runs the user's own SQL on the vault.
class SqlConsolePage : public QWidget {
    Q_OBJECT
  public:
    explicit SqlConsolePage(Navigator& nav);

    // Sets the row count's caption in the language installed.
    void retranslate();

    void b_sql_execClick();
    // A new read-only grid in Layout_SQL for a result; the previous one goes.
    void CreateAndPopulateSQLStringGrid(const ResultSet& result);
    QTableView* stringGrid() const { return stringGrid_; }

    // Back arrow (also run by the Escape key): back to Tab_Debug.
    void Exit_Tab_SQLClick();

  private:
    Navigator& nav_;
    QPlainTextEdit* sql_;
    QLabel* count_;
    qsizetype shownRows_ = -1;  // none before a query and after the lock
    QWidget* resultArea_;
    QPointer<QTableView> stringGrid_;
};

}  // namespace karvel
