/*
 * Builds and runs the record list page: a tool row, a search box, the category and type filters,
 * two switches with the record count, and a grid over a RecordListModel that reads the shared
 * RecordCursor. Every filter control, the debounced search timer and the clear buttons end in
 * Refresh_Vault, which builds the filtered query, opens the cursor and reports the count. For long
 * results the count is taken later, and a late count is dropped if a newer refresh has started.
 * The grid selection and the cursor follow each other, with followingCursor_ stopping the echo.
 * Page changes and long work decide when a deferred search runs, and the lock conceals the list
 * until the page shows again.
 */
#include "app/pages/RecordListPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/AppContext.h"
#include "app/ComboLists.h"
#include "app/ErrorText.h"
#include "app/LongWork.h"
#include "app/Navigator.h"
#include "app/RecordListModel.h"
#include "app/Widgets.h"
#include "platform/Error.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"

namespace karvel {

namespace {

// A flat "x" button; the parent may be null because wrap gives the button its parent when it boxes
// it.
QToolButton* makeClearButton(QWidget* parent, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("x"));
    button->setAutoRaise(true);
    return button;
}

// A named box around one control, so the filter row can be sized by its parts.
QWidget* wrap(QWidget* parent, const QString& name, QWidget* content) {
    // With zero margins the box is exactly as wide as its content, so Adjust_Groups can size the
    // content by fixing the box's width.
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

// Time for the first rows of a long list to be painted before its count is taken.
constexpr int kCountDelayMs = 50;

}  // namespace

// The cursor is kept by pointer and shared with the model, which reads its rows; the page never
// owns it.
RecordListPage::RecordListPage(Navigator& nav, RecordCursor& records)
    : nav_(nav), cursor_(&records) {
    setObjectName(QStringLiteral("Tab_Main"));
    model_ = new RecordListModel(*cursor_, this);

    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* add = makeButton(this, QStringLiteral("b_add"), QStringLiteral("list-add"));
    auto* edit = makeButton(this, QStringLiteral("b_edit"), QStringLiteral("document-edit"));
    auto* sync = makeButton(this, QStringLiteral("b5_sync"), QStringLiteral("sync"));
    auto* tools = makeButton(this, QStringLiteral("B_Debug"), QStringLiteral("tools"));
    auto* health = makeButton(this, QStringLiteral("B_Health"), QStringLiteral("check"));
    auto* help = makeButton(this, QStringLiteral("B_Help_Main"), QStringLiteral("help"));
    lockNow_ = makeButton(this, QStringLiteral("b_lock_now"), QStringLiteral("lock"));
    top->addWidget(add);
    top->addWidget(edit);
    top->addStretch();
    top->addWidget(sync);
    top->addWidget(tools);
    top->addWidget(health);
    top->addWidget(help);
    top->addWidget(lockNow_);
    languageCombo_ = new QComboBox(this);
    languageCombo_->setObjectName(QStringLiteral("ComboBox_Language_Main"));
    languageCombo_->addItems({QStringLiteral("Português"), QStringLiteral("English")});
    top->addWidget(languageCombo_);
    layout->addLayout(top);

    auto* searchRow = new QHBoxLayout;
    searchLabel_ = makeLabel(this, QStringLiteral("L_Pesquisa_002"));
    searchRow->addWidget(searchLabel_);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("v_pesquisa"));
    searchRow->addWidget(search_, 1);
    clearSearch_ = makeClearButton(this, QStringLiteral("CornerButton1"));
    searchRow->addWidget(clearSearch_);
    layout->addLayout(searchRow);

