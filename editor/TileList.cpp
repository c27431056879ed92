/*
 * Keeps the tile list's rows in a fixed vector and turns them into cell text only when the view
 * asks, signalling each changed cell unless a bulk update holds the signals back until its end.
 * The delegate paints those cells: a yellow row for each number text the predicate picks, a
 * divider at each cell's right edge, and its own dotted focus frame. The grid view filters mouse
 * events so that only left presses beginning on a cell reach the table view's selection handling,
 * and a left double click off the cells still emits doubleClicked with an invalid index.
 */
#include "editor/TileList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <string_view>

#include "platform/CodePage1252.h"

namespace tess {

// The vector is sized once to kTileRowCount, so every row that Valid accepts has an entry; nothing
// ever grows or shrinks it.
TileListModel::TileListModel(QObject* parent) : QAbstractTableModel(parent), rows_(kTileRowCount) {}

// A flat table: only the invisible root has rows, and any valid parent has none.
int TileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kTileRowCount; }

int TileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TileListModel::data(const QModelIndex& index, int role) const {
    // Only the display text is answered; every other role gets an empty value, so the view uses
    // its defaults.
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Cell(index.column(), index.row());
}

Qt::ItemFlags TileListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString TileListModel::Cell(int column, int row) const {
    if (!Valid(row)) return {};
    const Row& r = rows_[static_cast<std::size_t>(row)];
    switch (column) {
        case 0: return r.mark ? QStringLiteral("*") : QString();
        // The number appears only after FillRow gave the row a record, e.g. row 5 shows "5" after
        // FillRow(5, name); ClearRecords hides it again.
        case 1: return r.hasRecord ? QString::number(row) : QString();
        // Names are kept as the file's bytes, read in the Windows-1252 code page.
        case 2: return QString::fromStdString(CodePage1252ToUtf8(std::string_view(r.name.data(), r.nameLength)));
        default: return {};
    }
}

void TileListModel::FillRow(int row, const std::string& name) {
    if (!Valid(row)) return;
    rows_[static_cast<std::size_t>(row)].hasRecord = true;
    SetName(row, name);
    CellChanged(1, row);
}

void TileListModel::SetName(int row, const std::string& name) {
    if (!Valid(row)) return;
    Row& r = rows_[static_cast<std::size_t>(row)];
    // A name longer than the row's buffer is cut to the buffer's size; the rest of the buffer is
    // not cleared, because nameLength bounds what Cell reads.
    const std::size_t n = std::min(name.size(), r.name.size());
    std::copy_n(name.begin(), n, r.name.begin());
    r.nameLength = static_cast<std::uint8_t>(n);
    CellChanged(2, row);
}

void TileListModel::Mark(int row) {
    if (!Valid(row)) return;
    rows_[static_cast<std::size_t>(row)].mark = true;
    CellChanged(0, row);
}

bool TileListModel::IsMarked(int row) const { return Valid(row) && rows_[static_cast<std::size_t>(row)].mark; }

void TileListModel::ClearMarks() {
    for (Row& r : rows_) r.mark = false;
    // Only column 0 changes, so the signal spans column 0 of every row; inside a bulk update,
    // EndBulkUpdate's signal covers it.
    if (!bulk_) emit dataChanged(index(0, 0), index(kTileRowCount - 1, 0), {Qt::DisplayRole});
}

void TileListModel::ClearRecords() {
    for (Row& r : rows_) {
        r.hasRecord = false;
        r.nameLength = 0;
    }
    // Numbers and names live in columns 1 and 2, so the signal spans just those; marks keep their
    // column untouched.
    if (!bulk_) emit dataChanged(index(0, 1), index(kTileRowCount - 1, 2), {Qt::DisplayRole});
}

void TileListModel::BeginBulkUpdate() { bulk_ = true; }

void TileListModel::EndBulkUpdate() {
    bulk_ = false;
    // One signal for the whole grid stands in for every cell signal held back since
    // BeginBulkUpdate. bulk_ is a plain flag, so calls do not nest: the first End ends the bulk.
    emit dataChanged(index(0, 0), index(kTileRowCount - 1, kColumns - 1), {Qt::DisplayRole});
}

