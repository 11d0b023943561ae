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

QString updateBlockedText(TLanguage language, bool packaged, const QString& unwritablePath) {
    const bool en = language == LangEN;
    if (packaged) {
        return en ? QStringLiteral(
                        "This copy of Karvel was installed by a package manager, which "
                        "also updates it: update it there (for example with apt upgrade).")
                  : QStringLiteral(
                        "Esta cópia do Karvel foi instalada por um gestor de pacotes, que "
                        "também a atualiza: atualize-a aí (por exemplo com apt upgrade).");
    }
    return en ? QStringLiteral("Karvel cannot update itself: it may not change ") + unwritablePath +
                    QStringLiteral(". Update it the way it was installed.")
              : QStringLiteral("O Karvel não se pode atualizar: não tem permissão para alterar ") +
                    unwritablePath + QStringLiteral(". Atualize-o da forma como foi instalado.");
}

}  // namespace karvel
