#include "interfacefont.h"

#include <QFontDatabase>
#include <QSet>

QString installedFontFamily(const QStringList &families)
{
    // The installed faces are listed once; the list does not change while the
    // program runs. A face that several foundries make is listed once per
    // foundry, as "Family [Foundry]".
    static const QSet<QString> installed = [] {
        QSet<QString> names;
        for (const QString &listed : QFontDatabase::families())
            names.insert(listed.section(QStringLiteral(" ["), 0, 0).toCaseFolded());
        return names;
    }();
    for (const QString &family : families) {
        if (installed.contains(family.toCaseFolded()))
            return family;
    }
    return {};
}

QString fontFamilyDeclaration(const QStringList &families)
{
    const QString family = installedFontFamily(families);
    return family.isEmpty() ? QString() : QStringLiteral("font-family: \"%1\";").arg(family);
}

QString windowFontFamilyDeclaration()
{
    static const QString declaration = fontFamilyDeclaration(
        {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
         QStringLiteral("Arial")});
    return declaration;
}