void TileListModel::CellChanged(int column, int row) {
    if (bulk_) return;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void TileGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& given, const QModelIndex& index) const {
    // The view marks the current cell while it has the keyboard focus. Some styles draw
    // that only after a Tab key, so the cell's focus rectangle is drawn here.
    const bool focusCell = (given.state & QStyle::State_HasFocus) != 0;
    QStyleOptionViewItem option = given;
    // Clearing the focus state on the copy keeps the base paint from drawing the style's focus
    // indicator, so only the frame drawn below shows.
    option.state &= ~QStyle::State_HasFocus;
    const auto* model = qobject_cast<const TileListModel*>(index.model());
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QColor textColour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // The predicate sees column 1's text, so a row without a record offers it an empty string.
    if (rowHighlighted_ && model && rowHighlighted_(model->Cell(1, index.row()))) {
        textColour = Qt::black;
        painter->fillRect(option.rect, QColor(255, 255, 0));
        painter->setPen(textColour);
        painter->setFont(option.font);
        // The text stands at the cell's top-left corner, closer to the edge than in a plain cell.
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    // The grid's only lines: one between neighbouring columns.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    if (focusCell) {
        // A dotted frame just inside the cell, in the colour of the cell's text.
        painter->setPen(QPen(textColour, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -2, -1));
    }
    painter->restore();
}

TileGrid::TileGrid(QWidget* parent) : QTableView(parent) {
    setModel(&model_);
    setItemDelegate(&delegate_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With the minimum section size at 1, the fixed 16-pixel height is not raised to a style's
    // larger minimum.
    verticalHeader()->setDefaultSectionSize(16);
    horizontalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);  // long names are cut at the column edge, not shortened
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // A cell is current from the start, so the first key press or selection has a row to work
    // from.
    setCurrentIndex(model_.index(0, 0));
}

// With no current cell the row is -1, so the clamp gives 0; callers always get a usable row.
int TileGrid::CurrentRow() const { return std::max(currentIndex().row(), 0); }

int TileGrid::CurrentColumn() const { return std::max(currentIndex().column(), 0); }

void TileGrid::MoveCurrent(int column, int row) {
    const QModelIndex target = model_.index(row, column);
    // An invalid target is ignored. Leaving the current cell alone sends no change signal and
    // keeps the scroll position.
    if (!target.isValid() || target == currentIndex()) return;
    setCurrentIndex(target);
    scrollTo(target);
}

void TileGrid::keyboardSearch(const QString&) {}

QItemSelectionModel::SelectionFlags TileGrid::selectionCommand(const QModelIndex& index, const QEvent*) const {
    // No modifier deselects or extends: the selection is the current cell.
    return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

bool TileGrid::OnCellWithLeftButton(const QMouseEvent* event) const {
    return event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
}

// Presses of other buttons, and presses beside the cells, only focus the grid (the
// application does that before the press arrives) and leave the current cell.
void TileGrid::mousePressEvent(QMouseEvent* event) {
    // The flag changes only on left presses; another button's press leaves the last left press's
    // value in place.
    if (event->button() == Qt::LeftButton) leftPressOnCell_ = OnCellWithLeftButton(event);
    if (leftPressOnCell_ && event->button() == Qt::LeftButton)
        QTableView::mousePressEvent(event);
    else
        event->accept();
}

void TileGrid::mouseMoveEvent(QMouseEvent* event) {
    // A drag begun off a cell is swallowed, so the current cell does not follow the mouse.
    if ((event->buttons() & Qt::LeftButton) && !leftPressOnCell_)
        event->accept();
    else
        QTableView::mouseMoveEvent(event);
}

void TileGrid::mouseReleaseEvent(QMouseEvent* event) {
    // A release goes on to the view only when the view also saw the press.
    if (event->button() == Qt::LeftButton && leftPressOnCell_)
        QTableView::mouseReleaseEvent(event);
    else
        event->accept();
}

void TileGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The double-click event arrives in place of the second press, so it sets the flag the same
    // way a press does.
    leftPressOnCell_ = OnCellWithLeftButton(event);
    if (leftPressOnCell_) {
        QTableView::mouseDoubleClickEvent(event);
    } else {
        event->accept();
        // Emitted with an invalid index, so that connected handlers still run for a double click
        // off the cells.
        emit doubleClicked(QModelIndex());
    }
}

}  // namespace tess