    groups_ = new QWidget(this);
    groups_->setObjectName(QStringLiteral("Layout_Grupos"));
    auto* groupsRow = new QHBoxLayout(groups_);
    groupsRow->setContentsMargins(0, 0, 0, 0);
    groupsRow->setSpacing(4);
    // Both combos start without a parent; wrap reparents them into their boxes inside groups_.
    categories_ = new QComboBox;
    categories_->setObjectName(QStringLiteral("ComboBox_Categories"));
    types_ = new QComboBox;
    types_->setObjectName(QStringLiteral("ComboBox_Types"));
    auto* clearCategory = makeClearButton(nullptr, QStringLiteral("CornerButton4"));
    auto* clearType = makeClearButton(nullptr, QStringLiteral("CornerButton2"));
    categoriesBox_ = wrap(groups_, QStringLiteral("Layout_Categorias"), categories_);
    categoriesClear_ = wrap(groups_, QStringLiteral("Layout_Categorias_C"), clearCategory);
    typesBox_ = wrap(groups_, QStringLiteral("Layout_Tipos"), types_);
    typesClear_ = wrap(groups_, QStringLiteral("Layout_Tipos_C"), clearType);
    for (QWidget* part : {categoriesBox_, categoriesClear_, typesBox_, typesClear_})
        groupsRow->addWidget(part);
    groupsRow->addStretch();
    layout->addWidget(groups_);

    auto* switches = new QHBoxLayout;
    showDeleted_ = new QCheckBox(this);
    showDeleted_->setObjectName(QStringLiteral("c_show_deleted_003"));
    debug_ = new QCheckBox(this);
    debug_->setObjectName(QStringLiteral("c_debug_009"));
    count_ = makeLabel(this, QStringLiteral("l_records_004"));
    switches->addWidget(showDeleted_);
    switches->addWidget(debug_);
    switches->addStretch();
    switches->addWidget(count_);
    layout->addLayout(switches);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("StringGrid_Vault"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    // Rows of one height let the view skip measuring each of a hundred thousand rows.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setSectionsMovable(true);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A starting width only; widenColumn replaces it with the viewport's width on every viewport
    // resize.
    grid_->setColumnWidth(0, 250);
    layout->addWidget(grid_, 1);
    // The list may be filled while the page is hidden and not yet sized: the column follows the
    // grid once it has its real width.
    grid_->viewport()->installEventFilter(this);

    searchTimer_ = new QTimer(this);
    searchTimer_->setObjectName(QStringLiteral("Timer_Pesquisa"));
    // The delay is read once, here; a later change to the config does not reach a timer that
    // already exists.
    searchTimer_->setInterval(nav_.ctx().config.searchDelayMs);
    searchTimer_->setSingleShot(true);

    connect(debug_, &QCheckBox::toggled, &nav_, &Navigator::setDebug);
    connect(languageCombo_, &QComboBox::currentIndexChanged, this,
            [this](int index) { nav_.chooseLanguage(index == 1 ? LangEN : LangPT, true); });
    connect(add, &QToolButton::clicked, this, [this] { nav_.requestAdd(); });
    connect(edit, &QToolButton::clicked, this, [this] { nav_.requestEdit(); });
    connect(sync, &QToolButton::clicked, this, [this] { nav_.show(Page::Sync); });
    connect(tools, &QToolButton::clicked, this, [this] { nav_.requestMaintenance(); });
    connect(health, &QToolButton::clicked, this, [this] { nav_.show(Page::Health); });
    connect(lockNow_, &QToolButton::clicked, this, [this] { nav_.requestLock(); });
    connect(&nav_, &Navigator::pageChanged, this, [this](Page now) { pageChanged(int(now)); });
    // At the lock the list shows nothing; it is read from the vault again when it next shows.
    connect(&nav_, &Navigator::lockFired, this, [this] { model_->setConcealed(true); });

    connect(search_, &QLineEdit::textEdited, this, [this] { v_pesquisaTyping(); });
    connect(searchTimer_, &QTimer::timeout, this, [this] { Timer_PesquisaTimer(); });
    // A search that fell due during long work runs once the work is over.
    connect(&nav_.longWork(), &LongWork::finished, this, [this] {
        // Only while the list shows; if another page is up, pageChanged runs the pending search
        // when Main returns.
        if (nav_.isShowing(Page::Main)) runPendingSearch();
    });
    connect(clearSearch_, &QToolButton::clicked, this, [this] { CornerButton1Click(); });
    connect(clearCategory, &QToolButton::clicked, this, [this] { CornerButton4Click(); });
    connect(clearType, &QToolButton::clicked, this, [this] { CornerButton2Click(); });
    connect(categories_, &QComboBox::currentIndexChanged, this,
            [this] { ComboBox_CategoriesChange(); });
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { ComboBox_TypesChange(); });
    connect(showDeleted_, &QCheckBox::toggled, this, [this] { c_show_deleted_003Change(); });
    connect(grid_, &QTableView::doubleClicked, this, [this] { StringGrid_VaultCellDblClick(); });

