/*
 * Checks that a signed release's trusted comment names the advertised version and this build's
 * platform, and gives a translated reason when it does not; releasePlatform() supplies the
 * platform text it is usually compared with.
 */
#include "update/ReleaseComment.h"

#include <QCoreApplication>
#include <QList>
#include <QSysInfo>
#include <algorithm>

namespace karvel {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ReleaseComment)
};

}  // namespace

// Systems without a fixed name fall back to the kernel type; the architecture is the one the build
// was compiled for.
QString releasePlatform() {
#if defined(Q_OS_WIN)
    const QString system = QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    const QString system = QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    const QString system = QStringLiteral("linux");
#else
    const QString system = QSysInfo::kernelType();
#endif
    return system + QLatin1Char('-') + QSysInfo::buildCpuArchitecture();
}

QString releaseCommentProblem(const QByteArray& trustedComment, const QString& advertised,
                              const QString& platform) {
    const QString comment = QString::fromUtf8(trustedComment);
    // Splitting on single spaces turns a doubled space into an empty word, which the check below
    // rejects, and tabs or other spaces inside a word are rejected too.
    const QStringList words = comment.split(QLatin1Char(' '));
    const bool wellFormed =
        (words.size() == 2 || words.size() == 3) && words[0] == QLatin1String("karvel") &&
        std::none_of(words.begin(), words.end(), [](const QString& word) {
            return word.isEmpty() ||
                   std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
        });
    if (!wellFormed) {
        return Text::tr(
                   "its trusted comment \"%1\" does not name a release in the form "
                   "\"karvel VERSION PLATFORM\"")
            .arg(comment);
    }
    // For "karvel 1.4.0 linux-x86_64" with 1.4.0 advertised and platform linux-x86_64 every check
    // passes; "karvel 1.3.9 linux-x86_64" stops here.
    if (words[1] != advertised) {
        return Text::tr("it is signed as version %1, but version %2 is advertised")
            .arg(words[1], advertised);
    }
    // A release that does not say where it runs could be any build of that version.
    if (words.size() == 2) {
        return Text::tr(
                   "its trusted comment \"%1\" names no platform; a release names the one "
                   "it is built for, as in \"karvel %2 %3\"")
            .arg(comment, advertised, platform);
    }
    if (words[2] != platform) {
        return Text::tr("it is signed for %1, and this program runs on %2").arg(words[2], platform);
    }
    return {};
}

}  // namespace karvel
