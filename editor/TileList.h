#pragma once
// The tile list: one row per static tile (0 to 16384), three columns: the "*" mark
// of a patched tile, the tile number and the tile name. The rows live in a plain
// vector; the view asks for the text of the few cells it paints.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/StaticTiles.h"
#include "datafiles/TileData.h"

namespace tess {

class TileListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;

    explicit TileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text of a cell, "" outside the grid.
    QString Cell(int column, int row) const;

    // FillTileRow's writes: the name (at most 20 code page bytes, as the record holds it) into
    // column 2, the number into column 1.
    void FillRow(int row, const std::string& name);
    // Column 2 of a row that already shows its number.
    void SetName(int row, const std::string& name);
    // "*" into column 0. The load and the window's own patches only ever set marks;
    // a re-read of VERDATA.MUL's index after another program wrote it clears them first.
    void Mark(int row);
    bool IsMarked(int row) const;
    void ClearMarks();
    // Takes every row's number and name away, for a fresh scan of TILEDATA.MUL (which
    // fills them again through FillRow); marks stay.
    void ClearRecords();

    // Between these two calls the setters send no change signals; the end sends one for the whole grid.
    void BeginBulkUpdate();
    void EndBulkUpdate();

private:
    struct Row {
        bool mark = false;
        bool hasRecord = false;
        std::uint8_t nameLength = 0;
        std::array<char, kTileNameLength> name{};
    };
    bool Valid(int row) const { return row >= 0 && row < kTileRowCount; }
    void CellChanged(int column, int row);

    std::vector<Row> rows_;
    bool bulk_ = false;
};

// Paints the cells: vertical grid lines only, the rows that `rowHighlighted` names
// (by the text of their column 1) in yellow, and a dotted focus rectangle on the
// current cell while the grid has the keyboard focus.
class TileGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using RowPredicate = std::function<bool(const QString& numberText)>;
    explicit TileGridDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void SetRowHighlighted(RowPredicate predicate) { rowHighlighted_ = std::move(predicate); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RowPredicate rowHighlighted_;
};

// The grid view: no headers, fixed 16-pixel rows, one current cell, not editable.
// The current cell moves only by a left press on a cell (and a drag begun there) or
// by the navigation keys; it is always the one selected cell.
class TileGrid final : public QTableView {
    Q_OBJECT
public:
    explicit TileGrid(QWidget* parent = nullptr);
    TileListModel& Model() { return model_; }
    TileGridDelegate& Delegate() { return delegate_; }

    int CurrentRow() const;
    int CurrentColumn() const;
    // Moves the current cell; the view scrolls to it. Moving to the cell that is already current does nothing.
    void MoveCurrent(int column, int row);

    // Typing text moves nothing.
    void keyboardSearch(const QString& search) override;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A left double click off the cells is still the grid's double click: doubleClicked with no index.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool OnCellWithLeftButton(const QMouseEvent* event) const;

    TileListModel model_;
    TileGridDelegate delegate_;
    bool leftPressOnCell_ = false;
};

}  // namespace tess
