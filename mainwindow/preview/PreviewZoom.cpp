/*
 * Works out zooms, scroll positions and embedded-document layouts from sizes and a current state
 * passed in, without widgets or stored state. FitZoom() and RubberBandZoom() serve the image
 * viewer, while ApplyZoomCommand() turns a command into the next ZoomState and asks
 * OleAutoScaled() for the automatic case.
 */
#include "mainwindow/preview/PreviewZoom.h"

#include <algorithm>
#include <cmath>

namespace PreviewZoom {

float FitZoom(ImageFit Fit, QSize Content, QSize ViewerSize, float Current) {
    // The tighter side decides: 1000 x 500 in a viewer of 500 x 400 gives 0.5 and 0.8, so 50
    // percent. Content sides count as at least 1, which avoids a division by zero.
    const float toFit =
        std::min(float(ViewerSize.width()) / float(std::max(1, Content.width())),
                 float(ViewerSize.height()) / float(std::max(1, Content.height()))) *
        100.0f;
    float zoom = Current;
    switch (Fit) {
    case ImageFit::FitPage:
        zoom = std::min(100.0f, toFit);
        break;
    case ImageFit::Original:
        zoom = 100.0f;
        break;
    case ImageFit::FullPage:
        zoom = toFit;
        break;
    case ImageFit::Percent:
        break;
    }
    // A viewer with a side of 0 makes toFit 0, and a zoom of 0 would leave nothing to show.
    return zoom > 0.0f ? zoom : 100.0f;
}

std::optional<RubberBandResult> RubberBandZoom(float Zoom, QSize ViewerSize,
                                               const QRect& Selection) {
    // QRect's right and bottom are inclusive, so its width is R - L + 1.
    const int SelectedWidth = Selection.right() - Selection.left() + 1;
    const int SelectedHeight = Selection.bottom() - Selection.top() + 1;
    if (!(Zoom > 0.0f) || SelectedWidth <= 0 || SelectedHeight <= 0 || ViewerSize.width() <= 0 ||
        ViewerSize.height() <= 0)
        return std::nullopt;
    const float ByWidth = float(ViewerSize.width()) / float(SelectedWidth) * Zoom;
    const float ByHeight = float(ViewerSize.height()) / float(SelectedHeight) * Zoom;
    // At 100 percent, selecting 200 x 100 in a viewer of 800 x 600 gives 400 by width and 600 by
    // height, so the new zoom is 400.
    const float NewZoom = std::min({MaxZoom, ByWidth, ByHeight});
    // The selection is measured at the old zoom, so its corner moves by new over old: from 100 to
    // 400 percent, a left edge at 50 scrolls to 200.
    const float Factor = NewZoom / Zoom;
    return RubberBandResult{NewZoom, int(std::trunc(Factor * float(Selection.left()))),
                            int(std::trunc(Factor * float(Selection.top())))};
}

bool OleAutoScaled(QSize NaturalSize, QSize ViewerSize) {
    return ViewerSize.width() < NaturalSize.width() || ViewerSize.height() < NaturalSize.height();
}

OleLayout OleScaling(bool Scaled, QSize NaturalSize, QSize ViewerSize) {
    if (Scaled)
        return {OleSizeMode::Scale, true, false, 0, 0};
    const bool Smaller =
        NaturalSize.width() < ViewerSize.width() && NaturalSize.height() < ViewerSize.height();
    return {Smaller ? OleSizeMode::Clip : OleSizeMode::AutoSize, Smaller, true, NaturalSize.width(),
            NaturalSize.height()};
}

ZoomState ApplyZoomCommand(ZoomMode Command, const ZoomState& Current, bool OleVisible,
                           QSize NaturalSize, QSize ViewerSize) {
    ZoomState Result = Current;
    Result.Mode = Command;
    // Cleared up front, so a command other than Mouse ends the mouse selection.
    Result.RubberBand = false;
    switch (Command) {
    case ZoomMode::Auto:
        Result.OleScaled = OleVisible && OleAutoScaled(NaturalSize, ViewerSize);
        Result.Fit = ImageFit::FitPage;
        break;
    case ZoomMode::Full:
        Result.OleScaled = false;
        Result.Fit = ImageFit::Original;
        break;
    case ZoomMode::Scaled:
        Result.OleScaled = true;
        Result.Fit = ImageFit::FullPage;
        break;
    case ZoomMode::Mouse:
        Result.OleScaled = true;
        Result.RubberBand = true;
        break;
    }
    return Result;
}

} // namespace PreviewZoom
