// Writes a small white JPEG to every path given: the "blanc.jpg" that stands for a company picture
// that was not supplied, so that a letterhead area prints blank rather than keeping a stale picture.
#include <QImage>
#include <cstdio>

int main(int argc, char** argv)
{
    QImage white(16, 16, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (int i = 1; i < argc; ++i) {
        if (!white.save(QString::fromLocal8Bit(argv[i]), "JPG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
