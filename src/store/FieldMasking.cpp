/*
 * Decides whether the editor's second value should be hidden by testing its trimmed, lower-cased
 * label against a fixed list of words that mark a secret.
 */
#include "store/FieldMasking.h"

#include "platform/TextUtil.h"

namespace karvel {

const QStringList& maskKeywords() {
    static const QStringList keywords = {
        QStringLiteral("palavra passe"),
        QStringLiteral("password"),
        QStringLiteral("pin"),
        QStringLiteral("codigo"),
        QStringLiteral("código"),
        QStringLiteral("code"),
        QStringLiteral("secret"),
        QStringLiteral("multicanal"),
        QStringLiteral("#"),
        // The program's own Portuguese spelling and the Brazilian word.
        QStringLiteral("palavra-passe"),
        QStringLiteral("senha"),
    };
    return keywords;
}

bool MaskPassword(const QString& field2Label) {
    const QString label = trimControl(field2Label).toLower();
    // Any keyword found anywhere in the label counts, so "Shipping code" and a bare "#" both
    // match. An empty label matches no keyword and stays visible.
    for (const QString& keyword : maskKeywords()) {
        if (label.contains(keyword)) return true;
    }
    return false;
}

}  // namespace karvel
