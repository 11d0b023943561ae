/*
 * Holds a table of interface texts, with Portuguese in column 0 and English in column 1.
 * InitializeTranslations fills it and text() reads it by row. A separate static list,
 * kControlNames, gives for rows 0 to 47 the control each row captions, so a caller can pair
 * controlName(i) with text(i, language). The table has 100 rows, but only rows 0 to 49 are set,
 * and the rest read as empty text. The sync help of row 32 is built from captions kept here, so
 * both language versions quote the same button names.
 */
#include "i18n/Translations.h"

namespace karvel {

namespace {

// Indexed by row: entry i names the control that row i captions, and each name ends in i as three
// digits (entry 27 ends in 027). Entries 4, 10 to 26 and 46 are empty, so those rows name no
// control through this list. The bound is kFilledRows, so more than 48 initialisers will not
// compile.
const char* const kControlNames[Translations::kFilledRows] = {
    "B_Login_000",
    "L_Login_Password_001",
    "L_Pesquisa_002",
    "c_show_deleted_003",
    "",
    "L_Categoria_005",
    "L_Tipo_006",
    "L_Descricao_007",
    "L_Notas_008",
    "c_debug_009",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "l_karvel_027",
    "L_Login_Password_028",
    "L_Intro_1a_029",
    "L_Intro_1b_030",
    "L_Intro_2a_031",
    "L_Intro_2b_032",
    "L_Intro_3a_033",
    "L_Intro_3b_034",
    "L_Intro_4a_035",
    "L_Intro_4b_036",
    "L_Intro_5a_037",
    "L_Intro_5b_038",
    "L_Intro_6a_039",
    "L_Intro_6b_040",
    "L_Intro_Start_041",
    "CheckBox_Do_Not_Show_Again_042",
    "l_karvel_043",
    "l_karvel_044",
    "b_update_045",
    "",
    "b_continue_047",
};

// The sync buttons' captions as the window is built, before any language is applied; the sync
// help text quotes them in both languages.
#ifdef Q_OS_WIN
constexpr bool kOnWindows = true;
#else
// Chosen at compile time from Q_OS_WIN; it picks the captions below and the texts of row 10 in
// InitializeTranslations.
constexpr bool kOnWindows = false;
#endif
// Elsewhere the captions and the help name no system the program does not run on.
const QString kStartServerCaption =
    kOnWindows ? QStringLiteral("Iniciar Servidor Windows") : QStringLiteral("Iniciar Servidor");
// The word for the desktop machine inside the sync help, in each language, with the system named
// only on Windows.
const QString kComputerPT =
    kOnWindows ? QStringLiteral("computador Windows") : QStringLiteral("computador");
const QString kComputerEN =
    kOnWindows ? QStringLiteral("Windows computer") : QStringLiteral("computer");
// These captions, like kStartServerCaption, are the Portuguese ones. syncHelp puts them unchanged
// into the English help as well, so both versions name the buttons by the captions the window is
// first built with.
const QString kStartSyncCaption = QStringLiteral("Sincronizar com o Servidor");
const QString kFindIpCaption = QStringLiteral("Encontrar IP local");
const QString kScanCaption = QStringLiteral("Encontrar o Servidor na rede local");

// Lays out the help as: opening, then the start-server caption and a line end; onMobile, then the
// sync caption; a blank line; firstTime; a blank line; then two lines, each starting "  - ",
// holding the find-IP caption and the scan caption. The opening text itself must end where the
// start-server caption belongs.
QString syncHelp(const QString& opening, const QString& onMobile, const QString& firstTime) {
    // CR LF line ends, the same as the other multi-line texts of the table.
    const QString nl = QStringLiteral("\r\n");
    return opening + kStartServerCaption + nl + onMobile + kStartSyncCaption + nl + nl + firstTime +
           nl + nl + QStringLiteral("  - ") + kFindIpCaption + nl + QStringLiteral("  - ") +
           kScanCaption;
}

}  // namespace

// The bound is kFilledRows (48), not kRows. Negative rows, rows 48 and 49 (Yes/No) and every row
// from 50 up all return empty text. Names are plain ASCII, read as Latin-1.
QString Translations::controlName(int row) {
    if (row < 0 || row >= kFilledRows) return {};
    return QString::fromLatin1(kControlNames[row]);
}

// A row outside 0 to 99 gives empty text instead of failing. Any language other than LangEN reads
// column 0, the Portuguese, just as languageFromCode treats every code but "EN" as Portuguese. A
// row in range that InitializeTranslations never set, or any row before it has run, also gives
// empty text.
QString Translations::text(int row, TLanguage language) const {
    if (row < 0 || row >= kRows) return {};
    return rows_[size_t(row)][language == LangEN ? 1 : 0];
}

// Each set call replaces both texts of its row, so calling this again rewrites rows 0 to 49,
// including the update status of row 44 taken from the arguments.
void Translations::InitializeTranslations(const QString& updateStatusPT,
                                          const QString& updateStatusEN) {
    // Stores pt in column 0 and en in column 1, the order text() reads them in. The row is not
    // range-checked, so it must stay below kRows.
    auto set = [this](int row, const QString& pt, const QString& en) {
        rows_[size_t(row)] = {pt, en};
    };
    set(0, QStringLiteral("Confirmar"), QStringLiteral("Confirm"));
    set(1, QStringLiteral("Palavra-passe:"), QStringLiteral("Password:"));
    set(2, QStringLiteral("Pesquisa:"), QStringLiteral("Search:"));
    set(3, QStringLiteral("Mostrar apagados"), QStringLiteral("Show deleted"));
    set(4, QStringLiteral("Registos: "), QStringLiteral("Records: "));
    set(5, QStringLiteral("Categoria: "), QStringLiteral("Category: "));
    set(6, QStringLiteral("Tipo: "), QStringLiteral("Type: "));
    set(7, QStringLiteral("Descrição: "), QStringLiteral("Description: "));
    set(8, QStringLiteral("Notas: "), QStringLiteral("Notes: "));
    set(9, QStringLiteral("Avançado"), QStringLiteral("Advanced"));
    // Row 10 captions the start-server button; off Windows both its texts leave out the system
    // name, as kStartServerCaption does.
    if (kOnWindows) {
        set(10, QStringLiteral("Iniciar Servidor Windows "),
            QStringLiteral("Start Windows Server"));
    } else {
        set(10, QStringLiteral("Iniciar Servidor"), QStringLiteral("Start Server"));
    }
    set(11, QStringLiteral("Sincronizar com  Servidor"), QStringLiteral("Sync with Server"));
    set(12, QStringLiteral("Encontrar IP Local"), QStringLiteral("Find Local IP"));
    set(13, QStringLiteral("Encontrar Servidor na rede local"),
        QStringLiteral("Find Server on the local network"));
    set(14, QStringLiteral("Alterar palavra-passe"), QStringLiteral("Change password"));
    set(15, QStringLiteral("Backup"), QStringLiteral("Backup"));
    set(16, QStringLiteral("Restore"), QStringLiteral("Restore"));
    set(17, QStringLiteral("Limpar registos apagados"), QStringLiteral("Purge deleted records"));
    set(18, QStringLiteral("Importar"), QStringLiteral("Import"));
    set(19, QStringLiteral("Recriar Base de Dados"), QStringLiteral("Recreate DataBase"));
    set(20, QStringLiteral("SQL"), QStringLiteral("SQL"));
    set(21, QStringLiteral("Limpar Logs"), QStringLiteral("Clear Logs"));
    set(22, QStringLiteral("Palavra-passe atual:"), QStringLiteral("Current password:"));
    set(23, QStringLiteral("Nova palavra-passe:"), QStringLiteral("New password:"));
    set(24, QStringLiteral("Confirmar:"), QStringLiteral("Confirm:"));
    set(25, QStringLiteral("Alterar palavra-passe"), QStringLiteral("Change password"));
    set(26, QStringLiteral("Limpar Logs"), QStringLiteral("Clear Logs"));
    set(27, QStringLiteral("Karvel - Simples e Seguro"),
        QStringLiteral("Karvel - Simple and Safe"));
    set(28, QStringLiteral("Confirmar"), QStringLiteral("Confirm"));
    set(29, QStringLiteral("A sua segurança é a nossa prioridade."),
        QStringLiteral("Your safety is our priority."));
    set(30,
        QStringLiteral("A nossa aplicação utiliza CipherSQL com encriptação AES-256 para proteger "
                       "os seus dados "
                       "sensíveis. O AES-256 é um padrão de encriptação usado em todo o mundo por "
                       "bancos, governos e "
                       "empresas de segurança. ") +
            QStringLiteral(
                "Mesmo que alguém chegue ao ficheiro da base de dados, sem a sua chave única os "
                "dados são "
                "ilegíveis: cada página do ficheiro está cifrada. Esta encriptação protege as suas "
                "palavras-passe, notas e restantes registos contra qualquer acesso não "
                "autorizado."),
        QStringLiteral(
            "Our app uses CipherSQL with AES-256 encryption to protect your sensitive data. "
            "AES-256 is an "
            "encryption standard used worldwide by banks, governments and security companies. ") +
            QStringLiteral("Even if someone reaches the database file, without your unique key the "
                           "data is unreadable: "
                           "every page of the file is encrypted. This encryption protects your "
                           "passwords, notes and "
                           "other records against any unauthorised access."));
    set(31, QStringLiteral("Sincronize os seus dados"), QStringLiteral("Sync your data"));
    set(32,
        syncHelp(QStringLiteral("A sincronização funciona entre o telemóvel e o ") + kComputerPT +
                     QStringLiteral(", sem qualquer nuvem: os seus dados nunca saem dos seus "
                                    "dispositivos. O programa para o computador pode ser "
                                    "descarregado em https://karvel.example.org.\r\n\r\n"
                                    "Primeiros passos:\r\n- em ambos os dispositivos clique no "
                                    "ícone de sincronização do ecrã principal;\r\n- no ") +
                     kComputerPT + QStringLiteral(" clique no seguinte botão: "),
                 QStringLiteral("- No telemóvel Android clique em: "),
                 QStringLiteral(
                     "- se for a primeira vez que sincroniza ou se não souber o IP do servidor, "
                     "utilize primeiro as opções: ")),
        syncHelp(
            QStringLiteral("Sync works between your phone and your ") + kComputerEN +
                QStringLiteral(" without any cloud: your data never leaves your devices. The "
                               "desktop program can be downloaded from https://karvel.example.org."
                               "\r\n\r\nFirst steps:\r\n- on both devices, click the sync icon "
                               "on the main screen;\r\n- on the ") +
                kComputerEN + QStringLiteral(", click on the following button: "),
            QStringLiteral("- on the Android mobile, click on: "),
            QStringLiteral(
                "- if this is the first time syncing or if you don’t know the server IP, "
                "first use the options: ")));
    set(33, QStringLiteral("Seguranças, restauro, importação e exportação"),
        QStringLiteral("Backup, restore, import and export"));
    set(34,
        QStringLiteral(
            "O Karvel efetua  backup e restore, no dispositivo local. As cópias de segurança ficam "
            "apenas no seu dispositivo, sem nuvem nem servidor externo. Pode também importar "
            "registos do Excel e exportá-los para o Excel."),
        QStringLiteral(
            "Karvel performs backup and restore on the local device. Backups stay on your device "
            "only, with no cloud and no outside server. You can also import records from Excel "
            "and export them to Excel."));
    set(35, QStringLiteral("Funcionalidades do Karvel"), QStringLiteral("Karvel features"));
    set(36,
        QStringLiteral(
            "As funcionalidades do Karvel incluem:\r\n- pesquisa por qualquer campo;\r\n- nomes "
            "dos "
            "campos à sua escolha;\r\n- ocultação automática de palavras-passe e códigos, por "
            "palavras-chave no nome do campo;\r\n- gerador de palavras-passe seguras;\r\n- cópia "
            "para a área de transferência;\r\n- abertura rápida de endereços que contenham "
            "\"https://\".\r\n\r\nOpções de segurança:\r\n- o programa bloqueia-se quando perde o "
            "foco ou fica inativo;\r\n- o que foi copiado para a área de transferência é apagado "
            "quando o programa termina."),
        QStringLiteral(
            "The features of Karvel include:\r\n- search by any field;\r\n- field names of your "
            "choice;\r\n- automatic hiding of passwords and codes, by keywords in the field "
            "name;\r\n- a secure password generator;\r\n- copying to the clipboard;\r\n- quick "
            "opening of addresses that contain \"https://\".\r\n\r\nSecurity options:\r\n- the "
            "program locks itself when it loses the focus or stays inactive;\r\n- whatever was "
            "copied to the clipboard is cleared when the program ends."));
    set(37, QStringLiteral("Ficha inteligente"), QStringLiteral("Smart entry"));
    set(38,
        QStringLiteral(
            "Os nomes dos campos são personalizáveis. As categorias e os tipos aparecem e "
            "desaparecem com os registos que os usam. Um valor fica oculto quando o nome do seu "
            "campo contém uma destas palavras: palavra-passe, password, pin, código, code, secret, "
            "multicanal. O campo da palavra-passe tem um gerador de palavras-passe seguras, o "
            "campo "
            "\"url\" tem um botão que abre endereços começados por \"https://\" e cada campo tem "
            "um "
            "botão de cópia; o conteúdo copiado é apagado da área de transferência quando o "
            "programa termina."),
        QStringLiteral(
            "The field names are customizable. Categories and types appear and disappear with the "
            "records that use them. A value is hidden when its field name contains one of these "
            "keywords: password, passcode, pin, code, secret, multichannel. The password field has "
            "a secure password generator, the \"url\" field has a button that opens addresses "
            "starting with \"https://\", and every field has a copy button; what was copied is "
            "cleared from the clipboard when the program ends."));
    set(39, QStringLiteral("Acerca do Karvel"), QStringLiteral("About Karvel"));
    set(40,
        QStringLiteral(
            "O Karvel é um cofre pessoal de palavras-passe, simples e seguro. Os seus dados vivem "
            "num único ficheiro encriptado no seu computador e só se sincronizam diretamente com "
            "os seus dispositivos, na sua rede local. Para sugestões ou ajuda escreva para "
            "support@karvel.example.org."),
        QStringLiteral(
            "Karvel is a personal password vault, simple and safe. Your data lives in a single "
            "encrypted file on your computer and only syncs directly with your own devices, on "
            "your local network. For suggestions or help write to support@karvel.example.org."));
    set(41, QStringLiteral("Começar"), QStringLiteral("Start"));
    set(42, QStringLiteral("Não voltar a mostrar este ecrã"),
        QStringLiteral("Do not show this screen again"));
    // Row 43 repeats the title of row 27 in both languages. It must come after set(27), or it
    // would copy the empty default.
    rows_[43] = rows_[27];
    set(44, updateStatusPT, updateStatusEN);
    set(45, QStringLiteral("Atualizar"), QStringLiteral("Update"));
    // The CSV export, beside the import on the maintenance tab.
    set(46, QStringLiteral("Exportar"), QStringLiteral("Export"));
    // The way on from the update page when the update cannot be made.
    set(47, QStringLiteral("Continuar sem atualizar"), QStringLiteral("Continue without updating"));
    // The buttons of every Yes/No question.
    set(48, QStringLiteral("Sim"), QStringLiteral("Yes"));
    set(49, QStringLiteral("Não"), QStringLiteral("No"));
}

}  // namespace karvel
