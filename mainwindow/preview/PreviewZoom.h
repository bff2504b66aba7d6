#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// The preview's zoom rules as pure functions: the rubber-band zoom of the
// image viewer, the scaling and scroll bars of an embedded document shown at
// its natural size, and what the four zoom commands set.
namespace PreviewZoom {

// The highest zoom a rubber band reaches, in percent.
inline constexpr float MaxZoom = 500.0f;

// The zoom modes, numbered as stored and read by the hosts.
enum class ZoomMode { Auto = 1, Full = 2, Scaled = 3, Mouse = 4 };

// How the image viewer fits its picture.
enum class ImageFit {
    FitPage,  // shrunk to the viewer when larger, else its own size
    Original, // 1:1
    FullPage, // scaled to fill the viewer, larger or smaller
    Percent,  // a zoom of its own (the rubber band's)
};

// The zoom in percent that a fit gives Content (a picture, the largest page)
// in a viewer of ViewerSize: fit page shrinks only, full page scales either
// way, original is 100; Percent keeps Current. An empty content or viewer
// gives 100.
float FitZoom(ImageFit Fit, QSize Content, QSize ViewerSize, float Current);

struct RubberBandResult {
    float Zoom;  // percent
    int ScrollX; // scroll position at the new zoom
    int ScrollY;
};

// The zoom after selecting Selection (left, top, right, bottom inclusive, in
// the picture's coordinates at zoom Zoom, as the viewer shows it) in a viewer
// of ViewerSize: the smallest of MaxZoom, W / (R - L + 1) * Z and
// H / (B - T + 1) * Z, scrolled to the selection's top left corner. None for
// an empty selection, an empty viewer or a zoom that is not positive.
std::optional<RubberBandResult> RubberBandZoom(float Zoom, QSize ViewerSize,
                                               const QRect& Selection);

// Automatic zoom of an embedded document: scaled exactly when the viewer is
// narrower or lower than the document's natural size.
bool OleAutoScaled(QSize NaturalSize, QSize ViewerSize);

enum class OleSizeMode { Scale, Clip, AutoSize };

struct OleLayout {
    OleSizeMode SizeMode;
    bool AlignClient;       // the document fills the viewer's client area
    bool ScrollBarsVisible; // both or neither
    int HorizontalRange;    // 0 while the scroll bars are hidden
    int VerticalRange;
};

// Scaled: the document fills the viewer, scaled, without scroll bars. Not
// scaled: clipped at its own size in the client area when it is smaller than
// the viewer both ways, else at its natural size unaligned; the scroll bars
// then cover the natural size.
OleLayout OleScaling(bool Scaled, QSize NaturalSize, QSize ViewerSize);

// What the frame's state is around a zoom command.
struct ZoomState {
    ZoomMode Mode = ZoomMode::Auto;
    bool OleScaled = false;
    ImageFit Fit = ImageFit::FitPage;
    bool RubberBand = false; // mouse selection on, with the cross cursor
};

// The state after a zoom command. OleVisible, NaturalSize and ViewerSize
// decide the automatic command's scaling; the mouse command leaves the
// picture's fit as it is.
ZoomState ApplyZoomCommand(ZoomMode Command, const ZoomState& Current, bool OleVisible,
                           QSize NaturalSize, QSize ViewerSize);

} // namespace PreviewZoom
