// The welcome and trouble screens under the masthead, drawn at the window's default size of
// 420 × 840 and compared with the reference PNGs in tests/interface/references
// (scripts/render-references draws them anew). Every rendering is also written to
// <build>/test-scratch/interface-renders/.
#include "interface/rowbar/Stage.h"
#include "interface/screen/Masthead.h"
#include "interface/screen/PlayerScreen.h"
#include "interface/screen/TroubleScreen.h"
#include "interface/theme/Lamp.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

using PlayerTestSupport::waitUntil;

namespace {

constexpr qreal scale = 2;
const QSize windowSize(420, 840);

QString folder(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return QString::fromLocal8Bit(value && *value ? value : fallback);
}

// Same size as the reference, at most 1% of the pixels off by more than 40 in a channel, and a
// mean difference under 2.5 per channel.
::testing::AssertionResult matchesReference(const QImage& rendered, const QString& name)
{
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    const QString reference = folder("DORVALE_SOURCE_DIR", DORVALE_SOURCE_DIR_FALLBACK) +
                              QStringLiteral("/tests/interface/references/") + name + QStringLiteral(".png");
    const QString renders = folder("DORVALE_BINARY_DIR", DORVALE_BINARY_DIR_FALLBACK) +
                            QStringLiteral("/test-scratch/interface-renders");
    QDir().mkpath(renders);
    image.save(renders + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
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
            off += worst > 40;
        }
    }
    const double pixels = double(image.width()) * image.height();
    if (off / pixels > 0.01 || total / (pixels * 4) > 2.5)
        return ::testing::AssertionFailure() << name.toStdString() << ": " << off / pixels * 100
                                             << "% of pixels differ, mean " << total / (pixels * 4);
    return ::testing::AssertionSuccess();
}

QImage draw(QWidget& widget, QSize size = windowSize)
{
    widget.resize(size);
    widget.show();
    waitUntil([] { return false; }, 0.2); // let the layouts settle
    QImage image(int(size.width() * scale), int(size.height() * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Lamp::page());
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

TEST(ScreenRender, WelcomeScreen)
{
    Stage stage;
    PlayerScreen screen(*stage.session);
    ASSERT_EQ(screen.shown(), PlayerScreen::Shown::Welcome);
    EXPECT_TRUE(matchesReference(draw(screen), QStringLiteral("welcome-screen")));
}

TEST(ScreenRender, TroubleScreen)
{
    // The screen as the window shows it, for a fixed path (a test's own folder has a random name).
    Stage stage;
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, Lamp::page());
    window.setPalette(colours);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Masthead(*stage.session));
    const PlaylistReader::Failure failure{"This track has no file. Give it one: file: path/to/track.m4a", 7};
    column->addWidget(new TroubleScreen(failure, std::string("/home/ann/Playlists/Evening walks.yaml"), *stage.session), 1);
    EXPECT_TRUE(matchesReference(draw(window), QStringLiteral("trouble-screen")));
}

TEST(ScreenRender, MastheadWithATitleTooLongForIt)
{
    Stage stage;
    stage.open("title: The long walk home through the rain, and other stories told at night\ntracks:\n  - a.m4a\n", {});
    Masthead masthead(*stage.session);
    stage.session->setTitleScrolledAway(true);
    ASSERT_TRUE(waitUntil([&] { return masthead.titleOpacity() == 1; }, 5));
    EXPECT_TRUE(matchesReference(draw(masthead, QSize(420, Masthead::stripHeight)), QStringLiteral("masthead-title")));
}

}
