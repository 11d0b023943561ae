#pragma once

#include <QAbstractTableModel>

namespace karvel {

class RecordCursor;

// The record list's one column, "Descrição", read straight from the cursor's rows: nothing is
// copied per row. The cursor reads the list a window at a time; the view asks for the next window
// as it scrolls to the end of the rows read.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit RecordListModel(RecordCursor& cursor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // While concealed the list shows no row, whatever the cursor holds (the window is locked).
    void setConcealed(bool concealed);
    bool isConcealed() const { return concealed_; }

  private:
    RecordCursor& cursor_;
    bool concealed_ = false;
    int description_ = -1;
};

}  // namespace karvel