    // Moving the selection moves the cursor, and a cursor that moves on its own moves the
    // selection.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // While followCursor is moving the selection, this change must not be written back
                // to the cursor it came from.
                if (!followingCursor_ && current.isValid()) cursor_->setCurrentRow(current.row());
            });
    connect(cursor_, &RecordCursor::currentRowChanged, this,
            [this](int row) { followCursor(row); });
    retranslate();
}

bool RecordListPage::debugSwitchChecked() const {
    return debug_->isChecked();
}

void RecordListPage::retranslate() {
    searchLabel_->setText(tr("Search:"));
    showDeleted_->setText(tr("Show deleted"));
    debug_->setText(tr("Advanced"));
    const QString lockNow = tr("Lock now");
    // A picture button: the words are its tool tip.
    lockNow_->setToolTip(lockNow);
    lockNow_->setAccessibleName(lockNow);
    if (auto* health = findChild<QToolButton*>(QStringLiteral("B_Health"))) {
        health->setToolTip(tr("Password health"));
        health->setAccessibleName(health->toolTip());
    }
}

void RecordListPage::focusSearch() {
    search_->setFocus();
}

// A negative row means the cursor is on no record, so the selection is cleared instead of pointing
// at an invalid index.
void RecordListPage::followCursor(int row) {
    followingCursor_ = true;
    if (row >= 0) {
        grid_->selectionModel()->setCurrentIndex(
            model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        grid_->selectionModel()->clear();
    }
    followingCursor_ = false;
}

void RecordListPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Completes the filter split that Adjust_Groups put off because the page was hidden.
    if (groupsPending_) Adjust_Groups();
}

bool RecordListPage::eventFilter(QObject* watched, QEvent* event) {
    // The event is only watched, never consumed: the base class's answer is passed on, so the
    // viewport still handles its own resize.
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) widenColumn();
    return QWidget::eventFilter(watched, event);
}

void RecordListPage::widenColumn() {
    // The first column fills the visible width; nothing is set while the model has no columns.
    if (model_->columnCount() > 0) grid_->setColumnWidth(0, grid_->viewport()->width());
}

