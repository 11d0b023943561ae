#pragma once

#include <QLineEdit>
#include <functional>

namespace karvel {

class SecretClipboard;

// A value box of the record editor. Copy and Cut, from the keys and from the context menu, go
// through the safe copy as the copy buttons do (the clipboard-manager hint, the timed clear, the
// clear at the lock). While the box shows a secret in clear, no part of it stays in the X11
// primary selection, which nothing would ever clear.
class ValueEdit : public QLineEdit {
    Q_OBJECT
  public:
    ValueEdit(SecretClipboard& clipboard, QWidget* parent);

    // Whether the box's text is a secret, asked whenever it matters; unset, it never is.
    void setSecret(std::function<bool()> secret) { secret_ = std::move(secret); }

    // What Copy and Cut do here. A hidden box copies nothing, as Qt's own boxes; Cut then only
    // deletes, as theirs does.
    void copySelection();
    void cutSelection();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Runs one of QLineEdit's own handlers, which hand a selection to the primary selection; a
    // secret put there is taken back before the event loop could give it to another program.
    void keepOutOfSelection(const std::function<void()>& handler);

    SecretClipboard& clipboard_;
    std::function<bool()> secret_;
};

}  // namespace karvel
