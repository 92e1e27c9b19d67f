/*
 * Writes each rendering into the build folder, then either makes it the new reference or compares
 * it with the reference PNG in the source folder. Both folders come from an environment variable
 * when it is set, and otherwise from a fallback compiled into the tests. canvas makes the images
 * that the tests draw on, so a reference and a fresh rendering share the same pixel size and
 * density.
 */
#include "interface/ReferenceImage.h"

#include "interface/theme/Lamp.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>

namespace {

// An unset variable and one set to the empty string both give `fallback`, so running with
// DORVALE_SOURCE_DIR= still finds the compiled-in folder.
QString folder(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return QString::fromLocal8Bit(value && *value ? value : fallback);
}

}

namespace ReferenceImage {

QImage canvas(int width, int height)
{
    // The pixel size is points times scale, so 330 × 150 points give a 660 × 300 image. The device
    // pixel ratio makes a QPainter on it take coordinates in points.
    QImage image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Lamp::page());
    return image;
}

::testing::AssertionResult matches(const QImage& rendered, const QString& name)
{
    // Converting both sides to the same unpremultiplied format makes every pixel a QRgb whose four
    // channels compare directly, whatever format the painter left behind.
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    const QString reference = folder("DORVALE_SOURCE_DIR", DORVALE_SOURCE_DIR_FALLBACK) +
                              QStringLiteral("/tests/interface/references/") + name + QStringLiteral(".png");
    const QString renders = folder("DORVALE_BINARY_DIR", DORVALE_BINARY_DIR_FALLBACK) +
                            QStringLiteral("/test-scratch/interface-renders");
    // The rendering is saved before any comparison, so a failing test still leaves its picture to
    // look at.
    QDir().mkpath(renders);
    const QString rendering = renders + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(rendering, "PNG");
    // With the variable at 1 the reference is overwritten and no comparison happens; the test
    // fails only when the write fails.
    if (qEnvironmentVariableIntValue("DORVALE_RENDER_REFERENCES") == 1)
        return image.save(reference, "PNG") ? ::testing::AssertionSuccess()
                                            : ::testing::AssertionFailure() << "cannot write " << reference.toStdString();

    QImage expected(reference);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no reference " << reference.toStdString()
                                             << " (scripts/render-references makes it)";
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    if (expected.size() != image.size())
        return ::testing::AssertionFailure() << name.toStdString() << ": size differs from the reference";
    // `off` counts the pixels whose worst channel differs by more than 40, and `total` sums the
    // absolute differences of all four channels.
    qint64 off = 0;
    double total = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int worst = 0;
            for (int d : {qRed(a[x]) - qRed(b[x]), qGreen(a[x]) - qGreen(b[x]), qBlue(a[x]) - qBlue(b[x]),
                          qAlpha(a[x]) - qAlpha(b[x])}) {
                worst = std::max(worst, std::abs(d));
                total += std::abs(d);
            }
            // A pixel that is 50 off in red and exact elsewhere counts in `off` and adds 50 to
            // `total`.
            off += worst > 40;
        }
    }
    const double pixels = double(image.width()) * image.height();
    // For 660 × 300 = 198000 pixels, the test fails above 1980 pixels off, or above a total of
    // 198000 × 4 × 2.5 = 1980000.
    if (off / pixels > 0.01 || total / (pixels * 4) > 2.5)
        return ::testing::AssertionFailure() << name.toStdString() << ": " << off / pixels * 100
                                             << "% of pixels differ, mean " << total / (pixels * 4)
                                             << "; compare " << rendering.toStdString();
    return ::testing::AssertionSuccess();
}

}
