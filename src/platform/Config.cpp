#include "platform/Config.h"

#include "karvel/Version.h"
#include "platform/Paths.h"

namespace karvel {

Config Config::fromPlatform() {
    Config c;
    c.documentsFolder = paths::documentsFolder();
    c.sharedFolder = c.documentsFolder;
    c.tempFolder = paths::tempFolder();
    c.updateBaseUrl = QStringLiteral(KARVEL_UPDATE_BASE_URL);
    c.updatePublicKey = QStringLiteral(KARVEL_UPDATE_PUBLIC_KEY);
    return c;
}

QString Config::databasePath() const {
    return paths::databasePath(documentsFolder);
}

QString Config::iniPath() const {
    return paths::iniPath(documentsFolder);
}

}  // namespace karvel
