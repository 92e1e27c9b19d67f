#include "interface/theme/Type.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Fonts are given in points; a point is 1/72 inch and Qt turns it into pixels with the logical
// DPI of the device (the screen's, which images inherit). Asking for size × 72 / DPI points gives
// exactly `size` pixels, fractions included, which QFont::setPixelSize (whole pixels) cannot.
qreal logicalDpi()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInchY();
    return 96.0;
}

struct LineBox {
    qreal ascent;
    qreal descent;
};

// Ascent and descent in ems of the typefaces the design was drawn with; zero means the installed
// font's own metrics serve.
LineBox designLineBox(Face face)
{
    switch (face) {
    case Face::Baskerville:
    case Face::BaskervilleItalic:
        return {0.89, 0.25};
    case Face::CharterRoman:
    case Face::CharterBold:
        return {0.96, 0.24};
    case Face::ZapfDingbats:
    case Face::SystemMono:
        break;
    }
    return {0, 0};
}

}

namespace Type {

QString family(Face face)
{
    switch (face) {
    case Face::Baskerville:
    case Face::BaskervilleItalic:
        return QStringLiteral("Baskervald ADF Std");
    case Face::CharterRoman:
    case Face::CharterBold:
        return QStringLiteral("Charis SIL");
    case Face::ZapfDingbats:
        return QStringLiteral("D050000L");
    case Face::SystemMono:
        return QStringLiteral("DejaVu Sans Mono");
    }
    return {};
}

QString style(Face face)
{
    switch (face) {
    case Face::BaskervilleItalic:
        return QStringLiteral("Italic");
    case Face::CharterBold:
        return QStringLiteral("Bold");
    case Face::SystemMono:
        return QStringLiteral("Book");
    default:
        return QStringLiteral("Regular");
    }
}

QFont font(Face face, qreal size)
{
    QFont result;
    result.setFamilies({family(face)});
    result.setItalic(face == Face::BaskervilleItalic);
    result.setWeight(face == Face::CharterBold ? QFont::Bold : QFont::Normal);
    switch (face) {
    case Face::ZapfDingbats:
        result.setStyleHint(QFont::AnyStyle);
        break;
    case Face::SystemMono:
        result.setStyleHint(QFont::TypeWriter);
        break;
    default:
        result.setStyleHint(QFont::Serif);
        break;
    }
    result.setPointSizeF(size * 72.0 / logicalDpi());
    result.setKerning(true);
    // Unhinted outlines keep the fractional advances the layout was measured with, as on paper.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

bool isInstalled(Face face)
{
    const QString wanted = family(face);
    for (const QString& installed : QFontDatabase::families()) {
        // The database may add the foundry in brackets when two foundries share a family name.
        if (installed != wanted && !installed.startsWith(wanted + QStringLiteral(" [")))
            continue;
        if (QFontDatabase::styles(installed).contains(style(face)))
            return true;
    }
    return false;
}

qreal ascent(Face face, qreal size)
{
    LineBox box = designLineBox(face);
    if (box.ascent > 0)
        return box.ascent * size;
    return QFontMetricsF(font(face, size)).ascent();
}

qreal descent(Face face, qreal size)
{
    LineBox box = designLineBox(face);
    if (box.ascent > 0)
        return box.descent * size;
    return QFontMetricsF(font(face, size)).descent();
}

}
