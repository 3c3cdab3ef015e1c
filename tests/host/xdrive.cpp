// What the run under X needs besides clicks and keys (xdotool): a picture of the whole screen,
// and closing a window as a window manager does.
//
//   kt_xdrive grab FILE.png      the screen of DISPLAY into a PNG file
//   kt_xdrive close WINDOW       WM_DELETE_WINDOW to the window with the decimal id

#include "hostwindow.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        std::string why;
        if (KtPlatform::HostWindow::requestClose(WindowRef(std::stoll(argv[2])), &why))
            return 0;
        std::fprintf(stderr, "kt_xdrive: %s\n", why.c_str());
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "grab") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication application(argc, argv);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        if (!screen.isNull() && screen.save(QString::fromLocal8Bit(argv[2])))
            return 0;
        std::fprintf(stderr, "kt_xdrive: the screen could not be saved to %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "usage: %s grab FILE.png | close WINDOW\n", argv[0]);
    return 2;
}
