// Real modal dialogs built from the dialog templates, for the window.
#pragma once
#include <string>

class QMessageBox;
class QWidget;

namespace zandrel {

class CDialog;
struct DialogAnswer;

// Runs the dialog as a real modal dialog owned by owner; gives IDOK or IDCANCEL.
int RunQtDialog(CDialog& dialog, QWidget* owner);
// Tells the user that the dialog refused a value: a message box (box when one is given, kept by
// the caller for later refusals), then the focus goes to the control with its text selected.
void ShowQtValidationFailure(CDialog& dialog, const std::string& message, int controlId, QMessageBox* box = nullptr);
// The template id of an open dialog made by RunQtDialog, or 0 for any other widget.
int QtDialogTemplateId(QWidget* widget);
// The widget of a control of an open dialog made by RunQtDialog, or nullptr.
QWidget* QtDialogControl(QWidget* dialogWidget, int controlId);
// Types an answer into the open dialog's controls, checks its radio buttons and presses OK,
// or closes it as Esc does.
void ApplyDialogAnswer(QWidget* dialogWidget, const DialogAnswer& answer);

}  // namespace zandrel
