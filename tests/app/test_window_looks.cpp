/*
 * Builds the full application window over a throwaway vault and checks how it looks: which widgets
 * carry the global font, how the one press animation follows the pressed picture, that every
 * widget tagged with a picture really renders, and what the caption says. Each slot makes its own
 * TestVault and TestApp, so the slots share no state and can run in any order. drawsSomething
 * tells a rendered icon from an empty or fully transparent one by scanning its pixels.
 */
#include <QAbstractButton>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QTest>
#include <QToolButton>

#include "app/Widgets.h"
#include "i18n/Language.h"
#include "platform/VersionInfo.h"
#include "tests/app/WindowHelpers.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// True when the picture draws something at this size.
bool drawsSomething(const QIcon& icon, const QSize& size) {
    // An icon with nothing to render at this size gives a null pixmap and so a null image, which
    // the next line treats as drawing nothing.
    const QImage image = icon.pixmap(size).toImage();
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A single pixel with nonzero alpha is enough: a 24x24 icon with one visible pixel
            // passes, while a fully transparent one scans all 576 pixels and returns false.
            if (qAlpha(image.pixel(x, y)) > 0) return true;
        }
    }
    return false;
}

}  // namespace

class TestWindowLooks : public QObject {
    Q_OBJECT
  private slots:
    void globalFontOnTextControlsOnly();
    void pressAnimationMovesToThePressedPicture();
    void everyPictureIsDrawn();
    void caption();
};

void TestWindowLooks::globalFontOnTextControlsOnly() {
    TestVault vault;
    TestApp app(vault);
    int textControls = 0;
    for (QWidget* widget : app.window->findChildren<QWidget*>()) {
        // Labels and buttons must carry the 12-point family explicitly, and the object name in the
        // failure message says which control lacks it.
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) {
            ++textControls;
            QVERIFY2(widget->font().family() == QLatin1String("Roboto") &&
                         widget->font().pointSize() == 12,
                     qPrintable(widget->objectName()));
        }
        // Editors must never have had a font set on them (WA_SetFont off), so they keep inheriting
        // rather than taking the labels' font.
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) {
            QVERIFY2(!widget->testAttribute(Qt::WA_SetFont), qPrintable(widget->objectName()));
        }
    }
    // Guards against a vacuous pass: if the window had no labels or buttons, the loop above would
    // check nothing.
    QVERIFY(textControls > 10);
    // The font is really there, not a stand-in.
    QCOMPARE(QFontInfo(control(app, "B_Login_000")->font()).family(), QStringLiteral("Roboto"));
}

void TestWindowLooks::pressAnimationMovesToThePressedPicture() {
    TestVault vault;
    TestApp app(vault);
    QPropertyAnimation* animation = app.window->pressAnimation();
    QCOMPARE(animation->objectName(), QStringLiteral("FloatAnimation1"));
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);

    auto* eye = control<QToolButton>(app, "b_login_pass_eye_1");
    QTest::mousePress(eye, Qt::LeftButton);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    // The press puts an opacity effect on the pressed button and points the shared animation at
    // it.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(eye->graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(animation->targetObject(), effect);
    // 1 -> 0.7 in 0.2 s, and back in another 0.2 s.
    QCOMPARE(animation->duration(), 400);
    // Seeking by hand traces the curve: at 100 ms, halfway down, opacity is 1 - 0.3 * 0.5 = 0.85,
    // at 200 ms it bottoms out at 0.7, and at 400 ms it is back to 1.
    animation->setCurrentTime(0);
    QCOMPARE(effect->opacity(), 1.0);
    animation->setCurrentTime(100);
    QVERIFY(qAbs(effect->opacity() - 0.85) < 0.001);
    animation->setCurrentTime(200);
    QVERIFY(qAbs(effect->opacity() - 0.7) < 0.001);
    animation->setCurrentTime(400);
    QCOMPARE(effect->opacity(), 1.0);
    QTest::mouseRelease(eye, Qt::LeftButton);

    // The one animation moves to the next picture pressed; the first is whole again.
    auto* flag = control<QToolButton>(app, "Button4");
    // The animation is left halfway, at 0.7, so the next press must restart it from time 0 instead
    // of leaving it dimmed.
    animation->setCurrentTime(200);
    QTest::mousePress(flag, Qt::LeftButton);
    // The same effect object moves to the flag, and the eye is left with no effect at all.
    QCOMPARE(flag->graphicsEffect(), effect);
    QCOMPARE(eye->graphicsEffect(), nullptr);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->currentTime(), 0);
    QTest::mouseRelease(flag, Qt::LeftButton);

    // The lock picture is an image too; a plain button is not.
    QTest::mousePress(control(app, "Image7"), Qt::LeftButton);
    QCOMPARE(control(app, "Image7")->graphicsEffect(), effect);
    // Pressing a plain text button neither takes the effect nor moves it off the last picture
    // pressed.
    QTest::mousePress(control(app, "B_Login_000"), Qt::LeftButton);
    QCOMPARE(control(app, "Image7")->graphicsEffect(), effect);
    QCOMPARE(control(app, "B_Login_000")->graphicsEffect(), nullptr);
    QTest::mouseRelease(control(app, "B_Login_000"), Qt::LeftButton);
}

void TestWindowLooks::everyPictureIsDrawn() {
    TestVault vault;
    TestApp app(vault);
    int pictures = 0;
    for (QWidget* widget : app.window->findChildren<QWidget*>()) {
        // Only widgets with a non-empty "picture" property are counted and checked; all others are
        // skipped.
        const QString picture = widget->property("picture").toString();
        if (picture.isEmpty()) continue;
        ++pictures;
        const QString what = widget->objectName() + QStringLiteral(": ") + picture;
        QVERIFY2(isDrawnPicture(picture), qPrintable(what));
        // Tool buttons must render their picture at their own icon size and carry no text, while
        // labels must hold a pixmap.
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            QVERIFY2(drawsSomething(button->icon(), button->iconSize()), qPrintable(what));
            QVERIFY2(button->text().isEmpty(), qPrintable(what));
        } else if (auto* image = qobject_cast<QLabel*>(widget)) {
            QVERIFY2(!image->pixmap().isNull(), qPrintable(what));
        }
    }
    // At least 20 tagged widgets, so a window that lost its picture properties fails instead of
    // passing with nothing checked.
    QVERIFY(pictures >= 20);
    // The pictures the login's eye button switches between.
    QVERIFY(drawsSomething(pictureIcon(QStringLiteral("b-eye")), QSize(24, 24)));
    QVERIFY(drawsSomething(pictureIcon(QStringLiteral("karvel")), QSize(48, 48)));
    // An unknown name gives a null icon, not some default picture.
    QVERIFY(pictureIcon(QStringLiteral("no-such-picture-anywhere")).isNull());
}

void TestWindowLooks::caption() {
    TestVault vault;
    TestApp app(vault);
    // The context's version text must be exactly what GetAppVersionWindows makes of
    // programVersion().
    QCOMPARE(app.ctx.versionText, GetAppVersionWindows(programVersion()));
    // The title is "Karvel - ver. ", the version, " - " and the system language, in that order.
    QCOMPARE(app.window->windowTitle(), QStringLiteral("Karvel - ver. ") + app.ctx.versionText +
                                            QStringLiteral(" - ") + GetSystemLanguage());
    // The version label may be absent; when it is present it must be hidden.
    if (QWidget* version = app.window->findChild<QWidget*>(QStringLiteral("l_versao"))) {
        QVERIFY(version->isHidden());
    }
}

QTEST_MAIN(TestWindowLooks)
#include "test_window_looks.moc"
