#pragma once

#include <QHash>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTimer;
class QToolButton;

namespace karvel {

class Navigator;
struct ListFilters;
class SecretClipboard;
class RecordCursor;

// Tab_Edit: the record editor. Its ten bound boxes show the current record of the record cursor
// and turn what the user types into pending changes of that record.
class EditorPage : public QWidget {
    Q_OBJECT
  public:
    EditorPage(Navigator& nav, RecordCursor& cursor, SecretClipboard& clipboard);

    // Sets the page's captions in the language installed.
    void retranslate();

    // Where the record list's filters are read.
    void setListFilters(std::function<ListFilters()> filters) { listFilters_ = std::move(filters); }
    // The category and type lists read again (records changed elsewhere).
    void refreshLists();
    void applyDebugVisibility(bool on);

    void hideRevealButtons();
    void BindEditFields();
    void Adjust_Edit_Heigh();
    int CalculateMemoHeight(QPlainTextEdit* memo);

    // Handlers.
    void b_addClick();
    void b_editClick();
    void b_saveClick();
    void b_edit_cancelClick();
    void b_edit_deleteClick();
    // Back arrow (also run by the Escape key).
    void Exit_Tab_EditClick();
    void copy1Click(QToolButton* sender);
    void copy_notesClick();
    void open_urlClick();
    void GeneratePasswordClick();
    void notesChange();
    void Timer1Timer();

    bool Check_If_Empty();
    bool Categories_Have_Changed();
    bool MaskPassword();
    void Show_MetaData();
    // The on-screen keyboard covers keyboardHeight pixels at the bottom (0 when hidden): the
    // scroll box shrinks so that the box being typed in stays above it.
    void fitAboveKeyboard(int keyboardHeight);
    void Refresh_Categories_Edit();
    void Refresh_Types_Edit();
    // The modal Yes/No question; the chosen action runs after it has closed.
    void AskConfirmation(const QString& mensagem, const std::function<void()>& OnConfirm_Yes,
                         const std::function<void()>& OnConfirm_No);

    bool isInsertMode() const { return insertMode_; }

    // The time one-time codes are made for, in seconds since the epoch; the system clock unless
    // set.
    void setOneTimeCodeClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    // At the lock no part of the record stays readable in the boxes; what is being edited lives on
    // in the record cursor's edit buffer (the notes and the category and type texts are put
    // aside first) and shows again when the editor is next shown after the login.
    void concealForLock();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    RecordCursor& cursor() const;
    bool isShowing() const;
    // Bound boxes <- cursor.
    void loadBoundControls();
    void loadField(int column);
    // Bound boxes -> cursor: the notes text reaches the record here, not on every keystroke.
    void flushNotes();
    bool requireDescription();
    void openEditor();
    void revealAfterLock();
    // Value boxes 0 to 3: whether one holds a one-time code secret, and whether it is hidden as a
    // secret when the user is not working in it.
    bool isOneTimeCode(int field) const;
    bool isSecretField(int field);
    // The codes and seconds left shown again, the secrets' boxes hidden, and the one-second
    // refresh kept running exactly while the editor shows a record with a secret.
    void updateOneTimeCodes();
    qint64 codeTime() const;
    void leaveTo_Main(bool refreshList);

    void Answer_Yes();
    void Answer_No();
    void DeleteRecord_Yes();
    void DeleteRecord_No() {}

    Navigator& nav_;
    RecordCursor& cursor_;
    SecretClipboard& clipboard_;
    std::function<ListFilters()> listFilters_;
    bool bound_ = false;
    bool loading_ = false;
    bool stale_ = true;
    bool notesDirty_ = false;
    // Emptied at the lock; the combo texts that were shown then.
    bool concealed_ = false;
    QString concealedCategory_;
    QString concealedType_;

    // Editor state.
    bool insertMode_ = false;         // Global_Is_Insert_Mode
    bool categoriesChanged_ = false;  // Global_update_categorias_tipos
    QString category_in_;
    QString type_in_;
    bool timer1Started_ = false;
    int lastNotesHeight_ = 0;
    bool dragging_ = false;
    int lastDragY_ = 0;

    QLabel* guid_;
    QComboBox* categories_;
    QComboBox* types_;
    QLineEdit* description_;
    std::array<QLineEdit*, 4> labels_{};
    std::array<QLineEdit*, 4> values_{};
    std::array<QToolButton*, 4> eyes_{};
    QPlainTextEdit* notes_;
    QLabel* created_;
    QLabel* updated_;
    QLabel* deleted_;
    QLabel* synced_;
    QLabel* categoryLabel_;
    QLabel* typeLabel_;
    QLabel* descriptionLabel_;
    QLabel* notesLabel_;
    QToolButton* generate_;
    QToolButton* openUrl_;
    QWidget* metadata_;
    QWidget* layoutEdit_;
    QWidget* layoutTop_;
    QWidget* grid1_;
    QWidget* grid2_;
    QWidget* labelNotas_;
    QWidget* layoutBottom_;
    QWidget* layoutScroll_;
    QScrollArea* scroll_;
    QTimer* timer1_;
    std::array<QLabel*, 4> codes_{};
    std::array<QLabel*, 4> codesLeft_{};
    QTimer* codeTimer_;
    std::function<qint64()> clock_;
    // Column name -> bound line edit (the notes memo is handled on its own).
    QHash<QString, QLineEdit*> boundEdits_;
};

}  // namespace karvel
