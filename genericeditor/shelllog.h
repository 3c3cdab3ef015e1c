#pragma once
// The shell's log: what it skipped or corrected (add-on libraries, descriptions, saved layouts).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
