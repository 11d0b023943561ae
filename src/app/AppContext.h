#pragma once

#include <QString>

#include "app/Dialogs.h"
#include "app/MasterPasswordKeeper.h"
#include "i18n/Language.h"
#include "platform/Config.h"
#include "store/Database.h"

namespace karvel {

// What the whole window shares for the length of a run.
struct AppContext {
    explicit AppContext(Config cfg, Dialogs& dlg) : config(std::move(cfg)), dialogs(dlg) {}

    Config config;
    Dialogs& dialogs;
    Database db;
    TLanguage language = LangPT;
    LoginMessages messages;  // empty until the first UpdateUI

    MasterPasswordKeeper masterPassword;

    // Outcome of the start-up version check, kept for the whole run.
    QString versionText;
    QString remoteVersionText;
    bool updatePending = false;

    // Password generator settings.
    int passwordLength = 16;
    bool includeSymbols = true;
    bool includeNumbers = true;
    bool includeLowercase = true;
    bool includeUppercase = true;

    bool keyboardVisible = false;
};

}  // namespace karvel
