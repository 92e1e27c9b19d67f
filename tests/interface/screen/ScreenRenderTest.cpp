// The welcome and trouble screens under the masthead, drawn at the window's default size of
// 420 × 840 and compared with the reference PNGs in tests/interface/references
// (scripts/render-references draws them anew). Every rendering is also written to
// <build>/test-scratch/interface-renders/.
#include "interface/ReferenceImage.h"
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

const QSize windowSize(420, 840);

QImage draw(QWidget& widget, QSize size = windowSize)
{
    widget.resize(size);
    widget.show();
    waitUntil([] { return false; }, 0.2); // let the layouts settle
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

}
