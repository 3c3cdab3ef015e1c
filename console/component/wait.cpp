#include "wait.h"

#include <QDateTime>

bool CWait::c_bSimulateMode = false;
unsigned long CWait::c_dwWaitTime = 0;

// Waits busily until the wall-clock time has passed now + seconds.
void CWait::SetWait3(int seconds)
{
    if (c_bSimulateMode) {
        c_dwWaitTime = static_cast<unsigned long>(seconds);
        return;
    }
    const QDateTime end = QDateTime::currentDateTime().addSecs(seconds);
    while (QDateTime::currentDateTime() < end) {
    }
}
