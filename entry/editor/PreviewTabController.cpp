/*
 * Embeds a preview frame in a tab page and feeds it one file at a time. FileToShow picks the path
 * without using any object state; Show then finds the preview kind by application name and passes
 * path, kind and the V7 setting to the frame.
 */
#include "entry/editor/PreviewTabController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxDB.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/previewwindow/FrameVxPreview.h"
#include "platform/core/NativePath.h"

#include <QFileInfo>
#include <QVBoxLayout>

PreviewTabController::PreviewTabController(QWidget& Page, TDModul& DataModule)
    : QObject(&Page)
    , m_dm(DataModule)
    , m_frame(new TFrameVxPreview(&Page)) {
    setObjectName(QStringLiteral("PreviewTab"));
    m_frame->setObjectName(QStringLiteral("FrameVxPreview"));
    auto* layout = new QVBoxLayout(&Page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
}

QString PreviewTabController::FileToShow(const QString& FileName, const QString& ImportFileName,
                                         bool FromFileNameChange) {
    const QString file = toNativePath(FileName);
    // isFile() also turns down a directory. Once an import file is named, its path is returned
    // even if it is not on disk either.
    if (FromFileNameChange || ImportFileName.isEmpty() || QFileInfo(file).isFile())
        return file;
    return toNativePath(ImportFileName);
}

void PreviewTabController::Show(const QString& File, const QString& ApplName,
                                bool RegisterFormats) {
    if (RegisterFormats)
        m_frame->RegisterPreviewGraphicFormats();
    TApplDatabase* types = m_dm.ApplDatabase();
    // The kind is read only after the type was located; without a type database or a match it
    // stays dptNotSet.
    const TDocPreviewType kind =
        types && types->LocateApplName(ApplName) ? types->GetDocPreviewType() : dptNotSet;
    const auto config = ConfigurationInForce();
    m_frame->ShowPreviewFile(File, kind, config && config->V7Active);
}
