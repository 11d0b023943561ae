// The editor's field actions (hiding the second value, copy, open, generate) and the arithmetic
// that sizes its scroll area to the notes.
#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "app/AppContext.h"
#include "app/ErrorText.h"
#include "app/Navigator.h"
#include "app/SecretClipboard.h"
#include "app/UrlOpener.h"
#include "app/pages/EditorPage.h"
#include "passwords/PasswordGenerator.h"
#include "platform/TextUtil.h"
#include "store/FieldMasking.h"
#include "store/RecordCursor.h"

namespace karvel {

namespace {

// Texts up to this size are laid out line by line to measure them; longer ones are estimated from
// the font's average character width, so that typing in notes of several megabytes stays fluid.
constexpr int kExactMeasureLimit = 50000;
// Beyond this height the notes box scrolls on its own instead of growing: no widget may be taller
// than Qt's limit, and painting one that tall would lay out the whole text at once.
constexpr qreal kMaxNotesHeight = 30000;

qreal laidOutHeight(const QPlainTextEdit* memo) {
    const QTextDocument* document = memo->document();
    const qreal margin = document->documentMargin();
    const qreal width = qMax<qreal>(1, memo->viewport()->width() - 2 * margin);
    qreal height = 2 * margin + 2 * memo->frameWidth();
    if (document->characterCount() > kExactMeasureLimit) {
        const QFontMetricsF metrics(memo->font());
        const qreal perLine = qMax<qreal>(1, width / qMax<qreal>(1, metrics.averageCharWidth()));
        qreal lines = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            lines += qMax<qreal>(1, std::ceil((block.length() - 1) / perLine));
        return height + lines * metrics.lineSpacing();
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), memo->font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
    }
    return height;
}

int neededMemoHeight(const QPlainTextEdit* memo) {
    return int(qMin(laidOutHeight(memo), kMaxNotesHeight) + 32);
}

}  // namespace

bool EditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == values_[1]) {
        if (event->type() == QEvent::FocusIn) {
            // field2_valueEnter: the value shows while the user works in it.
            if (values_[1]->echoMode() != QLineEdit::Normal)
                values_[1]->setEchoMode(QLineEdit::Normal);
        } else if (event->type() == QEvent::FocusOut) {
            // field2_valueExit
            if (MaskPassword()) values_[1]->setEchoMode(QLineEdit::Password);
        }
    } else if (watched == notes_->viewport()) {
        // Dragging in the notes scrolls the whole editor, as a finger would.
        const auto pointerY = [event] {
            return int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        };
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                dragging_ = true;
                lastDragY_ = pointerY();
                break;
            case QEvent::MouseMove:
                if (dragging_) {
                    const int y = pointerY();
                    QScrollBar* bar = scroll_->verticalScrollBar();
                    bar->setValue(bar->value() - (y - lastDragY_));
                    lastDragY_ = y;
                }
                break;
            case QEvent::MouseButtonRelease:
                dragging_ = false;
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool EditorPage::MaskPassword() {
    return karvel::MaskPassword(labels_[1]->text());
}

void EditorPage::copy1Click(QToolButton* sender) {
    QString name = sender->objectName();
    name.replace(name.indexOf(QLatin1String("copy")), 4, QStringLiteral("field"));
    name += QStringLiteral("_value");
    if (const auto* box = findChild<QLineEdit*>(name)) clipboard_.copy(box->text());
}

void EditorPage::copy_notesClick() {
    clipboard_.copy(notes_->toPlainText());
}

void EditorPage::open_urlClick() {
    QString url = trimControl(values_[2]->text());
    for (QChar& c : url) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = c.toLower();
    }
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) {
        nav_.ctx().dialogs.message(tr("the URL must start with http:// or https://"));
        return;
    }
    try {
        tUrlOpen::Open(url);
    } catch (const std::exception& e) {
        nav_.ctx().dialogs.message(tr("Could not open the URL: ") + errorText(e));
    }
}

void EditorPage::GeneratePasswordClick() {
    AppContext& ctx = nav_.ctx();
    QString problem;
    const QString password =
        GenerateRandomPassword(ctx.passwordLength, ctx.includeSymbols, ctx.includeNumbers,
                               ctx.includeLowercase, ctx.includeUppercase, &problem);
    if (!problem.isEmpty()) ctx.dialogs.message(problem);
    if (password.isEmpty()) return;
    cursor().setField(QStringLiteral("field2_value"), password);
    values_[1]->setFocus();
}

int EditorPage::CalculateMemoHeight(QPlainTextEdit* memo) {
    lastNotesHeight_ = neededMemoHeight(memo);
    return lastNotesHeight_;
}

void EditorPage::Adjust_Edit_Heigh() {
    const int e = layoutEdit_->height();
    const int t = layoutTop_->height();
    const int f = grid1_->height() + grid2_->height() + labelNotas_->height();
    const int b = layoutBottom_->height();
    const int room = e - t - f - b;
    const int needed = CalculateMemoHeight(notes_);
    layoutScroll_->setFixedHeight(room >= needed ? f + room : f + needed);
    // A cap rather than a fixed height: the box then never forces the window to grow.
    scroll_->setMaximumHeight(qMax(0, window()->height() - t - b));
}

void EditorPage::fitAboveKeyboard(int keyboardHeight) {
    scroll_->setMaximumHeight(qMax(
        0, window()->height() - keyboardHeight - layoutTop_->height() - layoutBottom_->height()));
}

void EditorPage::notesChange() {
    const int needed = neededMemoHeight(notes_);
    if (needed > layoutScroll_->height() && needed != lastNotesHeight_) Adjust_Edit_Heigh();
    lastNotesHeight_ = needed;
}

void EditorPage::Timer1Timer() {
    timer1_->stop();
    Adjust_Edit_Heigh();
}

}  // namespace karvel
