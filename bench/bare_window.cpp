#include <QApplication>
#include <QLabel>
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("tarnix-desktop"));
    // The client's first window size: the window's own buffers grow with its pixels.
    label.resize(1280, 800);
    label.show();
    return QApplication::exec();
}
