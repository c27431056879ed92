#pragma once
// Builds the controls of a form description onto a client-area widget.

#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>

#include "editor/FormDescription.h"

class QMenu;

namespace tess {

class FormControls {
public:
    // The control of that name, or null when the form has none of that class.
    template <typename T>
    T* Find(const char* name) const {
        return qobject_cast<T*>(widgets.value(QString::fromLatin1(name)));
    }
    QHash<QString, QWidget*> widgets;  // by object name
};

// The window's font: a plain sans-serif face of 8 points.
QFont FormFont();

// Creates every control of `form` (ControlRows) as a child of `client` (or of the panel it names),
// in table order, with its object name, geometry, caption, hint (as tooltip when
// `form.showHints`), initial state, font and glyph; then chains the tab order.
FormControls BuildControls(QWidget* client, const FormDescription& form);

// Creates the popup menu PopupMenu1, owned by `owner`, with the form's popup
// items as actions named after them (separators too); no shortcuts.
QMenu* BuildPopupMenu(QWidget* owner, const FormDescription& form);

}  // namespace tess
