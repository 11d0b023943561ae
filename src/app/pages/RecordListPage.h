#pragma once

#include <QWidget>

#include "i18n/Language.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;
class QToolButton;

namespace karvel {

class Navigator;
struct ListFilters;
class RecordCursor;
class RecordListModel;

// Tab_Main: the record list with its search, filters and tool icons.
class RecordListPage : public QWidget {
    Q_OBJECT
  public:
    RecordListPage(Navigator& nav, RecordCursor& cursor);

    QComboBox* languageCombo() const { return languageCombo_; }
    bool debugSwitchChecked() const;
    // Sets the page's captions in the language installed (the record count's at the next
    // refresh).
    void retranslate();
    void focusSearch();

    // The record cursor that the list shows and the editor edits (FDQuery_Vault).
    RecordCursor& cursor() const { return *cursor_; }

    void Refresh_Vault();
    void Refresh_Categories();
    void Refresh_Types();
    // Both filter lists rebuilt, then the remembered entries selected again.
    void Refresh_Main_Categories();
    void Adjust_Groups();
    // Reads again the lists named by the flags of Navigator's lists namespace.
    void refreshLists(unsigned which);

    // The selected filter entries: their texts (the placeholders included), and the text as a
    // filter value, empty for the placeholder.
    QString selectedCategoryText() const;
    QString selectedTypeText() const;
    QString categoryFilterValue() const;
    QString typeFilterValue() const;
    ListFilters filterSelection() const;

    // Handlers of the page's controls.
    void v_pesquisaTyping();
    void Timer_PesquisaTimer();
    void CornerButton1Click();
    void CornerButton2Click();
    void CornerButton4Click();
    void ComboBox_CategoriesChange();
    void ComboBox_TypesChange();
    void c_show_deleted_003Change();
    void StringGrid_VaultCellDblClick();

  signals:
    // Sent after every run of Refresh_Vault, whether the query worked or not.
    void vaultRefreshed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void followCursor(int row);
    void pageChanged(int now);
    // Runs the search that waited for the page or for long work, if one did.
    void runPendingSearch();
    void widenColumn();
    // The record count in l_records_004 and the debug log.
    void showCount(const QString& prefix, qint64 rows);

    Navigator& nav_;
    RecordCursor* cursor_;
    RecordListModel* model_;
    QLineEdit* search_;
    QToolButton* clearSearch_;
    QComboBox* categories_;
    QComboBox* types_;
    QWidget* groups_;
    QWidget* categoriesBox_;
    QWidget* categoriesClear_;
    QWidget* typesBox_;
    QWidget* typesClear_;
    QCheckBox* showDeleted_;
    QCheckBox* debug_;
    QLabel* count_;
    QLabel* searchLabel_;
    QComboBox* languageCombo_;
    QToolButton* lockNow_;
    QTableView* grid_;
    QTimer* searchTimer_;

    // Global_Main_Page_categories_Text / Global_Main_Page_types_Text.
    QString rememberedCategory_;
    QString rememberedType_;
    bool followingCursor_ = false;
    bool groupsPending_ = false;
    // A search typed but not yet run when the page was left or long work began; it runs when the
    // page shows again or the work ends.
    bool searchPending_ = false;
    // Counts the runs of Refresh_Vault: a count that comes late is shown only for the latest.
    int refreshes_ = 0;
};

}  // namespace karvel