// Index 0 of each combo is its placeholder, so only a later entry becomes a filter; the search
// text is always passed, even when empty.
void RecordListPage::Refresh_Vault() {
    AppContext& ctx = nav_.ctx();
    const LogSink log = nav_.log();
    try {
        RecordListFilter filter;
        filter.searchText = search_->text();
        if (categories_->currentIndex() > 0) filter.category = categories_->currentText();
        if (types_->currentIndex() > 0) filter.type = types_->currentText();
        filter.showDeleted = showDeleted_->isChecked();
        const BoundQuery query = buildRecordListQuery(filter);
        logLine(log, query.sql);
        cursor_->open(query);
        // The count's prefix follows the language at the next refresh only.
        const QString prefix = tr("Records: ");
        // Each run takes the next number, and the deferred count captures it. For example, if run
        // 3 schedules its count and the user's search starts run 4 within 50 ms, refreshes_ is 4
        // when run 3's timer fires, so nothing is shown for run 3.
        const int refresh = ++refreshes_;
        // When the cursor already holds every row, rowCount is the full total and no second count
        // is needed.
        if (!cursor_->canFetchMore()) {
            showCount(prefix, cursor_->rowCount());
        } else {
            // The first rows are painted before the rest are counted, which may take a while.
            count_->setText(prefix);
            // The timer has this page as its context, so it is dropped if the page is destroyed
            // first. A failed count is only logged, with no dialog, and the label keeps just the
            // prefix.
            QTimer::singleShot(kCountDelayMs, this, [this, prefix, refresh] {
                if (refresh != refreshes_) return;
                try {
                    showCount(prefix, cursor_->countRows());
                } catch (const std::exception& e) {
                    logLine(nav_.log(), tr("Error query the table - ") + errorText(e));
                }
            });
        }
    } catch (const std::exception& e) {
        // The next statement opens the connection again with the same settings.
        ctx.db.close();
        // On a failed query the error is both logged and shown in a dialog, unlike a failed late
        // count.
        const QString text = tr("Error query the table - ") + errorText(e);
        logLine(log, text);
        ctx.dialogs.message(text);
    }
    // Runs on failure too, so the column keeps its width even when the query failed.
    widenColumn();
    emit vaultRefreshed();
}

void RecordListPage::showCount(const QString& prefix, qint64 rows) {
    // Zero rows gives the "No records found." line; the label shows the number in either case.
    logLine(nav_.log(), rows > 0 ? tr("%1 records found.").arg(rows) : tr("No records found."));
    count_->setText(prefix + QString::number(rows));
}

void RecordListPage::Refresh_Categories() {
    const LogSink log = nav_.log();
    logLine(log, QStringLiteral("sql cat"));
    logLine(log, QStringLiteral("open cat"));
    const QStringList values = categoryList(nav_.ctx().db);
    logLine(log, QStringLiteral("pop cat"));
    // The result says whether the selection moved while the list was rebuilt; if it did, the
    // records are filtered again by the new entry.
    const bool moved = PopulateComboBox(categories_, values, true);
    logLine(log, QStringLiteral("end pop cat"));
    if (moved) ComboBox_CategoriesChange();
}

void RecordListPage::Refresh_Types() {
    if (PopulateComboBox(types_, typeList(nav_.ctx().db), true)) ComboBox_TypesChange();
}

// The refills can move the selections, so the entries remembered by refreshLists are selected
// again by their text after each list is rebuilt.
void RecordListPage::Refresh_Main_Categories() {
    Refresh_Categories();
    SelectComboBoxItemByText(categories_, rememberedCategory_);
    Refresh_Types();
    SelectComboBoxItemByText(types_, rememberedType_);
}

// Splits the row's free width evenly between the two combo boxes, after the two clear buttons and
// a further 16 pixels are taken off.
void RecordListPage::Adjust_Groups() {
    // It runs right after the login, while the login page still shows, and a page of the stack
    // that has never shown has no real widths yet: the split then happens when the page first
    // shows.
    if (!isVisible()) {
        groupsPending_ = true;
        return;
    }
    groupsPending_ = false;
    // Halves round to even.
    const double room =
        (groups_->width() - typesClear_->width() - categoriesClear_->width() - 16) / 2.0;
    // lrint rounds halves to even: a free width of 537 gives 268.5 and so 268, and 539 gives 269.5
    // and so 270. qMax keeps the width at zero when the row is narrower than the buttons.
    const int width = qMax(0, int(std::lrint(room)));
    typesBox_->setFixedWidth(width);
    categoriesBox_->setFixedWidth(width);
}

QString RecordListPage::selectedCategoryText() const {
    return categories_->currentText();
}

QString RecordListPage::selectedTypeText() const {
    return types_->currentText();
}

