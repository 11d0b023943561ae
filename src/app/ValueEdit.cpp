/*
 * Routes every copy and cut of a record value box through SecretClipboard and keeps a secret out
 * of the X11 primary selection. Key presses for copy, cut and the two line kills are handled here
 * and accepted. Every other key and every mouse release runs QLineEdit's own handler inside
 * keepOutOfSelection. The standard context menu is built anew on each request, and its Copy and
 * Cut actions are rewired to copySelection and cutSelection.
 */
#include "app/ValueEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include "app/SecretClipboard.h"

namespace karvel {

namespace {

// Whether the action was wired to this slot of the box, the wire then cut. Qt's menu has used
// both forms of connection over its versions.
template <typename Method>
bool unwire(QAction* action, QLineEdit* box, const char* slot, Method method) {
    // Both forms are always tried, with no short-circuit, so a wire of either kind is cut; the
    // result is true when either one existed.
    const bool byName = QObject::disconnect(action, SIGNAL(triggered()), box, slot);
    const bool byPointer = QObject::disconnect(action, &QAction::triggered, box, method);
    return byName || byPointer;
}

}  // namespace

ValueEdit::ValueEdit(SecretClipboard& clipboard, QWidget* parent)
    : QLineEdit(parent), clipboard_(clipboard) {}

void ValueEdit::copySelection() {
    // Only a Normal box copies; Password, NoEcho and PasswordEchoOnEdit boxes put nothing on the
    // clipboard.
    if (hasSelectedText() && echoMode() == QLineEdit::Normal) clipboard_.copy(selectedText());
}

void ValueEdit::cutSelection() {
    // A read-only box cuts nothing; in a hidden box copySelection copies nothing, but del still
    // removes the selection.
    if (isReadOnly() || !hasSelectedText()) return;
    copySelection();
    del();
}

void ValueEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
    } else if (event->matches(QKeySequence::Cut)) {
        cutSelection();
    } else if (event->matches(QKeySequence::DeleteEndOfLine) && !isReadOnly()) {
        // The line kills of the X11 keys copy what they delete.
        setSelection(cursorPosition(), int(text().size()) - cursorPosition());
        cutSelection();
    } else if (event->matches(QKeySequence::DeleteCompleteLine) && !isReadOnly()) {
        selectAll();
        cutSelection();
    } else {
        // Returns before accept(), so the base handler decides whether the key is accepted.
        keepOutOfSelection([this, event] { QLineEdit::keyPressEvent(event); });
        return;
    }
    event->accept();
}

void ValueEdit::mouseReleaseEvent(QMouseEvent* event) {
    keepOutOfSelection([this, event] { QLineEdit::mouseReleaseEvent(event); });
}

void ValueEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // popup does not block, so the menu frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard Copy and Cut call QLineEdit's own, past the safe copy.
    for (QAction* action : menu->actions()) {
        if (unwire(action, this, SLOT(copy()), &QLineEdit::copy)) {
            connect(action, &QAction::triggered, this, &ValueEdit::copySelection);
        } else if (unwire(action, this, SLOT(cut()), &QLineEdit::cut)) {
            connect(action, &QAction::triggered, this, &ValueEdit::cutSelection);
        }
    }
    menu->popup(event->globalPos());
}

void ValueEdit::keepOutOfSelection(const std::function<void()>& handler) {
    handler();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The cheap checks come first; secret_ is asked only when there is a selection to protect.
    if (!secret_ || !clipboard || !clipboard->supportsSelection() || !hasSelectedText()) return;
    if (!secret_() || !clipboard->ownsSelection()) return;
    // Clears only a selection this application still owns and that holds exactly the box's
    // selected text, so another program's selection is left alone.
    if (clipboard->text(QClipboard::Selection) == selectedText())
        clipboard->clear(QClipboard::Selection);
}

}  // namespace karvel
