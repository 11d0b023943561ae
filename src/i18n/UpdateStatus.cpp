#include "i18n/UpdateStatus.h"

namespace karvel {

QString updateStatusText(TLanguage language, const QString& versionText, const QString& remoteText,
                         bool updatePending, UpdateStatusUse use) {
    const bool en = language == LangEN;
    const QString nl = QStringLiteral("\r\n");
    if (remoteText.isEmpty()) {
        return en ? QStringLiteral("Error checking avaliable updates\r\n")
                  : QStringLiteral("Erro ao verificar as atualizações disponíveis\r\n");
    }
    if (updatePending) {
        if (en) {
            return QStringLiteral("There is a new version avaliable\r\nLocal version: ") +
                   versionText + nl + QStringLiteral("Remote version: ") + remoteText + nl + nl +
                   QStringLiteral("Update to use keep using Karvel");
        }
        const QString closing = use == UpdateStatusUse::CheckUpdatesMessage
                                    ? QStringLiteral("Atualize para continuara a utilizar o Karvel")
                                    : QStringLiteral("Atualize para continuar a utilizar o Karvel");
        return QStringLiteral("Existe uma nova versão disponível\r\nVersão local: ") + versionText +
               nl + QStringLiteral("Versão remota: ") + remoteText + nl + nl + closing;
    }
    if (en) {
        return QStringLiteral("The software is updated\r\nLocal version: ") + versionText + nl +
               QStringLiteral("Remote version: ") + remoteText + nl + nl;
    }
    return QStringLiteral("O programa está atualizado\r\nVersão local: ") + versionText + nl +
           QStringLiteral("Versão remota: ") + remoteText + nl + nl;
}

}  // namespace karvel
