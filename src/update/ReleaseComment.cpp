#include "update/ReleaseComment.h"

#include <QList>
#include <QSysInfo>
#include <algorithm>

namespace karvel {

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
                              const QString& platform, TLanguage language) {
    const bool en = language == LangEN;
    const QString comment = QString::fromUtf8(trustedComment);
    const QStringList words = comment.split(QLatin1Char(' '));
    const bool wellFormed =
        (words.size() == 2 || words.size() == 3) && words[0] == QLatin1String("karvel") &&
        std::none_of(words.begin(), words.end(), [](const QString& word) {
            return word.isEmpty() ||
                   std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
        });
    if (!wellFormed) {
        return (en ? QStringLiteral(
                         "its trusted comment \"%1\" does not name a release in the form "
                         "\"karvel VERSION PLATFORM\"")
                   : QStringLiteral(
                         "o seu comentário assinado \"%1\" não indica uma versão na forma "
                         "\"karvel VERSÃO PLATAFORMA\""))
            .arg(comment);
    }
    if (words[1] != advertised) {
        return (en ? QStringLiteral("it is signed as version %1, but version %2 is advertised")
                   : QStringLiteral("está assinada como versão %1, mas a versão anunciada é %2"))
            .arg(words[1], advertised);
    }
    // A release that does not say where it runs could be any build of that version.
    if (words.size() == 2) {
        return (en ? QStringLiteral(
                         "its trusted comment \"%1\" names no platform; a release names the one "
                         "it is built for, as in \"karvel %2 %3\"")
                   : QStringLiteral(
                         "o seu comentário assinado \"%1\" não indica a plataforma; uma versão "
                         "indica aquela para que foi feita, como em \"karvel %2 %3\""))
            .arg(comment, advertised, platform);
    }
    if (words[2] != platform) {
        return (en ? QStringLiteral("it is signed for %1, and this program runs on %2")
                   : QStringLiteral("está assinada para %1, e este programa corre em %2"))
            .arg(words[2], platform);
    }
    return {};
}

}  // namespace karvel
