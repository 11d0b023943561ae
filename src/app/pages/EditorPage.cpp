/*
 * Builds and drives the record editor page: a top bar, a scrolling block with category, type,
 * description, four label/value pairs and notes, and a footer of time stamps shown only in debug
 * mode. The line edits are bound to the shared RecordCursor by column name through boundEdits_. A
 * user edit writes its field at once, while the notes are buffered under notesDirty_ and written
 * by flushNotes before save, exit, delete and lock. Cursor signals reload the boxes, or mark them
 * stale_ while the page is hidden, and loading_ keeps these reloads from being taken as edits. A
 * lock empties every box and remembers the combo texts; showing the page after the unlock brings
 * everything back.
 */
#include "app/pages/EditorPage.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/ComboLists.h"
#include "app/ErrorText.h"
#include "app/Navigator.h"
#include "app/ValueEdit.h"
#include "app/Widgets.h"
#include "platform/TextUtil.h"
#include "store/Guid.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"
#include "store/TimeStamp.h"

namespace karvel {

namespace {

QWidget* namedBox(QWidget* parent, const QString& name) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    return box;
}

// A column with no margins or gaps, so that its height is exactly the sum of its parts.
QVBoxLayout* tightColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A stored time stamp is shown as day-month-year and time; text that does not parse is shown as it
// was stored.
QString metadataText(const QVariant& stored) {
    const QString text = stored.toString();
    const QDateTime when = timestamp::fromStoredText(text);
    return when.isValid() ? when.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) : text;
}

}  // namespace

