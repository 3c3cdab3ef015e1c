/*
 * Finds the module folder by cutting the last step off the bundle's resource path and appends the
 * definition sub-folder to it, working on the strings alone.
 */
#include "modulepath.h"

#include "utilities.h"

QString GetModulePath()
{
    return ModuleFolderOf(NS_Utilities::moduleLocation(&NS_Utilities::kPluginBundleIdentifier));
}

QString ModuleFolderOf(const QString& resources)
{
    // "/a/b/Resources" becomes "/a/b"; without any slash the path is returned whole.
    const qsizetype slash = resources.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return resources;
    if (slash == 0)
        return QStringLiteral("/");
    return resources.left(slash);
}

QString DefinitionFolderOf(const QString& moduleFolder)
{
    return moduleFolder + QLatin1Char('/') + QLatin1String(kDefinitionSubFolder) + QLatin1Char('/');
}

void StringTrimRight(QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
}
