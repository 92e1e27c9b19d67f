// Renders the application's icon into PNG files, one per size, for the desktop's hicolor theme:
//     dorvale-render-icon <folder> <size>...
// writes <folder>/<size>x<size>/apps/dorvale-player.png. Run by the build; needs no display.
#include "interface/marks/AppIcon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <charconv>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: dorvale-render-icon <folder> <size>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        int size = 0;
        const char* end = argv[i] + std::strlen(argv[i]);
        auto [rest, error] = std::from_chars(argv[i], end, size);
        if (error != std::errc() || rest != end || size < 1 || size > 4096) {
            std::fprintf(stderr, "dorvale-render-icon: not a size: %s\n", argv[i]);
            return 2;
        }
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = apps + QStringLiteral("/dorvale-player.png");
        if (!QDir().mkpath(apps) || !AppIcon::image(size).save(file, "PNG")) {
            std::fprintf(stderr, "dorvale-render-icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
