// The playlist page at the window's default size of 420 × 840, with sections, albums, a current
// track and the player bar, compared with the reference PNG in tests/interface/references
// (scripts/render-references draws it anew). Every rendering is also written to
// <build>/test-scratch/interface-renders/.
#include "interface/page/PlaylistScreen.h"
#include "interface/row/TrackRow.h"
#include "interface/theme/Lamp.h"
#include "interface/rowbar/Stage.h"

#include <QDir>
#include <QImage>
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

const std::string page = R"(title: Walks through the old town
headline: Seven conversations about the streets we cross every day, recorded over one summer
note:
  label: Before you start
  text: Listen in order; each walk picks up where the last one ended.
style:
  highlighter: yellow
sections:
  - title: The harbour
    label: Part one
    color: teal
    note: Recorded at dawn, before the ferries.
    tracks:
      - file: intro.wav
        title: A word before we go
        seconds: 95
      - title: Along the quay
        label: Walk one
        about: With the harbour master
        tracks:
          - file: quay1.wav
            title: The fish market
            seconds: 1260
          - file: quay2.wav
            title: Ropes, nets and the old customs house
            about: A detour through the warehouses
            seconds: 1500
          - file: quay3.wav
            title: Back to the lighthouse
            seconds: 900
  - title: The hill
    label: Part two
    color: coral
    tracks:
      - file: hill1.wav
        title: Up the steps
        seconds: 1800
      - file: hill2.wav
        title: The bell tower
        seconds: 1400
)";

TEST(PageRenderTest, PageWithSectionsAlbumsACurrentTrackAndTheBar)
{
    Stage stage;
    stage.open(page, {"intro.wav", "quay1.wav", "quay2.wav", "quay3.wav", "hill1.wav"});
    Player& player = stage.player();
    player.setHeard(stage.track(0), true);
    player.choose(stage.track(2));
    stage.engine->report(600);

    PlaylistScreen screen(*stage.session->playlist(), *stage.session);
    screen.resize(420, 840);
    screen.show();
    QApplication::processEvents();
    TrackRow* current = screen.row(stage.track(2).id);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(waitUntil([&] { return current->sweepProgress() >= 1; }));
    QApplication::processEvents();

    QImage image(int(420 * scale), int(840 * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Lamp::page());
    QPainter painter(&image);
    screen.render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    painter.end();
    EXPECT_TRUE(matchesReference(image, QStringLiteral("playlist-page")));
}

}
