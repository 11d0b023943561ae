#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace karvel {

class MainWindow;

// Tab_Main: the record list with its search, filters and tool icons.
class RecordListPage : public QWidget {
    Q_OBJECT
  public:
    explicit RecordListPage(MainWindow& window);

    QComboBox* languageCombo() const { return languageCombo_; }
    bool debugSwitchChecked() const;
    void focusSearch();

    void Refresh_Vault();
    void Refresh_Categories();
    void Refresh_Types();
    void Adjust_Groups();

  private:
    MainWindow& window_;
    QLineEdit* search_;
    QCheckBox* showDeleted_;
    QCheckBox* debug_;
    QLabel* count_;
    QComboBox* languageCombo_;
};

}  // namespace karvel
