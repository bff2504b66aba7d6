#pragma once

#include "platform/core/UserInterface.h"

#include <QString>

// Message boxes that several parts of the program show in the same words, and
// the box that the user may silence for good.

// The caption of the check box that silences a box.
extern const QString DontShowAgainCaption; // "Diesen Dialog erneut &zeigen"

// Shows a box with the check box "Diesen Dialog erneut &zeigen"; when the user
// clears it, the box is silenced under `key` (HKEY_CURRENT_USER RegistryPath +
// "ShowMessageDlgs"). A silenced box is not shown and answers defaultResult.
TModalResult MessageDlgWithDontShowAgain(const QString& key, const QString& msg,
                                         TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                         TModalResult defaultResult);

TModalResult ConfirmAbortFunction();
TModalResult ConfirmImportPendingFiles();
void ShowFtiUpdateRunning();
TModalResult ConfirmUnregisteredExtension(const QString& fileName, const QString& docType);
TModalResult KeyValueErrorDlg(const QString& keyName, const QString& reason);
void ShowFileNotFound(const QString& fileName);
TModalResult ShowCopyMoveFailed(const QString& fileName);
TModalResult ShowFunctionLockedByAdmin();
TModalResult ConfirmAdminLogin();
void ShowNoEditRight();
void ShowBatchChangeResult(int total, int rightsFailed, int errorFailed, const QString& extraText);

// The administrator's text that error boxes end with (admin.ini [Admin]
// ErrorMessage); empty without settings.
QString AdministratorText();

// The texts of the boxes above, for callers that build their own.
QString UnregisteredExtensionText(const QString& fileName, const QString& docType);
QString BatchChangeResultText(int total, int rightsFailed, int errorFailed,
                              const QString& extraText);
