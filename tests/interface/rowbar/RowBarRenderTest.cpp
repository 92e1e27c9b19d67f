// Track rows in their main states and the player bar with and without its speed list, drawn and
// compared with the reference PNGs in tests/interface/references (scripts/render-references
// draws them anew). Every rendering is also written to <build>/test-scratch/interface-renders/.
#include "interface/bar/PlayerBar.h"
#include "interface/row/TrackRow.h"
#include "interface/theme/Lamp.h"
#include "interface/rowbar/Stage.h"

#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

using PlayerTestSupport::waitUntil;

namespace {

constexpr qreal scale = 2;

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

QImage canvas(int width, int height)
{
    QImage image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Lamp::page());
    return image;
}

const std::string rows = R"(title: Rows
style:
  highlighter: yellow
albums:
  - title: An album
    color: teal
    tracks:
      - file: one.wav
        title: Untouched
        seconds: 200
      - file: two.wav
        title: The current track, long enough to take two lines
        about: Recorded in one take
        seconds: 240
      - file: three.wav
        title: Heard already
        seconds: 95
      - file: four.wav
        title: Begun and left
        seconds: 300
      - file: five.wav
        title: Still on its way
        seconds: 60
      - file: six.wav
        title: Under the pointer
        seconds: 61
)";

TEST(RowBarRenderTest, TrackRowsInTheirMainStates)
{
    Stage stage;
    stage.open(rows, {"one.wav", "two.wav", "three.wav", "four.wav", "six.wav"});
    Player& player = stage.player();
    player.setHeard(stage.track(2), true);
    player.choose(stage.track(3));
    stage.engine->report(100);
    player.pause();
    player.choose(stage.track(1));
    stage.engine->report(60);

    std::vector<std::unique_ptr<TrackRow>> made;
    for (std::size_t i = 0; i < 6; ++i) {
        made.push_back(std::make_unique<TrackRow>(stage.track(i), (long long)(i + 1), Tint(0xE8D26B), *stage.session));
        made.back()->resize(360, made.back()->heightForWidth(360));
    }
    Pointer::enter(made[5].get());
    ASSERT_TRUE(waitUntil([&] { return made[1]->sweepProgress() >= 1; }));
    QThread::msleep(250); // the underline's 0.18 s
    QApplication::processEvents();

    int height = 0;
    for (const auto& row : made)
        height += row->height();
    QImage image = canvas(360 + 2 * 22, height + 2 * 16);
    QPainter painter(&image);
    int y = 16;
    for (const auto& row : made) {
        row->render(&painter, QPoint(22, y), QRegion(), QWidget::DrawChildren);
        y += row->height();
    }
    painter.end();
    EXPECT_TRUE(matchesReference(image, QStringLiteral("track-rows")));
}

const std::string barList = R"(title: Bar
style:
  highlighter: pink
sections:
  - title: Side A
    tracks:
      - file: one.wav
        title: A walk through the old town
        color: coral
        seconds: 200
)";

QImage renderBar(PlayerBar& bar)
{
    const int width = 380;
    bar.resize(width, bar.layout()->totalHeightForWidth(width));
    QApplication::processEvents();
    bar.resize(width, bar.layout()->totalHeightForWidth(width));
    QImage image = canvas(width, bar.height() + 10);
    QPainter painter(&image);
    bar.render(&painter, QPoint(0, 10), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

TEST(RowBarRenderTest, PlayerBarWithAndWithoutSpeeds)
{
    Stage stage;
    stage.open(barList, {"one.wav"});
    stage.player().choose(stage.track(0));
    stage.engine->report(75);
    PlayerBar bar(*stage.session->playlist(), *stage.session);
    bar.show();
    EXPECT_TRUE(matchesReference(renderBar(bar), QStringLiteral("player-bar")));

    stage.session->setSpeedsOpen(true);
    stage.player().setSpeed(1.25f);
    EXPECT_TRUE(matchesReference(renderBar(bar), QStringLiteral("player-bar-speeds")));
}

}