EditorPage::EditorPage(Navigator& nav, RecordCursor& records, SecretClipboard& clipboard)
    : nav_(nav), cursor_(records), clipboard_(clipboard) {
    setObjectName(QStringLiteral("Tab_Edit"));
    auto* pageLayout = tightColumn(this);

    layoutEdit_ = namedBox(this, QStringLiteral("Layout_Edit"));
    pageLayout->addWidget(layoutEdit_);
    auto* editLayout = tightColumn(layoutEdit_);

    // Top bar.
    layoutTop_ = namedBox(layoutEdit_, QStringLiteral("Layout_Edit_Top"));
    // A fixed height for the bar, so only the scroll area takes extra height.
    layoutTop_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* top = new QHBoxLayout(layoutTop_);
    auto* exit = makeButton(layoutTop_, QStringLiteral("Exit_Tab_Edit"), QStringLiteral("back"));
    guid_ = makeLabel(layoutTop_, QStringLiteral("l_guid"));
    guid_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* remove = makeButton(layoutTop_, QStringLiteral("b_edit_delete"), QStringLiteral("trash"));
    auto* cancel = makeButton(layoutTop_, QStringLiteral("b_edit_cancel"), QStringLiteral("close"));
    auto* save = makeButton(layoutTop_, QStringLiteral("b_save"), QStringLiteral("check"));
    auto* help = makeButton(layoutTop_, QStringLiteral("B_Help_Edit"), QStringLiteral("help"));
    top->addWidget(exit);
    top->addWidget(guid_, 1);
    top->addWidget(remove);
    top->addWidget(cancel);
    top->addWidget(save);
    top->addWidget(help);
    editLayout->addWidget(layoutTop_);

    // The scrolling middle: fixed blocks, then the notes.
    scroll_ = new QScrollArea(layoutEdit_);
    scroll_->setObjectName(QStringLiteral("VertScrollBox1"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Made without a parent, because setWidget below makes the scroll area its owner.
    layoutScroll_ = namedBox(nullptr, QStringLiteral("Layout_Scroll"));
    auto* scrollLayout = tightColumn(layoutScroll_);

    grid1_ = namedBox(layoutScroll_, QStringLiteral("GridPanelLayout_Edit_1"));
    grid1_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* g1 = new QGridLayout(grid1_);
    categories_ = new QComboBox(grid1_);
    categories_->setObjectName(QStringLiteral("ComboBox_Categories_Edit"));
    categories_->setEditable(true);
    // Typed text is not added to the list; the page reads it back through currentText.
    categories_->setInsertPolicy(QComboBox::NoInsert);
    types_ = new QComboBox(grid1_);
    types_->setObjectName(QStringLiteral("ComboBox_Types_Edit"));
    types_->setEditable(true);
    types_->setInsertPolicy(QComboBox::NoInsert);
    // Free text: what is typed stays as typed, never swapped for a listed value of another case.
    for (QComboBox* combo : {categories_, types_})
        combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    description_ = new QLineEdit(grid1_);
    description_->setObjectName(QStringLiteral("description"));
    categoryLabel_ = makeLabel(grid1_, QStringLiteral("L_Categoria_005"));
    typeLabel_ = makeLabel(grid1_, QStringLiteral("L_Tipo_006"));
    descriptionLabel_ = makeLabel(grid1_, QStringLiteral("L_Descricao_007"));
    g1->addWidget(categoryLabel_, 0, 0);
    g1->addWidget(categories_, 0, 1);
    g1->addWidget(typeLabel_, 1, 0);
    g1->addWidget(types_, 1, 1);
    g1->addWidget(descriptionLabel_, 2, 0);
    g1->addWidget(description_, 2, 1);
    g1->setColumnStretch(1, 1);
    scrollLayout->addWidget(grid1_);

    grid2_ = namedBox(layoutScroll_, QStringLiteral("GridPanelLayout_Edit_2"));
    grid2_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* g2 = new QGridLayout(grid2_);
    g2->setColumnStretch(0, 2);
    g2->setColumnStretch(1, 3);
    // Four rows, each with a label box, a value box and its code labels, a copy button and an eye
    // button; the object names run field1_label/field1_value to field4_label/field4_value.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        labels_[i] = new QLineEdit(grid2_);
        labels_[i]->setObjectName(QStringLiteral("field") + n + QStringLiteral("_label"));
        // The value, and below it the one-time code when the value is a code's secret.
        auto* valueBox = new QWidget(grid2_);
        auto* valueColumn = tightColumn(valueBox);
        auto* value = new ValueEdit(clipboard_, valueBox);
        value->setObjectName(QStringLiteral("field") + n + QStringLiteral("_value"));
        // The second value is hidden by its label; any value that is a one-time code's secret too.
        value->setSecret([this, i] { return isSecretField(i); });
        values_[i] = value;
        valueColumn->addWidget(value);
        auto* codeRow = new QHBoxLayout;
        codes_[i] = makeLabel(valueBox, QStringLiteral("totp") + n);
        codesLeft_[i] = makeLabel(valueBox, QStringLiteral("totp_left") + n);
        for (QLabel* label : {codes_[i], codesLeft_[i]}) {
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            // The code labels start hidden, because most values are not a code's secret.
            label->hide();
            codeRow->addWidget(label);
        }
        codeRow->setStretch(0, 1);
        valueColumn->addLayout(codeRow);
        auto* copy = makeButton(grid2_, QStringLiteral("copy") + n, QStringLiteral("copy"));
        eyes_[i] = makeButton(grid2_, QStringLiteral("eye") + n, QStringLiteral("eye"));
        g2->addWidget(labels_[i], i, 0);
        g2->addWidget(valueBox, i, 1);
        g2->addWidget(copy, i, 2);
        g2->addWidget(eyes_[i], i, 3);
        // The button is captured, so copy1Click can tell which row was clicked.
        connect(copy, &QToolButton::clicked, this, [this, copy] { copy1Click(copy); });
    }
    generate_ = makeButton(grid2_, QStringLiteral("GeneratePassword"), QStringLiteral("key"));
    // Column 4 holds these extra buttons: generate beside the second row and open address beside
    // the third.
    g2->addWidget(generate_, 1, 4);
    openUrl_ = makeButton(grid2_, QStringLiteral("open_url"), QStringLiteral("globe"));
    g2->addWidget(openUrl_, 2, 4);
    scrollLayout->addWidget(grid2_);

    labelNotas_ = namedBox(layoutScroll_, QStringLiteral("Layout_Label_Notas"));
    labelNotas_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* notesRow = new QHBoxLayout(labelNotas_);
    notesLabel_ = makeLabel(labelNotas_, QStringLiteral("L_Notas_008"));
    notesRow->addWidget(notesLabel_);
    notesRow->addStretch();
    auto* copyNotes = makeButton(labelNotas_, QStringLiteral("copy_notes"), QStringLiteral("copy"));
    notesRow->addWidget(copyNotes);
    scrollLayout->addWidget(labelNotas_);

    notes_ = new QPlainTextEdit(layoutScroll_);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    notes_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Stretch 1, so the notes take whatever height the fixed blocks leave in the scroll content.
    scrollLayout->addWidget(notes_, 1);
    scroll_->setWidget(layoutScroll_);
    editLayout->addWidget(scroll_, 1);

    // Bottom: the time stamps, shown only in debug mode.
    layoutBottom_ = namedBox(layoutEdit_, QStringLiteral("Layout_Bottom"));
    layoutBottom_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bottom = new QVBoxLayout(layoutBottom_);
    bottom->setContentsMargins(0, 0, 0, 0);
    metadata_ = namedBox(layoutBottom_, QStringLiteral("Layout_Metadata"));
    auto* meta = new QGridLayout(metadata_);
    created_ = makeLabel(metadata_, QStringLiteral("l_created_at"));
    updated_ = makeLabel(metadata_, QStringLiteral("l_updated_at"));
    deleted_ = makeLabel(metadata_, QStringLiteral("l_deleted_at"));
    synced_ = makeLabel(metadata_, QStringLiteral("l_synced_at"));
    meta->addWidget(created_, 0, 0);
    meta->addWidget(updated_, 0, 1);
    meta->addWidget(deleted_, 1, 0);
    meta->addWidget(synced_, 1, 1);
    bottom->addWidget(metadata_);
    editLayout->addWidget(layoutBottom_);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    // Runs once, one second after it is started; b_editClick starts it only on the first edit.
    timer1_->setInterval(1000);
    timer1_->setSingleShot(true);

    codeTimer_ = new QTimer(this);
    codeTimer_->setObjectName(QStringLiteral("Timer_Totp"));
    codeTimer_->setSingleShot(true);
    // A precise timer, because Qt's coarse timers may fire up to 5% early or late.
    codeTimer_->setTimerType(Qt::PreciseTimer);
    connect(codeTimer_, &QTimer::timeout, this, [this] { updateOneTimeCodes(); });

    // The keys are column names, and they equal the boxes' object names, so one map serves both
    // the field lookups and the widget lookups.
    boundEdits_.insert(QStringLiteral("description"), description_);
    for (int i = 0; i < 4; ++i) {
        boundEdits_.insert(labels_[i]->objectName(), labels_[i]);
        boundEdits_.insert(values_[i]->objectName(), values_[i]);
    }
    for (auto it = boundEdits_.cbegin(); it != boundEdits_.cend(); ++it) {
        const QString column = it.key();
        // textEdited fires only for user edits, never for setText, so loading a record writes
        // nothing back; loading_ guards as well.
        connect(it.value(), &QLineEdit::textEdited, this, [this, column](const QString& text) {
            if (bound_ && !loading_) cursor().setField(column, text);
        });
    }
    // textChanged also fires for setPlainText, so loads are skipped; a real edit puts the cursor
    // into editing, so the save prompt sees it, and marks the notes for flushNotes.
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_) return;
        if (bound_) {
            if (!cursor().isEditing()) cursor().edit();
            notesDirty_ = true;
        }
        notesChange();
    });
    for (int i = 0; i < 4; ++i) {
        values_[i]->installEventFilter(this);
        for (QLineEdit* box : {labels_[i], values_[i]})
            connect(box, &QLineEdit::textChanged, this, [this] { updateOneTimeCodes(); });
    }
    notes_->viewport()->installEventFilter(this);

    connect(exit, &QToolButton::clicked, this, [this] { Exit_Tab_EditClick(); });
    connect(remove, &QToolButton::clicked, this, [this] { b_edit_deleteClick(); });
    connect(cancel, &QToolButton::clicked, this, [this] { b_edit_cancelClick(); });
    connect(save, &QToolButton::clicked, this, [this] { b_saveClick(); });
    connect(generate_, &QToolButton::clicked, this, [this] { GeneratePasswordClick(); });
    connect(openUrl_, &QToolButton::clicked, this, [this] { open_urlClick(); });
    connect(copyNotes, &QToolButton::clicked, this, [this] { copy_notesClick(); });
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The lock empties the page at once; the contents come back only when the Edit page is shown
    // again.
    connect(&nav_, &Navigator::lockFired, this, [this] { concealForLock(); });
    connect(&nav_, &Navigator::pageChanged, this, [this](Page now) {
        if (now == Page::Edit) revealAfterLock();
    });
    // Debug details stay hidden until the window turns debug mode on.
    applyDebugVisibility(false);
    retranslate();
}

