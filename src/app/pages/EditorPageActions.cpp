// The editor's field actions (hiding the second value, copy, open, generate) and the arithmetic
// that sizes its scroll area to the notes.
#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLabel>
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
#include <algorithm>
#include <cmath>

#include "app/AppContext.h"
#include "app/ErrorText.h"
#include "app/Navigator.h"
#include "app/SecretClipboard.h"
#include "app/UrlOpener.h"
#include "app/pages/EditorPage.h"
#include "otp/Totp.h"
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
    const auto value = std::find(values_.begin(), values_.end(), watched);
    if (value != values_.end()) {
        QLineEdit* box = *value;
        if (event->type() == QEvent::FocusIn) {
            // field2_valueEnter: the value shows while the user works in it.
            if (box->echoMode() != QLineEdit::Normal) box->setEchoMode(QLineEdit::Normal);
        } else if (event->type() == QEvent::FocusOut) {
            // field2_valueExit
            if (isSecretField(int(value - values_.begin()))) box->setEchoMode(QLineEdit::Password);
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

bool EditorPage::isOneTimeCode(int field) const {
    return !concealed_ && otp::isOneTimeCodeField(labels_[field]->text(), values_[field]->text());
}

bool EditorPage::isSecretField(int field) {
    return (field == 1 && MaskPassword()) || isOneTimeCode(field);
}

qint64 EditorPage::codeTime() const {
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

void EditorPage::updateOneTimeCodes() {
    const qint64 now = codeTime();
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const bool code = isOneTimeCode(i);
        any = any || code;
        QLineEdit* box = values_[i];
        // A box being worked in keeps showing what is typed; the second value, no longer a secret
        // of a code, follows its label's rule when it is next left.
        if (!box->hasFocus()) {
            if (code) {
                box->setEchoMode(QLineEdit::Password);
            } else if (i != 1 && box->echoMode() != QLineEdit::Normal) {
                box->setEchoMode(QLineEdit::Normal);
            }
        }
        codes_[i]->setVisible(code);
        codesLeft_[i]->setVisible(code);
        if (!code) {
            codes_[i]->clear();
            codesLeft_[i]->clear();
            continue;
        }
        // What cannot be read says why in the code's place: never a code made from a guess.
        const otp::TotpReading reading = otp::readTotpField(values_[i]->text());
        QString shown = reading.error;
        QString left;
        if (reading.ok) {
            try {
                shown = otp::totpCode(reading.secret, now);
                left = tr("%1 s left").arg(otp::secondsLeft(reading.secret, now));
            } catch (const std::exception& e) {
                shown = errorText(e);
            }
        }
        codes_[i]->setText(shown);
        codesLeft_[i]->setText(left);
    }
    if (any && isVisible()) {
        // Just after each turn of the clock's second, so that a new code shows when it begins.
        codeTimer_->start(int(1000 - QDateTime::currentMSecsSinceEpoch() % 1000) + 5);
    } else {
        codeTimer_->stop();
    }
}

void EditorPage::copy1Click(QToolButton* sender) {
    QString name = sender->objectName();
    const int field = name.mid(4).toInt() - 1;
    if (field >= 0 && field < 4 && isOneTimeCode(field)) {
        // The code is what gets typed elsewhere; the secret never leaves the vault this way.
        const otp::TotpReading reading = otp::readTotpField(values_[field]->text());
        if (!reading.ok) return;
        try {
            clipboard_.copy(otp::totpCode(reading.secret, codeTime()));
        } catch (const std::exception& e) {
            nav_.ctx().dialogs.message(errorText(e));
        }
        return;
    }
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
