#pragma once
// A file that is regular by its type, says its size is 0, and whose read waits until the kernel
// logs a line: /proc/kmsg, where this user may open it (root; a container may put a device in its
// place). An empty name elsewhere.

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline QString fileWhoseReadWaits()
{
    const char* path = "/proc/kmsg";
    const int handle = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return QString();
    struct stat st {};
    const bool regular = ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
    ::close(handle);
    return regular ? QString::fromLatin1(path) : QString();
}
