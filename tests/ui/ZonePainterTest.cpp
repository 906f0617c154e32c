// The zones' numbers drawn once into images and then copied look like the numbers drawn into the
// zones directly: same place, rim not cut off, at every size and pixel ratio.
#include "ui/overlay/ZonePainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Paints the same three zones onto three equal transparent canvases: with numbers as paths, with
// numbers rendered to images beforehand, and with no numbers. The first two may differ by at most
// 2 in a channel. The first and third must differ by more than 100 somewhere, so two canvases that
// both lack numbers can't pass as equal. Zones, canvas and painted region all derive from one zone
// size and therefore cover each other exactly.
struct Case {
    const char* name;
    QSize zoneSize; // the numbers' size follows the zones'
    bool outline;
    qreal ratio;
};

std::vector<ZonePainter::Zone> columns(QSize zoneSize) {
    std::vector<ZonePainter::Zone> zones;
    // Zones sit edge to edge, at x = 0, 640 and 1280 for a width of 640; only the middle one has
    // the last flag set, so one picture covers both states.
    for (int i = 0; i < 3; ++i)
        zones.push_back({QRect(QPoint(i * zoneSize.width(), 0), zoneSize), i + 1, i == 1});
    return zones;
}

QImage canvas(const Case& c) {
    const QSize size(3 * c.zoneSize.width(), c.zoneSize.height());
    // Allocated in device pixels: 320x540 zones at ratio 1.5 give 960x540 logical, 1440x810 real.
    // Setting the ratio below lets the painter keep using logical coordinates.
    QImage image(size * c.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    // A new QImage's pixels are uninitialised, and leftovers would count as differences.
    image.fill(Qt::transparent);
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reading pixels as QRgb relies on the 32-bit format chosen in canvas(); the channels
        // compared are premultiplied. The loops follow a's size, so b must not be smaller.
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = lineA[x], pb = lineB[x];
            largest =
                std::max({largest, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                          std::abs(qBlue(pa) - qBlue(pb)), std::abs(qAlpha(pa) - qAlpha(pb))});
        }
    }
    return largest;
}

class ZonePainterNumbers : public testing::TestWithParam<Case> {};

TEST_P(ZonePainterNumbers, DrawnOnceLookAsDrawnInPlace) {
    const Case& c = GetParam();
    const std::vector<ZonePainter::Zone> zones = columns(c.zoneSize);
    std::vector<QPainterPath> paths;
    std::vector<ZonePainter::NumberImage> images;
    for (const ZonePainter::Zone& zone : zones) {
        paths.push_back(ZonePainter::numberPath(zone));
        images.push_back(ZonePainter::numberImage(paths.back(), c.ratio));
    }
    const QRegion all(0, 0, 3 * c.zoneSize.width(), c.zoneSize.height());

    QImage direct = canvas(c);
    QImage copied = canvas(c);
    QImage withoutNumbers = canvas(c);
    {
        // The scope ends the painter before its image is read.
        QPainter painter(&direct);
        ZonePainter::paint(painter, zones, paths, all, c.outline);
    }
    {
        QPainter painter(&copied);
        ZonePainter::paint(painter, zones, images, all, c.outline);
    }
    {
        QPainter painter(&withoutNumbers);
        ZonePainter::paint(painter, zones, std::vector<QPainterPath>{}, all, c.outline);
    }
    ASSERT_GT(largestDifference(direct, withoutNumbers), 100) << "the numbers are drawn";
    // Blending the figure into its image first, then the image into the zone, rounds once more.
    EXPECT_LE(largestDifference(direct, copied), 2);
}

INSTANTIATE_TEST_SUITE_P(SizesAndRatios, ZonePainterNumbers,
                         testing::Values(Case{"ThreeColumnsWithACompositor", {640, 1080}, false, 1},
                                         Case{"ThreeColumnsAsOutlines", {640, 1080}, true, 1},
                                         Case{"SmallZonesSmallestFigures", {40, 30}, false, 1},
                                         Case{"LargestFigures", {900, 900}, false, 1},
                                         Case{"DoubleRatio", {320, 540}, false, 2},
                                         Case{"FractionalRatio", {320, 540}, true, 1.5}),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Becomes part of the test's name, so each must be unique and use
                             // only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
