/*
 * Runs SQL typed by the user against the vault database and shows the whole result in a read-only
 * table. The run button sends the editor's text through runConsoleSql, sets the record count
 * caption and then replaces the table with a new one built from the result. A lock deletes the
 * table and blanks the count, and the table only comes back when the user runs a query again.
 */
#include "app/pages/SqlConsolePage.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Navigator.h"
#include "app/Widgets.h"
#include "maintenance/SqlConsole.h"
#include "platform/Error.h"

namespace karvel {

namespace {

// One whole result, shown as text; a model keeps large results quick to show.
class ResultModel : public QAbstractTableModel {
  public:
    // Takes ownership of the whole result set, so the model never goes back to the database after
    // it is built.
    ResultModel(ResultSet result, QObject* parent)
        : QAbstractTableModel(parent), result_(std::move(result)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: any valid parent has no children, so the view only ever asks for
        // top-level rows.
        return parent.isValid() ? 0 : int(result_.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(result_.columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        // Only the display role is answered, so the cells carry text but no edit, tooltip or
        // alignment data; consoleCellText turns each stored value into that text.
        return consoleCellText(result_.rows.at(index.row()).value(index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Horizontal) return result_.columns.value(section);
        // Vertical header sections are numbered from 1: section 0 shows as row 1.
        return section + 1;
    }

  private:
    ResultSet result_;
};

}  // namespace

SqlConsolePage::SqlConsolePage(Navigator& nav) : nav_(nav) {
    setObjectName(QStringLiteral("Tab_SQL"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* back = makeButton(this, QStringLiteral("Exit_Tab_SQL"), QStringLiteral("back"));
    auto* run = makeButton(this, QStringLiteral("b_sql_exec"), QStringLiteral("terminal"));
    // Its help icon has no action.
    auto* help = makeButton(this, QStringLiteral("B_Help_SQL"), QStringLiteral("help"));
    top->addWidget(back);
    top->addStretch();
    top->addWidget(run);
    top->addWidget(help);
    layout->addLayout(top);
    connect(back, &QToolButton::clicked, this, [this] { Exit_Tab_SQLClick(); });
    connect(run, &QToolButton::clicked, this, [this] { b_sql_execClick(); });

    sql_ = new QPlainTextEdit(QStringLiteral("select description from vault"), this);
    sql_->setObjectName(QStringLiteral("Memo_SQL"));
    layout->addWidget(sql_, 1);
    count_ = makeLabel(this, QStringLiteral("L_SQL"));
    layout->addWidget(count_);
    resultArea_ = new QWidget(this);
    resultArea_->setObjectName(QStringLiteral("Layout_SQL"));
    auto* area = new QVBoxLayout(resultArea_);
    area->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(resultArea_, 3);

    // A result may show any value of the vault: it goes at the lock and is not fetched again.
    connect(&nav_, &Navigator::lockFired, this, [this] {
        // stringGrid_ is a QPointer, so deleting it when no grid exists does nothing, and after
        // the delete the pointer reads null.
        delete stringGrid_;
        // -1 means no count, so retranslate shows the caption without a number.
        shownRows_ = -1;
        retranslate();
    });
    retranslate();
}

void SqlConsolePage::retranslate() {
    // With shownRows_ at 12 this reads "Records: 12"; with -1 it reads "Records: " with nothing
    // after it.
    count_->setText(tr("Records: ") + (shownRows_ < 0 ? QString() : QString::number(shownRows_)));
}

void SqlConsolePage::b_sql_execClick() {
    try {
        // A failure inside runConsoleSql arrives as an Error and is caught below; the old grid and
        // count then stay on screen.
        const SqlConsoleResult outcome = runConsoleSql(nav_.ctx().db, sql_->toPlainText());
        if (!outcome.opened) {
            nav_.ctx().dialogs.message(tr("Dataset did not open successfully."));
            return;
        }
        // The count is set before the grid is rebuilt, so it matches the rows the new grid will
        // hold.
        shownRows_ = qsizetype(outcome.result.rows.size());
        retranslate();
        CreateAndPopulateSQLStringGrid(outcome.result);
    } catch (const Error& e) {
        nav_.ctx().dialogs.message(tr("An error occurred: ") + e.message());
    }
}

void SqlConsolePage::CreateAndPopulateSQLStringGrid(const ResultSet& result) {
    // The previous grid goes first, so the result area only ever holds one table.
    delete stringGrid_;
    auto* grid = new QTableView(resultArea_);
    grid->setObjectName(QStringLiteral("StringGrid"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model is parented to the grid, so deleting the grid also frees the model and its copy of
    // the result.
    grid->setModel(new ResultModel(result, grid));
    grid->horizontalHeader()->setDefaultSectionSize(100);
    resultArea_->layout()->addWidget(grid);
    // Stored last, so stringGrid() only returns a grid once it is fully set up.
    stringGrid_ = grid;
}

void SqlConsolePage::Exit_Tab_SQLClick() {
    // The SQL may have changed any table, so every list is marked changed before going back to the
    // debug page.
    nav_.recordsChanged(lists::All);
    nav_.show(Page::Debug);
}

}  // namespace karvel
