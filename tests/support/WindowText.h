#pragma once

// The text of a window as a user sees it on the test's X server: its frame
// (the window manager draws the caption) grabbed from the screen and read by
// tesseract. For the widget tests that run under XvfbServer and
// OpenboxSession.

#include "tests/support/TestProcess.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace vxtest {

// Tesseract's OpenMP threads crawl when other tests load the machine.
inline QProcessEnvironment windowTextOcrEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    return environment;
}

// The text tesseract reads in the pictures Grab makes, once it holds all the
// words; the last reading when it never did within TimeoutMs. Each picture is
// saved as ShotFile first.
inline QString waitForOcrText(const std::function<QImage()>& Grab, const QStringList& Words,
                              const QString& ShotFile, int TimeoutMs = 30000) {
    QString text;
    QDeadlineTimer deadline(TimeoutMs);
    do {
        if (!Grab().save(ShotFile))
            return QStringLiteral("<the screenshot could not be saved>");
        // Sparse text: a window is scattered words, not a page of lines.
        text = runTool(
            QStringLiteral("tesseract"),
            {ShotFile, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("11")},
            windowTextOcrEnvironment());
        if (std::all_of(Words.begin(), Words.end(),
                        [&text](const QString& word) { return text.contains(word); }))
            return text;
        QTest::qWait(500);
    } while (!deadline.hasExpired());
    return text;
}

// The window with its frame (the window manager draws the caption), enlarged:
// the caption's font is small for the OCR.
inline QString waitForWindowText(const QWidget& Window, const QStringList& Words,
                                 const QString& ShotFile, int TimeoutMs = 30000) {
    const auto grab = [&Window] {
        const QRect frame = Window.frameGeometry();
        const QImage pixels =
            Window.screen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .toImage();
        return pixels.scaled(pixels.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    return waitForOcrText(grab, Words, ShotFile, TimeoutMs);
}

} // namespace vxtest
