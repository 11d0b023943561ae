/*
 * Builds the texts shown after the start-up version check and when self-update is refused. Each
 * goes through tr() under the context "UpdateStatus", so it follows the installed translator.
 */
#include "i18n/UpdateStatus.h"

#include <QCoreApplication>

namespace karvel {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(UpdateStatus)
};

}  // namespace

QString updateStatusText(const QString& versionText, const QString& remoteText, bool updatePending,
                         UpdateStatusUse use) {
    // An empty remote version counts as a failed check, whatever updatePending says.
    if (remoteText.isEmpty()) return Text::tr("Error checking avaliable updates\r\n");
    if (updatePending) {
        // The same English source with the comment "check updates" is a separate entry for
        // translators, so the two uses can be translated differently.
        const QString closing = use == UpdateStatusUse::CheckUpdatesMessage
                                    ? Text::tr("Update to use keep using Karvel", "check updates")
                                    : Text::tr("Update to use keep using Karvel");
        // arg() with two strings fills %1 and %2 in one pass, so a version text that itself
        // contains %2 is not substituted again.
        return Text::tr(
                   "There is a new version avaliable\r\nLocal version: %1\r\nRemote version: "
                   "%2\r\n\r\n")
                   .arg(versionText, remoteText) +
               closing;
    }
    return Text::tr("The software is updated\r\nLocal version: %1\r\nRemote version: %2\r\n\r\n")
        .arg(versionText, remoteText);
}

QString updateBlockedText(bool packaged, const QString& unwritablePath) {
    if (packaged) {
        return Text::tr(
            "This copy of Karvel was installed by a package manager, which also updates it: "
            "update it there (for example with apt upgrade).");
    }
    return Text::tr(
               "Karvel cannot update itself: it may not change %1. Update it the way it was "
               "installed.")
        .arg(unwritablePath);
}

}  // namespace karvel