void EditorPage::retranslate() {
    categoryLabel_->setText(tr("Category: "));
    typeLabel_->setText(tr("Type: "));
    descriptionLabel_->setText(tr("Description: "));
    notesLabel_->setText(tr("Notes: "));
    generate_->setToolTip(tr("Generate a password"));
    openUrl_->setToolTip(tr("Open the address"));
}

RecordCursor& EditorPage::cursor() const {
    return cursor_;
}

bool EditorPage::isShowing() const {
    return nav_.isShowing(Page::Edit);
}

void EditorPage::hideRevealButtons() {
    for (QToolButton* eye : eyes_) eye->hide();
}

void EditorPage::refreshLists() {
    Refresh_Types_Edit();
    Refresh_Categories_Edit();
}

void EditorPage::applyDebugVisibility(bool on) {
    guid_->setVisible(on);
    metadata_->setVisible(on);
}

// Connects only once; stale_ is set so that the first showing loads the current record.
void EditorPage::BindEditFields() {
    if (bound_) return;
    bound_ = true;
    RecordCursor& c = cursor();
    // The boxes follow the cursor; while the editor is not showing they catch up when it is.
    const auto follow = [this] {
        if (isShowing()) {
            loadBoundControls();
        } else {
            stale_ = true;
        }
    };
    connect(&c, &RecordCursor::recordChanged, this, follow);
    connect(&c, &RecordCursor::currentRowChanged, this, follow);
    // A single changed column is reloaded on its own, without touching the other boxes.
    connect(&c, &RecordCursor::fieldChanged, this, [this](int column) { loadField(column); });
    stale_ = true;
}

