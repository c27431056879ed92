/*
 * Builds the form's widgets and popup menu from its static descriptions. ControlRows puts the
 * form's own rows first and then the shared rows, each moved, renumbered and overridden by Placed.
 * BuildControls then creates one widget per row in that order, gives it its name, font, geometry,
 * state, tooltip and glyph, and chains the tab order. A row's parent is looked up among the rows
 * already built, so a child row must come after its parent. BuildPopupMenu lists the shared items
 * before the form's own ones.
 */
#include "editor/FormBuilder.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <string_view>
#include <vector>

#include "editor/Glyphs.h"
#include "editor/PictureBox.h"
#include "editor/TileList.h"

namespace tess {

QFont FormFont() {
    QFont font;
    // A narrow face: the form's geometry was laid out for a narrow 8-point font.
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Segoe UI")});
    font.setStyleHint(QFont::SansSerif);
    // Bold and BoldLarge start from this font; BoldLarge then replaces the 8-point size with 19
    // pixels.
    font.setPointSize(8);
    return font;
}

namespace {

// A push button that Return and Enter press while it has the focus, as Space does.
// The buttons are not auto-default, so that none of them is drawn as the form's default.
class FormButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // A held key clicks only once, because repeats are passed on to QPushButton.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// Maps a row's font kind to a QFont; Form, and any kind the switch does not list, get FormFont.
QFont ControlFontOf(ControlFont kind) {
    switch (kind) {
        case ControlFont::SmallSerif: {
            QFont font;
            font.setFamilies({QStringLiteral("DejaVu Serif Condensed"), QStringLiteral("DejaVu Serif"),
                              QStringLiteral("Times New Roman")});
            font.setStyleHint(QFont::Serif);
            font.setPixelSize(9);  // the flag captions' font: 9 pixels high
            return font;
        }
        case ControlFont::Bold:
        case ControlFont::BoldLarge: {
            QFont font = FormFont();
            font.setBold(true);
            if (kind == ControlFont::BoldLarge) font.setPixelSize(19);
            return font;
        }
        case ControlFont::Form: break;
    }
    return FormFont();
}

QWidget* Create(const ControlDescription& control, QWidget* parent) {
    const QString caption = QString::fromUtf8(control.caption);
    switch (control.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::Edit: return new QLineEdit(parent);
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(caption, parent);
            box->setChecked(control.checked);
            return box;
        }
        case ControlKind::BitButton: {
            auto* button = new FormButton(caption, parent);
            button->setAutoDefault(false);
            return button;
        }
        case ControlKind::SpeedButton: {
            // Never takes the focus, so clicking it leaves the focus where it was; its picture
            // comes from SetGlyph, and the row's caption is not used.
            auto* button = new QToolButton(parent);
            button->setFocusPolicy(Qt::NoFocus);
            return button;
        }
        case ControlKind::TileGrid: return new TileGrid(parent);
        case ControlKind::PictureBox: return new PictureBox(parent);
        case ControlKind::Bevel: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Box);
            frame->setFrameShadow(QFrame::Sunken);
            // Mouse events pass through the bevel to what lies beneath it, so a frame drawn over
            // controls does not block them.
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            return frame;
        }
        case ControlKind::Panel: {
            auto* panel = new QFrame(parent);
            panel->setFrameShape(QFrame::Panel);
            panel->setFrameShadow(QFrame::Raised);
            return panel;
        }
    }
    return nullptr;
}

// A null pixmap means the row has no glyph. The icon size is set to the pixmap's own size so that
// it is not scaled to the style's default; widgets other than tool and push buttons are left as
// they are.
void SetGlyph(QWidget* widget, Glyph glyph) {
    const QPixmap pixmap = DrawGlyph(glyph);
    if (pixmap.isNull()) return;
    if (auto* tool = qobject_cast<QToolButton*>(widget)) {
        tool->setIcon(QIcon(pixmap));
        tool->setIconSize(pixmap.size());
    } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
        push->setIcon(QIcon(pixmap));
        push->setIconSize(pixmap.size());
    }
}

