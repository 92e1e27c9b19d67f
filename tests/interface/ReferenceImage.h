#pragma once

// Renderings compared with the reference PNGs in tests/interface/references, allowing for the
// small differences of another rasteriser or font renderer. Every rendering is also written to
// <build>/test-scratch/interface-renders/ for review; scripts/render-references writes them over
// the references instead (DORVALE_RENDER_REFERENCES=1).
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace ReferenceImage {

// Drawn at twice the size, as on a high-density screen.
constexpr qreal scale = 2;

// An image of `width` × `height` points at `scale`, filled with the page colour.
QImage canvas(int width, int height);

// Same size as the reference of the same name, at most 1% of the pixels off by more than 40 in
// a channel, and a mean difference under 2.5 per channel.
::testing::AssertionResult matches(const QImage& rendered, const QString& name);

}
