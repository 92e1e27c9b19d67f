// The welcome and trouble screens under the masthead, drawn at the window's default size of
// 420 × 840 and compared with the reference PNGs in tests/interface/references
// (scripts/render-references draws them anew). Every rendering is also written to
// <build>/test-scratch/interface-renders/.
#include "interface/ReferenceImage.h"
#include "interface/rowbar/Stage.h"
#include "interface/screen/IndexCard.h"
#include "interface/screen/Masthead.h"
#include "interface/screen/PlayerScreen.h"
#include "interface/screen/TroubleScreen.h"
#include "interface/theme/Lamp.h"
#include "support/Waiting.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>


namespace {

const QSize windowSize(420, 840);

QImage draw(QWidget& widget, QSize size = windowSize)
{
    widget.resize(size);
    widget.show();
    letPass(0.2); // let the layouts settle
    QImage image = ReferenceImage::canvas(size.width(), size.height());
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
    EXPECT_TRUE(ReferenceImage::matches(draw(screen), QStringLiteral("welcome-screen")));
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
    EXPECT_TRUE(ReferenceImage::matches(draw(window), QStringLiteral("trouble-screen")));
}

TEST(ScreenRender, MastheadWithATitleTooLongForIt)
{
    Stage stage;
    stage.open("title: The long walk home through the rain, and other stories told at night\ntracks:\n  - a.m4a\n", {});
    Masthead masthead(*stage.session);
    stage.session->setTitleScrolledAway(true);
    ASSERT_TRUE(waitUntil([&] { return masthead.titleOpacity() == 1; }, 5));
    EXPECT_TRUE(ReferenceImage::matches(draw(masthead, QSize(420, Masthead::stripHeight)), QStringLiteral("masthead-title")));
}

// The card is turned by -1.4 degrees, its words with it: a line of underscores must run as one
// smoothly slanted stroke. Glyphs set on the pixel grid climb in whole-pixel steps instead, about
// every 41 pixels across, so the stroke jumps by a pixel between two neighbouring columns.
TEST(ScreenRender, theIndexCardsTurnedWordsRunStraight)
{
    IndexCard card(QString(36, QLatin1Char('_')));
    card.resize(card.sizeHint());
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // Where the stroke lies in each column across the middle of the text: the centre of its ink,
    // each pixel weighed by how much darker than the paper it is. The band of rows lies within
    // the paper (below the tape, above the bottom edge) at every one of these columns.
    const int mat = Lamp::mat().red();
    const int ink = Lamp::onHighlight().red();
    const QMargins bleed = IndexCard::bleed();
    const int left = bleed.left() + 20 + 12;
    const int right = bleed.left() + int(card.cardSize().width()) - 20 - 12;
    const int top = bleed.top() + 20;
    const int bottom = bleed.top() + int(card.cardSize().height()) - 8;
    std::vector<double> ys;
    for (int x = left; x < right; ++x) {
        double weight = 0, moment = 0;
        for (int y = top; y < bottom; ++y) {
            const double dark = std::clamp(double(mat - qRed(image.pixel(x, y))) / (mat - ink), 0.0, 1.0);
            weight += dark;
            moment += dark * y;
        }
        ASSERT_GT(weight, 0.2) << "no stroke in column " << x;
        ys.push_back(moment / weight);
    }
    ASSERT_GT(ys.size(), 200u);
    // The slope of the straight line that fits best.
    const double n = double(ys.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        sx += double(i);
        sy += ys[i];
        sxx += double(i) * double(i);
        sxy += double(i) * ys[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    EXPECT_NEAR(std::atan(slope) * 180 / M_PI, IndexCard::turn, 0.1);
    double step = 0;
    for (std::size_t i = 1; i < ys.size(); ++i)
        step = std::max(step, std::abs(ys[i] - ys[i - 1] - slope));
    EXPECT_LT(step, 0.2) << "the stroke steps by " << step << " pixels between two columns";
}

}