void EditorPage::loadBoundControls() {
    if (!bound_) return;
    const RecordCursor& c = cursor();
    loading_ = true;
    for (auto it = boundEdits_.cbegin(); it != boundEdits_.cend(); ++it) {
        const QString text = c.fieldText(it.key());
        // setText runs only when the text differs, so an unchanged box keeps its cursor position
        // and undo history.
        if (it.value()->text() != text) it.value()->setText(text);
    }
    const QString notes = c.fieldText(QStringLiteral("notes"));
    if (notes_->toPlainText() != notes) notes_->setPlainText(notes);
    // The notes now match the cursor, so nothing is pending.
    notesDirty_ = false;
    loading_ = false;
    stale_ = false;
}

void EditorPage::loadField(int column) {
    // While stale, the full reload at the next showing covers this column.
    if (stale_) return;
    const RecordCursor& c = cursor();
    // QStringList::value gives an empty name for a column out of range, which matches no box, so
    // nothing is loaded.
    const QString name = c.columns().value(column);
    loading_ = true;
    if (QLineEdit* edit = boundEdits_.value(name)) {
        const QString text = c.fieldText(name);
        if (edit->text() != text) edit->setText(text);
    } else if (name == QLatin1String("notes")) {
        const QString text = c.fieldText(name);
        if (notes_->toPlainText() != text) notes_->setPlainText(text);
        notesDirty_ = false;
    }
    loading_ = false;
}

void EditorPage::flushNotes() {
    if (!notesDirty_) return;
    // The flag is cleared first; setField then writes the notes once.
    notesDirty_ = false;
    cursor().setField(QStringLiteral("notes"), notes_->toPlainText());
}

void EditorPage::showEvent(QShowEvent* event) {
    // Revealing reloads every box, so it takes the place of the stale reload.
    if (concealed_) {
        revealAfterLock();
    } else if (stale_) {
        loadBoundControls();
    }
    QWidget::showEvent(event);
    // The codes are worked out again each time the page appears.
    updateOneTimeCodes();
}

void EditorPage::hideEvent(QHideEvent* event) {
    // No code updates run while the page is hidden.
    codeTimer_->stop();
    QWidget::hideEvent(event);
}

void EditorPage::concealForLock() {
    // Runs only once per lock. flushNotes first, so notes typed before the lock reach the cursor
    // before the box is emptied.
    if (concealed_) return;
    flushNotes();
    concealed_ = true;
    concealedCategory_ = categories_->currentText();
    concealedType_ = types_->currentText();
    // Nothing the cursor says while locked reaches the boxes.
    stale_ = true;
    // loading_ keeps the emptied notes from marking the record as edited or dirty.
    loading_ = true;
    // Emptying a box also drops its undo history, which would bring the text back.
    for (QLineEdit* box : std::as_const(boundEdits_)) box->clear();
    notes_->clear();
    categories_->clearEditText();
    types_->clearEditText();
    for (QLabel* label : {guid_, created_, updated_, deleted_, synced_}) label->clear();
    loading_ = false;
    // The code rows are rebuilt from the now empty boxes.
    updateOneTimeCodes();
}