// Applies the shared placement to a copy of one shared row: a row at top 100 with shiftDown 24
// moves to 124, but an exception naming it with top 90 puts it at 90. Exception values replace the
// shifted ones rather than adding to them, and a later matching exception wins. Tab orders below 0
// mark rows outside the tab chain and stay that way; hints are cleared when the placement shows
// none.
ControlDescription Placed(ControlDescription row, const SharedRowPlacement& placement) {
    row.top += placement.shiftDown;
    if (row.tabOrder >= 0) row.tabOrder += placement.tabOrderShift;
    if (!placement.hints) row.hint = "";
    for (const RowException& exception : placement.exceptions) {
        if (std::string_view(exception.name) != row.name) continue;
        row.top = exception.top.value_or(row.top);
        row.width = exception.width.value_or(row.width);
        row.height = exception.height.value_or(row.height);
        row.enabled = exception.enabled.value_or(row.enabled);
    }
    return row;
}

}  // namespace

std::vector<ControlDescription> ControlRows(const FormDescription& form) {
    std::vector<ControlDescription> rows(form.ownControls.begin(), form.ownControls.end());
    // Own rows come first, which decides both the parent lookups and the order of equal tab
    // orders.
    for (const ControlDescription& row : form.sharedControls) rows.push_back(Placed(row, form.sharedPlacement));
    return rows;
}

std::vector<MenuItemDescription> PopupItems(const FormDescription& form) {
    std::vector<MenuItemDescription> items(form.sharedPopupItems.begin(), form.sharedPopupItems.end());
    items.insert(items.end(), form.ownPopupItems.begin(), form.ownPopupItems.end());
    return items;
}

FormControls BuildControls(QWidget* client, const FormDescription& form) {
    FormControls built;
    std::vector<std::pair<int, QWidget*>> tabbed;
    for (const ControlDescription& control : ControlRows(form)) {
        QWidget* parent = client;
        // A parent that is not built yet, or is not found by name, falls back to the client area.
        if (control.parent) parent = built.widgets.value(QString::fromLatin1(control.parent), client);
        QWidget* widget = Create(control, parent);
        widget->setObjectName(QString::fromLatin1(control.name));
        widget->setFont(ControlFontOf(control.font));
        widget->setGeometry(control.left, control.top, control.width, control.height);
        // Captions grow to the right rather than being cut, as an auto-sized label does.
        if (control.kind == ControlKind::Label || control.kind == ControlKind::CheckBox)
            widget->resize(std::max(control.width, widget->sizeHint().width()), control.height);
        widget->setEnabled(control.enabled);
        // A tooltip needs both the form's showHints and a non-empty hint; Placed may have emptied
        // a shared row's hint.
        if (form.showHints && control.hint[0] != '\0') widget->setToolTip(QString::fromUtf8(control.hint));
        SetGlyph(widget, control.glyph);
        if (control.tabOrder >= 0) tabbed.emplace_back(control.tabOrder, widget);
        built.widgets.insert(widget->objectName(), widget);
    }
    // The sort is stable, so rows with the same tab order keep their row order; each widget is
    // then chained after the one before it.
    std::stable_sort(tabbed.begin(), tabbed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabbed.size(); ++i) QWidget::setTabOrder(tabbed[i - 1].second, tabbed[i].second);
    return built;
}

QMenu* BuildPopupMenu(QWidget* owner, const FormDescription& form) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    // A menu is a window of its own and does not take the form's font by itself.
    menu->setFont(FormFont());
    for (const MenuItemDescription& item : PopupItems(form)) {
        const QString caption = QString::fromUtf8(item.caption);
        // A caption of "-" becomes a separator, which still gets the item's name.
        QAction* action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(item.name));
    }
    return menu;
}

}  // namespace tess
