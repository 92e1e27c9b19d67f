#pragma once

#include <QIcon>
#include <QImage>

// The application's icon, drawn from IconArt: the art on a tile of the page's dark paper, as the
// desktop shows app icons. Used for the window icon and for the installed hicolor PNGs.
namespace AppIcon {

// The icon at `pixels` × `pixels`, transparent around the tile.
QImage image(int pixels);
// An icon that draws itself afresh at whatever size is asked of it.
QIcon icon();

}