void EditorPage::revealAfterLock() {
    // While the navigator is still locked, nothing comes back, even if the page is shown.
    if (!concealed_ || nav_.isLocked()) return;
    concealed_ = false;
    loadBoundControls();
    // The combos are not bound to the cursor, so their remembered texts are put back by hand.
    categories_->setEditText(concealedCategory_);
    types_->setEditText(concealedType_);
    concealedCategory_.clear();
    concealedType_.clear();
    Show_MetaData();
    // The second value left its box while the label was empty: the rule is applied again.
    if (!values_[1]->hasFocus())
        values_[1]->setEchoMode(isSecretField(1) ? QLineEdit::Password : QLineEdit::Normal);
}

// The labels are left out: a new record with only its default labels counts as empty once
// trimControl removes blanks and control characters.
bool EditorPage::Check_If_Empty() {
    QString joined = description_->text();
    for (const QLineEdit* value : values_) joined += value->text();
    joined += notes_->toPlainText();
    return trimControl(joined).isEmpty();
}

bool EditorPage::Categories_Have_Changed() {
    // Compared with the texts taken when the editor opened, or at the last save that changed them.
    return categories_->currentText() != category_in_ || types_->currentText() != type_in_;
}

void EditorPage::Show_MetaData() {
    const RecordCursor& c = cursor();
    guid_->setText(c.fieldText(QStringLiteral("guid")));
    created_->setText(tr("Created: ") + metadataText(c.field(QStringLiteral("created_at"))));
    updated_->setText(tr("updated: ") + metadataText(c.field(QStringLiteral("updated_at"))));
    deleted_->setText(tr("Deleted: ") + metadataText(c.field(QStringLiteral("deleted_at"))));
    synced_->setText(tr("Synced: ") + metadataText(c.field(QStringLiteral("synced_at"))));
}

void EditorPage::Refresh_Categories_Edit() {
    PopulateComboBox(categories_, categoryList(nav_.ctx().db), false);
}

void EditorPage::Refresh_Types_Edit() {
    PopulateComboBox(types_, typeList(nav_.ctx().db), false);
}

void EditorPage::AskConfirmation(const QString& mensagem,
                                 const std::function<void()>& OnConfirm_Yes,
                                 const std::function<void()>& OnConfirm_No) {
    // Asks synchronously and then runs one of the two callbacks.
    const bool yes = nav_.ctx().dialogs.askYesNo(mensagem);
    if (yes) {
        OnConfirm_Yes();
    } else {
        OnConfirm_No();
    }
}

void EditorPage::openEditor() {
    nav_.show(Page::Edit);
    Adjust_Edit_Heigh();
    // Each opening starts at the top of the scroll area.
    scroll_->verticalScrollBar()->setValue(0);
}

void EditorPage::b_addClick() {
    AppContext& ctx = nav_.ctx();
    // The editor is filled anew: what the lock emptied is not brought back.
    concealed_ = false;
    // With no filter provider, default filters are used; the list's category and type filter
    // values become the new record's category and type.
    const ListFilters filters = listFilters_ ? listFilters_() : ListFilters{};
    insertMode_ = true;
    categoriesChanged_ = false;
    Refresh_Categories_Edit();
    Refresh_Types_Edit();
    category_in_ = filters.categoryValue;
    type_in_ = filters.typeValue;

    NewRecord record;
    record.guid = NewGuid();
    record.category = category_in_;
    record.type = type_in_;
    // Default labels for a new record; the user can rename them.
    record.field1Label = QStringLiteral("User:");
    record.field2Label = QStringLiteral("Password:");
    record.field3Label = QStringLiteral("url:");
    record.field4Label = QStringLiteral("other:");
    try {
        cursor().AddRecord(record);
        logLine(nav_.log(), tr("Success adding a record"));
    } catch (const std::exception& e) {
        // On failure the database is closed, the error is logged and shown, and the editor stays
        // closed.
        ctx.db.close();
        const QString text = tr("Error adding a record - ") + errorText(e);
        logLine(nav_.log(), text);
        ctx.dialogs.message(text);
        return;
    }
    loadBoundControls();
    // The combos are set only after the record exists and the boxes are loaded.
    SelectComboEditItemByValue(categories_, category_in_, ctx.dialogs);
    SelectComboEditItemByValue(types_, type_in_, ctx.dialogs);
    Show_MetaData();
    openEditor();
    description_->setFocus();
}

