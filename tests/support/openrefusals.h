#pragma once
// The causes an open of a library or import file gives, after the file's path, when the file was
// read but is not opened: by its name, empty, or holding no voices this editor reads.

#include <QString>

namespace OpenRefusal {

inline const QString kName = QStringLiteral(
    "Its name is not of a file this editor opens. Choose a file of a kind the dialog lists.");
inline const QString kEmpty = QStringLiteral("The file is empty. Choose a file that holds voices.");
inline const QString kNoVoices = QStringLiteral(
    "The file holds no voices this editor reads: it is damaged, cut short or of another kind. "
    "Choose another file.");

} // namespace OpenRefusal
