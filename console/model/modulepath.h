#pragma once
// Where the installation lies: the module folder of the plug-in bundle and the definition
// folder inside it.

#include <QString>

// Sub-folder of the module folder that holds the definition set.
inline constexpr char kDefinitionSubFolder[] = "KPEDITOR/KT5_7";
// The main definition file is kDefinitionName + kDefinitionExtension.
inline constexpr char kDefinitionName[] = "VEKT5_7";
inline constexpr char kDefinitionExtension[] = ".tpm";

// The parent of the plug-in bundle's resources folder (the host's bundle when no bundle has the
// plug-in's identifier).
QString GetModulePath();
// `resources` cut before its last "/"; a path whose only "/" is the first character gives "/".
QString ModuleFolderOf(const QString& resources);
// moduleFolder + "/" + kDefinitionSubFolder + "/".
QString DefinitionFolderOf(const QString& moduleFolder);

// Removes white space (QChar::isSpace) from the end of `text`.
void StringTrimRight(QString& text);