void EditorPage::b_editClick() {
    RecordCursor& c = cursor();
    // Does nothing when there is no record under the cursor.
    if (c.rowCount() == 0 || !c.hasCurrent()) return;
    concealed_ = false;
    insertMode_ = false;
    categoriesChanged_ = false;
    loadBoundControls();
    Show_MetaData();
    Refresh_Categories_Edit();
    Refresh_Types_Edit();
    SelectComboEditItemByValue(categories_, c.fieldText(QStringLiteral("category")),
                               nav_.ctx().dialogs);
    SelectComboEditItemByValue(types_, c.fieldText(QStringLiteral("type")), nav_.ctx().dialogs);
    // The baseline is what the combos actually show after selection, not the stored text.
    category_in_ = categories_->currentText();
    type_in_ = types_->currentText();
    // The second value is masked when isSecretField says so, which depends on its label.
    values_[1]->setEchoMode(isSecretField(1) ? QLineEdit::Password : QLineEdit::Normal);
    openEditor();
    // timer1_ starts only on the first edit in the page's lifetime.
    if (!timer1Started_) {
        timer1Started_ = true;
        timer1_->start();
    }
}

bool EditorPage::requireDescription() {
    if (!trimControl(description_->text()).isEmpty()) return true;
    description_->setFocus();
    nav_.ctx().dialogs.message(tr("Enter the description"));
    return false;
}

void EditorPage::b_saveClick() {
    // Nothing is saved without a description. On a save, the notes are flushed and the fields
    // posted, and a category or type change is posted as a second step with a new baseline. The
    // page stays open.
    if (!requireDescription()) return;
    RecordCursor& c = cursor();
    flushNotes();
    if (c.isEditing()) c.post();
    if (Categories_Have_Changed()) {
        categoriesChanged_ = true;
        category_in_ = categories_->currentText();
        type_in_ = types_->currentText();
        c.setField(QStringLiteral("category"), category_in_);
        c.setField(QStringLiteral("type"), type_in_);
        c.post();
    }
}

void EditorPage::b_edit_cancelClick() {
    // Pending notes are dropped together with the cursor's edit.
    notesDirty_ = false;
    RecordCursor& c = cursor();
    if (c.isEditing()) c.cancel();
    // The boxes show the stored values again even when the cursor had nothing to discard.
    loadBoundControls();
}

void EditorPage::leaveTo_Main(bool refreshList) {
    // The vault list is reloaded only when the record was newly added.
    if (refreshList) nav_.recordsChanged(lists::Vault);
    nav_.Change_2_Main_Tab();
}

void EditorPage::Exit_Tab_EditClick() {
    RecordCursor& c = cursor();
    flushNotes();
    // A record with no description, values or notes is removed without a prompt, whether it is new
    // or old.
    if (Check_If_Empty()) {
        c.deleteCurrentRow();
        leaveTo_Main(insertMode_);
        return;
    }
    if (!requireDescription()) return;
    if (Categories_Have_Changed()) {
        categoriesChanged_ = true;
        c.setField(QStringLiteral("category"), categories_->currentText());
        c.setField(QStringLiteral("type"), types_->currentText());
    }
    // Unsaved changes trigger a question; the answer handlers finish the exit.
    if (c.isEditing()) {
        AskConfirmation(
            tr("Do you want to save the changes?"), [this] { Answer_Yes(); },
            [this] { Answer_No(); });
        return;
    }
    // The main category lists are refreshed when a category or type changed during this visit,
    // even if that change was saved earlier.
    if (categoriesChanged_) nav_.recordsChanged(lists::MainCategories);
    leaveTo_Main(insertMode_);
}

void EditorPage::Answer_Yes() {
    RecordCursor& c = cursor();
    c.post();
    // After posting, the cursor rereads the data, so the main page shows the saved record.
    c.refresh();
    if (categoriesChanged_) nav_.recordsChanged(lists::MainCategories);
    leaveTo_Main(insertMode_);
}

void EditorPage::Answer_No() {
    notesDirty_ = false;
    // Discards everything since the last post, including the category change written on exit.
    cursor().cancel();
    leaveTo_Main(insertMode_);
}

void EditorPage::b_edit_deleteClick() {
    AskConfirmation(
        tr("Are you sure you want to delete this record?"), [this] { DeleteRecord_Yes(); },
        [this] { DeleteRecord_No(); });
}

void EditorPage::DeleteRecord_Yes() {
    RecordCursor& c = cursor();
    flushNotes();
    // The record is marked deleted through its deleted column; the row is not removed here.
    c.setField(QStringLiteral("deleted"), 1);
    c.post();
    c.refresh();
    // As on the other exits, the vault list is reloaded only when the record was new.
    leaveTo_Main(insertMode_);
}

}  // namespace karvel
