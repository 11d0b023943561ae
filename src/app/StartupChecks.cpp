#include "app/StartupChecks.h"

namespace karvel {

QString fetchPublishedVersion(const Config&) {
    // No update service is wired in yet: behave as when it cannot be reached.
    return {};
}

bool isUpdateNeeded(const QString& remote, const QString& local) {
    return QString::compare(remote, local, Qt::CaseSensitive) > 0;
}

}  // namespace karvel
