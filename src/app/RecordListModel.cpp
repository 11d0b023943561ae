/*
 * Shows the single description column of the records straight from a RecordCursor. The cursor's
 * reset, append and change signals become the model's own notifications, and
 * canFetchMore/fetchMore pass the view's requests for more rows back to the cursor. While
 * concealed the model reports no rows and sends no row notifications, so the view never sees data
 * the cursor keeps holding.
 */
#include "app/RecordListModel.h"

#include "store/RecordCursor.h"

namespace karvel {

RecordListModel::RecordListModel(RecordCursor& cursor, QObject* parent)
    : QAbstractTableModel(parent), cursor_(cursor) {
    connect(&cursor_, &RecordCursor::aboutToReset, this, [this] { beginResetModel(); });
    connect(&cursor_, &RecordCursor::rowsReset, this, [this] {
        // The description column is looked up again after each reset; it stays -1 until the first
        // one.
        description_ = cursor_.columnIndex(QStringLiteral("description"));
        endResetModel();
    });
    connect(&cursor_, &RecordCursor::rowsAboutToBeAppended, this, [this](int first, int last) {
        // No insert notification while concealed: rowCount is 0 then, and an insert would
        // contradict it.
        if (!concealed_) beginInsertRows({}, first, last);
    });
    connect(&cursor_, &RecordCursor::rowsAppended, this, [this] {
        if (!concealed_) endInsertRows();
    });
    connect(&cursor_, &RecordCursor::rowChanged, this, [this](int row) {
        if (concealed_) return;
        const QModelIndex changed = index(row, 0);
        // Only column 0 exists, so one index covers the whole changed row.
        emit dataChanged(changed, changed);
    });
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || concealed_ ? 0 : cursor_.rowCount();
}

void RecordListModel::setConcealed(bool concealed) {
    if (concealed_ == concealed) return;
    // A reset, because every row appears or vanishes at once.
    beginResetModel();
    concealed_ = concealed;
    endResetModel();
}

bool RecordListModel::canFetchMore(const QModelIndex& parent) const {
    // No fetching while concealed keeps the cursor from reading on when a locked view scrolls.
    return !parent.isValid() && !concealed_ && cursor_.canFetchMore();
}

void RecordListModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) cursor_.fetchMore();
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || concealed_) return {};
    // The tooltip repeats the description, which helps when the text is cut off in the column.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return cursor_.text(index.row(), description_);
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QStringLiteral("Descrição");
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace karvel
