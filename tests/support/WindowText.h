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

namespace vxtest {

// Tesseract's OpenMP threads crawl when other tests load the machine.
inline QProcessEnvironment windowTextOcrEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    return environment;
}

// The window's text once it holds all the words; the last reading when it
// never did within TimeoutMs. The picture, saved as ShotFile, is enlarged:
// the caption's font is small for the OCR.
inline QString waitForWindowText(const QWidget& Window, const QStringList& Words,
                                 const QString& ShotFile, int TimeoutMs = 30000) {
    QString text;
    QDeadlineTimer deadline(TimeoutMs);
    do {
        const QRect frame = Window.frameGeometry();
        const QImage pixels =
            Window.screen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .toImage();
        if (!pixels.scaled(pixels.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .save(ShotFile))
            return QStringLiteral("<the screenshot could not be saved>");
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

} // namespace vxtest