// The placeholder at index 0 gives an empty string, which means no category filter; the type value
// below follows the same rule.
QString RecordListPage::categoryFilterValue() const {
    return categories_->currentIndex() > 0 ? categories_->currentText() : QString();
}

QString RecordListPage::typeFilterValue() const {
    return types_->currentIndex() > 0 ? types_->currentText() : QString();
}

// The two displayed texts come first, then the two filter values, in that order.
ListFilters RecordListPage::filterSelection() const {
    return {selectedCategoryText(), selectedTypeText(), categoryFilterValue(), typeFilterValue()};
}

// The flags are separate bits and any mix may be passed; they are handled in a fixed order, with
// the main categories first and the record list last.
void RecordListPage::refreshLists(unsigned which) {
    if (which & lists::MainCategories) {
        // The filters as they were when the records changed are chosen again afterwards.
        rememberedCategory_ = selectedCategoryText();
        rememberedType_ = selectedTypeText();
        Refresh_Main_Categories();
    }
    if (which & lists::Types) Refresh_Types();
    if (which & lists::Categories) Refresh_Categories();
    if (which & lists::Vault) Refresh_Vault();
}

// Three cases. Coming back to Main after a lock shows the list again and reloads it. Leaving Main
// pauses a running search. Coming back otherwise runs any search that was put off.
void RecordListPage::pageChanged(int now) {
    if (Page(now) == Page::Main && model_->isConcealed()) {
        model_->setConcealed(false);
        // The reload below already uses the current search text, so a search left pending would
        // only repeat it.
        searchPending_ = false;
        Refresh_Vault();
        return;
    }
    if (Page(now) != Page::Main) {
        // The search timer belongs to this page: it never fires under another one, least of all
        // under the editor, whose record it would swap.
        if (searchTimer_->isActive()) {
            searchTimer_->stop();
            searchPending_ = true;
        }
        return;
    }
    runPendingSearch();
}

void RecordListPage::runPendingSearch() {
    if (!searchPending_) return;
    searchPending_ = false;
    Refresh_Vault();
}

// Each edit restarts the countdown, so the query runs only once typing has paused for the search
// delay. textEdited is not sent for changes made in code, such as the clear button's.
void RecordListPage::v_pesquisaTyping() {
    searchTimer_->stop();
    searchTimer_->start();
}

void RecordListPage::Timer_PesquisaTimer() {
    searchTimer_->stop();
    // Long work holds the search back; the LongWork::finished connection made in the constructor
    // runs it afterwards.
    if (nav_.longWork().busy()) {
        searchPending_ = true;
        return;
    }
    Refresh_Vault();
}

// Clearing the search reloads at once instead of waiting for the timer.
void RecordListPage::CornerButton1Click() {
    search_->clear();
    Refresh_Vault();
}

// The reset itself refreshes the list once; the change signal would only run the same query again.
void RecordListPage::CornerButton2Click() {
    // The blocker is lifted at the end of the scope, so only this one reset is kept from the
    // change handler.
    const QSignalBlocker quiet(types_);
    types_->setCurrentIndex(0);
    Refresh_Vault();
}

void RecordListPage::CornerButton4Click() {
    const QSignalBlocker quiet(categories_);
    categories_->setCurrentIndex(0);
    Refresh_Vault();
}

// Any new category, chosen by the user or caused by a list refill, filters the records again at
// once.
void RecordListPage::ComboBox_CategoriesChange() {
    Refresh_Vault();
}

void RecordListPage::ComboBox_TypesChange() {
    Refresh_Vault();
}

// The query's showDeleted flag is read from this box, so each toggle reloads the list.
void RecordListPage::c_show_deleted_003Change() {
    Refresh_Vault();
}

// The editor is asked for whatever record the cursor is on; the selection link in the constructor
// keeps the cursor on the selected row.
void RecordListPage::StringGrid_VaultCellDblClick() {
    nav_.requestEdit();
}

}  // namespace karvel
